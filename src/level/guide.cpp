/*
 * Words, shows and hides one tutorial tip and stores whether it is done. Show words the lines
 * before it switches the content on, and Update keeps the wording in step with the input device
 * while the content shows. Fit can change the wrapping at any time, and Done hides the tip and
 * writes its stored flag.
 */
#include "level/guide.h"

#include <array>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "level/tip_place.h"
#include "progress/c_player_prefs.h"

namespace orbrail {

const char* Guide::Name(Type type) {
    static constexpr std::array<const char*, 4> kNames = {"SwitchBalls", "TipSkipBall",
                                                          "TipSwitchBalls", "Shoot"};
    const auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : "";
}

std::string Guide::Key(Type type) {
    return std::string("is_guide_") + Name(type) + "_done";
}

void Guide::Reword() {
    const InputDevice device = Input::LastDevice();
    // Update comes here every frame, so the lines are rebuilt only after a device change or when
    // Fit has cleared worded_.
    if (worded_ && device == wordedFor_) return;
    worded_ = true;
    wordedFor_ = device;
    const std::vector<std::string> text = TipLines(type, device, wrapChars);
    // The lines used stand centred on the content's place, tip_place::LINE_PITCH apart.
    const float top = static_cast<float>(text.size() - 1) * 0.5f * tip_place::LINE_PITCH;
    // With three lines of text, top is one pitch, so they stand at +1, 0 and -1 pitches. Line
    // objects beyond the text are blanked, which removes words left from a longer wording.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        TextRenderer* line = lines[i].get();
        if (line == nullptr) continue;
        line->text = i < text.size() ? text[i] : "";
        line->node()->SetLocalPosition(
            {0.0f, top - static_cast<float>(i) * tip_place::LINE_PITCH, 0.0f});
    }
}

void Guide::Fit(std::size_t wrap, glm::vec2 panelSize) {
    wrapChars = wrap;
    if (SpriteRenderer* p = panel.get()) p->size = panelSize;
    // The device may be unchanged while the wrapping is not, so the old wording is dropped. A
    // hidden tip waits for Show to reword it.
    worded_ = false;
    if (IsContentShown()) Reword();
}

void Guide::Update() {
    if (!lines.empty() && IsContentShown()) Reword();
}

void Guide::Show() {
    if (!lines.empty()) Reword();
    if (Node* c = content.get()) c->SetActive(true);
    if (autoHideAfterTime != -1.0f) Invoke("Done", autoHideAfterTime, [this] { Done(); });
    if (showSeconds > 0.0f) {
        Invoke("Hide", showSeconds, [this] {
            if (Node* c = content.get()) c->SetActive(false);
        });
    }
}

void Guide::Done() {
    if (Node* c = content.get()) c->SetActive(false);
    SetDone(type, true);
}

bool Guide::IsContentShown() const {
    const Node* c = content.get();
    return c != nullptr && c->activeSelf();
}

void Guide::SetDone(Type type, bool isDone) {
    CPlayerPrefs::Current().SetBool(Key(type), isDone);
}

bool Guide::IsDone(Type type) {
    return CPlayerPrefs::Current().GetBool(Key(type), false);
}

}  // namespace orbrail

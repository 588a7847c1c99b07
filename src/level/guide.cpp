#include "level/guide.h"

#include <array>

#include "engine/engine.h"
#include "progress/c_player_prefs.h"

namespace orbrail {

const char* Guide::Name(Type type) {
    static constexpr std::array<const char*, 3> kNames = {"SwitchBalls", "TipSkipBall",
                                                          "TipSwitchBalls"};
    const auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : "";
}

std::string Guide::Key(Type type) {
    return std::string("is_guide_") + Name(type) + "_done";
}

void Guide::Show() {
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
    CPlayerPrefs::SetBool(Key(type), isDone);
}

bool Guide::IsDone(Type type) {
    return CPlayerPrefs::GetBool(Key(type), false);
}

void GuideController::UpdateList() {
    guides.clear();
    for (Guide* g : FindObjectsOfType<Guide>(true))
        guides.emplace_back(g);
}

void GuideController::Show(Guide::Type type) {
    UpdateList();
    for (const auto& h : guides)
        if (Guide* g = h.get(); g != nullptr && g->type == type) g->Show();
}

bool GuideController::IsShowing(Guide::Type type) const {
    for (const auto& h : guides) {
        const Guide* g = h.get();
        if (g != nullptr && g->type == type) return g->IsContentShown();
    }
    return false;
}

void GuideController::Done(Guide::Type type) {
    UpdateList();
    for (const auto& h : guides)
        if (Guide* g = h.get(); g != nullptr && g->type == type) g->Done();
}

void GuideController::Completed(Guide::Type type) {
    UpdateList();
    if (!Guide::IsDone(type) || IsShowing(type)) Done(type);
}

}  // namespace orbrail

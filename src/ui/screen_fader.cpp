#include "ui/screen_fader.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "ui/c_utils_scene.h"
#include "ui/timer.h"

namespace orbrail {

namespace {
// The 9 x 16 design area with a margin (the view shows no more: it is letterboxed). A
// picture is drawn once per pixel size, so a cover much larger than the view would cost a
// huge first drawing in the middle of the change.
constexpr float kFaderWidth = 9.5f, kFaderHeight = 16.5f;
}  // namespace

void ScreenFader::Awake() {
    instance = this;
    SpriteRenderer* image = GetComponent<SpriteRenderer>();
    if (image == nullptr) image = node()->AddComponent<SpriteRenderer>("ui/Plain");
    image->size = glm::vec2(kFaderWidth, kFaderHeight);
    image->sortingOrder = SORTING_ORDER;
    image_ = image;
    Node* block = Node::Create("FaderBlock", node());
    // Far larger than any view: not a control, wherever it is, lies outside it.
    block->AddComponent<Control>(glm::vec2(1000.0f))->order = SORTING_ORDER;
    block_ = block;
    SceneManager::sceneLoaded().Add(this, [this](int) { OnSceneLoaded(); });
    Apply();
}

void ScreenFader::OnDestroy() {
    if (Engine::HasCurrent()) SceneManager::sceneLoaded().Remove(this);
    if (instance.get() == this) instance = nullptr;
}

std::string_view ScreenFader::StateName(State state) {
    static constexpr std::array<std::string_view, 4> kNames = {"clear", "fadingOut", "covered",
                                                               "fadingIn"};
    return kNames[static_cast<std::size_t>(state)];
}

void ScreenFader::Update() {
    if (primeFrames_ > 0) --primeFrames_;
    const float p = std::clamp((Time::time() - since_) / DURATION, 0.0f, 1.0f);
    if (state_ == State::FadingOut) alpha_ = p;
    if (state_ == State::FadingIn) alpha_ = 1.0f - p;
    Apply();
}

void ScreenFader::Apply() {
    if (Node* block = block_.get()) {
        const bool leaving = state_ == State::FadingOut || state_ == State::Out;
        if (block->activeSelf() != leaving) block->SetActive(leaving);
    }
    if (SpriteRenderer* image = image_.get()) {
        // In its first frames the image is drawn all but clear, so that its picture is made
        // while the game starts rather than in the middle of the first change.
        const bool priming = !Covering() && primeFrames_ > 0;
        image->visible = Covering() || priming;
        image->color = {0.0f, 0.0f, 0.0f, priming ? PRIMING_ALPHA : alpha_};
    }
}

// A fade goes on from the cover's alpha of the moment (a change asked for while the cover
// lightens darkens it from there, never from clear) at the full fade's rate, so it ends when
// the rest of its way is done: DURATION from clear or from covered.
void ScreenFader::FadeOut(std::function<void()> onComplete) {
    const float rest = (1.0f - alpha_) * DURATION;
    state_ = State::FadingOut;
    since_ = Time::time() - alpha_ * DURATION;
    const int serial = ++fadeSerial_;
    Apply();
    Timer::Schedule(this, rest, [this, serial, onComplete = std::move(onComplete)] {
        if (serial != fadeSerial_) return;
        state_ = State::Out;
        alpha_ = 1.0f;
        Apply();
        if (onComplete) onComplete();
    });
}

void ScreenFader::FadeIn(std::function<void()> onComplete) {
    const float rest = alpha_ * DURATION;
    state_ = State::FadingIn;
    since_ = Time::time() - (1.0f - alpha_) * DURATION;
    const int serial = ++fadeSerial_;
    Apply();
    Timer::Schedule(this, rest, [this, serial, onComplete = std::move(onComplete)] {
        if (serial != fadeSerial_) return;
        state_ = State::Clear;
        alpha_ = 0.0f;
        Apply();
        if (onComplete) onComplete();
    });
}

void ScreenFader::GotoScene(int sceneIndex) {
    FadeOut([sceneIndex] { CUtils::DoLoadScene(sceneIndex); });
}

void ScreenFader::OnSceneLoaded() {
    if (state_ == State::Out) FadeIn();
}

}  // namespace orbrail

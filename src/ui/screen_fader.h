#pragma once

#include <functional>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

class Node;
class SpriteRenderer;

// The full-screen black image that hides a scene change: it fades in over DURATION, the
// scene loads while the screen is covered, and it fades out again over DURATION in the new
// scene. One per run, on a run-wide node, drawn above everything. From the start of a change
// until the new scene has loaded it also swallows every press (a backdrop above all
// controls), so no button of the scene being left acts (a second change, an advert) once
// the change has begun.
class ScreenFader : public Behaviour {
  public:
    static constexpr float DURATION = 0.37f;  // seconds of each fade
    static constexpr int SORTING_ORDER = 10000;

    enum class State { Clear, FadingOut, Out, FadingIn };

    static inline Instance<ScreenFader> instance;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The image is shown and darkens to black from its alpha of the moment; `onComplete`
    // runs when it is black (the screen is covered then): DURATION later from clear, less
    // when a fade-in was under way.
    void FadeOut(std::function<void()> onComplete);
    // The image lightens to clear from its alpha of the moment; when it is clear (DURATION
    // later from covered) it is hidden and `onComplete` runs.
    void FadeIn(std::function<void()> onComplete = {});
    // FadeOut, then the scene loads without fader; the new scene's load starts FadeIn.
    void GotoScene(int sceneIndex);

    State state() const { return state_; }
    // Whether the image is shown (it covers the screen, fully at alpha 1).
    bool Covering() const { return state_ != State::Clear; }
    float alpha() const { return alpha_; }
    static std::string_view StateName(State state);

  private:
    void OnSceneLoaded();
    void Apply();

    static constexpr float PRIMING_ALPHA = 1.0f / 255.0f;
    int primeFrames_ = 2;
    State state_ = State::Clear;
    float alpha_ = 0.0f;
    float since_ = 0.0f;  // game-clock seconds when the running fade began
    int fadeSerial_ = 0;  // a fade's completion runs only if no later fade began
    Handle<SpriteRenderer> image_;
    Handle<Node> block_;  // the press-swallowing backdrop, active while the old scene leaves
};

}  // namespace orbrail

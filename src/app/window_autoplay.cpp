#include "app/window_autoplay.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/text_renderer.h"
#include "engine/time.h"

namespace orbrail {

namespace {

// The label sits at the left edge just above the booster row (whose buttons reach 6.825
// below the centre and fill the bottom edge from side to side), clear of the score at the
// top and of the cannon at the bottom centre, and above the end panels' dimming (which
// draws at 200), so a viewer sees that the bot will press the panel's button.
constexpr glm::vec3 LABEL_PLACE{-4.25f, -6.5f, -3.5f};
constexpr float LABEL_SIZE = 0.3f;  // line height, world units
constexpr int LABEL_ORDER = 210;
constexpr glm::vec4 LABEL_COLOUR{0.92f, 0.95f, 1.0f, 0.7f};

}  // namespace

void WindowAutoplay::Note(const SDL_Event& e, PlayerInput& input) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            if (e.key.repeat != 0) return;
            const SDL_Keycode key = e.key.keysym.sym;
            if (key == SDLK_a) {
                input.toggle = true;
                return;
            }
            const bool view = key == SDLK_F11 || key == SDLK_F2;
            const bool modifier = key >= SDLK_LCTRL && key <= SDLK_RGUI;
            if (!view && !modifier) input.key = true;
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID) input.pressed = true;
            return;
        case SDL_FINGERDOWN:
            input.pressed = true;
            return;
        default:
            return;
    }
}

WindowAutoplay::WindowAutoplay(std::uint64_t seed, bool on) : seed_(seed), on_(on) {}

void WindowAutoplay::Start() {
    on_ = true;
    // A fresh bot: the one before saw the chains when it last played, not now.
    bot_.reset();
    level_.Reset();
}

void WindowAutoplay::Stop(bool releasePointer) {
    on_ = false;
    // A press the bot made is let go, or the cannon would keep firing at its point. A
    // player's own press takes the pointer over as it is.
    if (releasePointer && holds_) Input::ReleasePointer();
    holds_ = false;
    pressedPanel_ = false;
    panelSince_.reset();
}

void WindowAutoplay::ShowLabel() {
    Node* label = label_.get();
    if (label == nullptr) {
        // The label belongs to the level scene and goes with it: made again when needed.
        if (!on_ || !MainController::instance) return;
        label = Node::Create("AutoplayLabel");
        label->SetPosition(LABEL_PLACE);
        auto* text = label->AddComponent<TextRenderer>(std::string(LABEL), LABEL_SIZE);
        text->alignment = TextRenderer::Alignment::Left;
        text->color = LABEL_COLOUR;
        text->sortingOrder = LABEL_ORDER;
        label_ = label;
    }
    if (auto* text = label->GetComponent<TextRenderer>()) text->visible = on_;
}

bool WindowAutoplay::HandlePanel() {
    // The end of a level: the revive offer ("No thanks") or the completion dialog (Next,
    // else Retry, else Replay with its question's Yes).
    const MainController* main = MainController::instance.get();
    if (main == nullptr || main->status != MainController::Status::Completed) {
        panelSince_.reset();
        return false;
    }
    std::string words;
    for (const char* name : {"dialog.yes", "revive.decline", "complete.next", "complete.retry",
                             "complete.replay"}) {
        if (FindVisibleButton(name) != nullptr) {
            words = name;
            break;
        }
    }
    std::optional<glm::vec3> place;
    if (const Button* b = FindVisibleButton(words)) place = glm::vec3(RectOf(*b).centre, 0.0f);

    if (pressedPanel_) {
        // The button acts when the press that began on it ends on it: the pointer is put
        // back there in case the mouse moved it meanwhile.
        if (place) Input::SetPointerPosition(Camera::main().WorldToScreen(*place));
        Input::ReleasePointer();
        pressedPanel_ = false;
        holds_ = false;
        // When the button could not act (its level cannot be loaded) the panel stays and
        // is pressed again after another pause.
        panelSince_ = Time::time();
        return true;
    }
    if (!panelSince_) panelSince_ = Time::time();
    if (Time::time() < *panelSince_ + PANEL_PAUSE || !place) return true;
    Input::SetPointerPosition(Camera::main().WorldToScreen(*place));
    Input::PressPointer();
    pressedPanel_ = true;
    holds_ = true;
    return true;
}

void WindowAutoplay::BeforeFrame(const PlayerInput& input) {
    if (input.toggle) {
        if (on_)
            Stop(!input.pressed);
        else
            Start();
    } else if (on_ && (input.pressed || input.key)) {
        Stop(!input.pressed);
    }
    ShowLabel();
    if (!on_) return;
    if (!MainController::instance) return;
    if (MainController::instance != level_) {
        // A level scene was (re)built: the bot starts on it afresh.
        level_ = MainController::instance;
        bot_.emplace(seed_);
        holds_ = false;
        pressedPanel_ = false;
        panelSince_.reset();
    }
    if (HandlePanel()) return;
    bot_->BeforeFrame();
    // The player did not press in this frame (that would have stopped the bot), so a press
    // now is the bot's; it lets go in the next frame.
    holds_ = Input::PointerDown();
}

}  // namespace orbrail

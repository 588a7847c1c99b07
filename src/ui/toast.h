#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/animator.h"
#include "engine/behaviour.h"
#include "engine/controls.h"
#include "engine/engine_local.h"
#include "engine/object.h"
#include "engine/text_renderer.h"

namespace orbrail {

class Node;

// Short messages on a panel, one after the other: each stays for its time, then fades out
// for HIDE_SECONDS before the next one shows. The panel's background is as wide as the
// message's preferred width plus PADDING (the words shrink to keep it inside the screen).
// The panel stands where it covers no visible pressable control: at PREFERRED_Y when that
// is clear, else at the nearest clear height, and while it shows it moves again when a
// control comes under it (a dialog popping in); it keeps off the panels of what shows on
// top too where it can, so it hides none of a dialog's words.
class Toast : public Behaviour {
  public:
    struct AToast {
        std::string msg;
        float time;  // seconds on screen before it fades
    };
    static constexpr float HIDE_SECONDS = 1.0f;
    static constexpr float PADDING = 0.5f;       // world units (30 pixels of the 540-pixel design)
    static constexpr float HEIGHT = 0.8f;        // of the background, world units
    static constexpr int ORDER = 400;            // above the dialogs
    static constexpr float PREFERRED_Y = -3.2f;  // world units: its place when that is clear
    static constexpr float FONT_SIZE = 0.38f;    // world units, before shrinking to fit
    // World units kept between the panel and a control beside it, and the screen's edges.
    static constexpr float GAP = 0.1f;
    static constexpr float STEP = 0.1f;  // world units between the heights it tries

    static inline Instance<Toast> instance;

    Handle<Node> backgroundTransform;  // its sprite's width follows the message
    Handle<TextRenderer> messageTransform;
    Handle<Animator> anim;  // flag "show" while a message is up
    bool isShowing = false;
    std::deque<AToast> queue;

    // Queues a message on the run's toast panel, making the panel when there is none.
    static void ShowMessage(const std::string& msg, float time);
    // The run's panel: the one that exists, else a node with this behaviour, its background
    // and its text, hidden, kept across scene loads (so are its queue and the toast on show).
    static Toast* Create();

    void Awake() override;
    void Update() override;

    // Queues `msg` for `time` seconds and shows the oldest when none shows.
    void Enqueue(const std::string& msg, float time);
    // Shows a toast at once, bypassing the queue.
    void Show(const AToast& toast);
    // Starts the fade; after HIDE_SECONDS the panel hides and the next queued one shows.
    void Hide();
    void SetMessage(const std::string& msg);
    // The message on screen, empty when none (also while it fades out).
    std::string message() const;
    // Where the panel lies while a message is on screen (centre and size, world units).
    std::optional<ControlRect> box() const;

    // The height (world units) at which a panel of `size` covers the least: no overlap with
    // `controls` before any with `panels`, and the nearest to PREFERRED_Y among equals. It
    // stays inside the screen, GAP clear of its edges and of each control. `from`, when
    // given, is where the panel stands now: it is kept unless another height covers less.
    static float ChooseY(glm::vec2 size, const std::vector<ControlRect>& controls,
                         const std::vector<ControlRect>& panels,
                         std::optional<float> from = std::nullopt);
    // Moves the panel to ChooseY for what is on screen now (see `from`).
    void Place(bool keep);

  private:
    void ShowOldest();
    void CompleteHide();
    void SetChildrenActive(bool on);
    float fade_ = 0.0f;  // 1 shown .. 0 gone
};

}  // namespace orbrail

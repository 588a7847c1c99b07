#pragma once

#include <deque>
#include <string>

#include "engine/animator.h"
#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"
#include "engine/text_renderer.h"

namespace orbrail {

class Node;

// Short messages on a panel, one after the other: each stays for its time, then fades out
// for HIDE_SECONDS before the next one shows. The panel's background is as wide as the
// message's preferred width plus PADDING.
class Toast : public Behaviour {
  public:
    struct AToast {
        std::string msg;
        float time;  // seconds on screen before it fades
    };
    static constexpr float HIDE_SECONDS = 1.0f;
    static constexpr float PADDING = 0.5f;  // world units (30 pixels of the 540-pixel design)
    static constexpr float HEIGHT = 0.8f;   // of the background, world units
    static constexpr int ORDER = 400;       // above the dialogs

    static inline Instance<Toast> instance;

    Handle<Node> backgroundTransform;    // its sprite's width follows the message
    Handle<TextRenderer> messageTransform;
    Handle<Animator> anim;               // flag "show" while a message is up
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

  private:
    void ShowOldest();
    void CompleteHide();
    void SetChildrenActive(bool on);
    float fade_ = 0.0f;  // 1 shown .. 0 gone
};

}  // namespace orbrail

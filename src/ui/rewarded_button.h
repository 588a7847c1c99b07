#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

class Node;

// A screen button that plays a rewarded video for rubies (on the map and in the shop's
// free-rubies page). Whether it shows is decided once, before its first frame: only while an
// ordinary video is loaded, and not within a few minutes of its last payment by the rule of
// MinutesSinceLastReward. The reward arrives through the advert controller's dispatch.
class RewardedButton : public Behaviour {
  public:
    // Plain key of the engine store: the local time of day ("HH:MM") the button last paid.
    static constexpr const char* OLD_TIME_KEY = "RequestRewardedVideo_OldTime";
    static constexpr int REWARD_RUBIES = 2;
    static constexpr int MINUTES_BETWEEN = 6;
    static constexpr float TOAST_SECONDS = 1.5f;

    // The button whose video plays now, else the last one made (per engine).
    static inline Instance<RewardedButton> instance;

    Handle<Node> content;  // the button's visible part

    void Awake() override;
    void Start() override;
    // Bound to the button.
    void OnClick();
    // Pays the reward: credits the rubies with the time of the payment under OLD_TIME_KEY
    // (one commit) and hides the button; tells the player whether they were paid. When the
    // store refuses, nothing is paid or stored and the button stays offered.
    void VideoRewarded();

    // The minutes field (-59 .. 59, not the total) of the time from `stored` ("HH:MM", read as
    // that time of day on the current date) to `nowSeconds` (wall-clock seconds). Nothing
    // when `stored` is not such a text.
    static std::optional<int> MinutesSinceLastReward(std::string_view stored, double nowSeconds);
    // Whether the button shows with this stored text (none stored: yes).
    static bool ShowsFor(const std::optional<std::string>& stored, double nowSeconds);
    // The short time text of wall-clock seconds: "HH:MM".
    static std::string ShortTimeText(double nowSeconds);
};

}  // namespace orbrail

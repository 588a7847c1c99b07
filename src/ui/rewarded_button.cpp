#include "ui/rewarded_button.h"

#include <cmath>
#include <cstdio>

#include "engine/node.h"
#include "platform/analytics.h"
#include "platform/prefs_store.h"
#include "platform/wall_clock.h"
#include "progress/c_player_prefs.h"
#include "progress/currency_controller.h"
#include "ui/ad_layer.h"
#include "ui/sound.h"
#include "ui/toast.h"

namespace orbrail {

namespace {
constexpr double SECONDS_PER_DAY = 86400.0;

double SecondOfDay(double seconds) {
    const double s = std::fmod(seconds, SECONDS_PER_DAY);
    return s < 0.0 ? s + SECONDS_PER_DAY : s;
}

// "H:MM" or "HH:MM" with hours 0-23 and minutes 0-59; seconds of the day.
std::optional<int> ParseShortTime(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return std::nullopt;
    int h = 0, m = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == colon) continue;
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        (i < colon ? h : m) = (i < colon ? h : m) * 10 + (text[i] - '0');
    }
    if (h > 23 || m > 59) return std::nullopt;
    return h * 3600 + m * 60;
}
}  // namespace

std::optional<int> RewardedButton::MinutesSinceLastReward(std::string_view stored,
                                                          double nowSeconds) {
    const std::optional<int> then = ParseShortTime(stored);
    if (!then) return std::nullopt;
    // Whole minutes of the span, truncated towards zero, then their field below the hours:
    // 62 minutes give 2, a stored time later today gives a negative field.
    const double span = SecondOfDay(nowSeconds) - *then;
    const auto minutes = static_cast<long long>(std::trunc(span / 60.0));
    return static_cast<int>(minutes % 60);
}

bool RewardedButton::ShowsFor(const std::optional<std::string>& stored, double nowSeconds) {
    if (!stored) return true;
    // A text that does not read as a time of day (a damaged save) is as if none were stored.
    const std::optional<int> minutes = MinutesSinceLastReward(*stored, nowSeconds);
    return !minutes || *minutes >= MINUTES_BETWEEN;
}

std::string RewardedButton::ShortTimeText(double nowSeconds) {
    const int s = static_cast<int>(SecondOfDay(nowSeconds));
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d", s / 3600, s / 60 % 60);
    return text;
}

void RewardedButton::Awake() {
    instance = this;
    // Hidden until Start has decided.
    if (Node* c = content.get()) c->SetActive(false);
}

void RewardedButton::Start() {
    AdLayer& ads = AdLayer::Get();
    bool shows = false;
    if (ads.IsRewardedVideoReady()) {
        shows = ShowsFor(CPlayerPrefs::Current().Store().GetString(OLD_TIME_KEY), WallClock::Now());
    } else {
        ads.RequestRewardedVideo();
    }
    if (Node* c = content.get()) c->SetActive(shows);
}

void RewardedButton::OnClick() {
    // The button tapped is the one paid: the map's outlives the shop's, made later and gone.
    instance = this;
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Rubies, false, [](bool) {});
    Sound::PlayButton();
    Analytics::Get().LogEvent("Rewarded Video", "On Click", "On Click", 0);
}

void RewardedButton::VideoRewarded() {
    // The rubies and the time of the payment are one commit: a refused one pays nothing,
    // starts no wait and leaves the button offered.
    const bool paid = CurrencyController::CreditWith(
        REWARD_RUBIES,
        [] {
            return static_cast<bool>(CPlayerPrefs::Current().Store().SetString(
                OLD_TIME_KEY, ShortTimeText(WallClock::Now())));
        },
        {OLD_TIME_KEY});
    if (Node* c = content.get(); c != nullptr && paid) c->SetActive(false);
    Toast::ShowMessage(paid ? "You got 2 free rubies" : "The 2 rubies could not be saved",
                       TOAST_SECONDS);
}

}  // namespace orbrail

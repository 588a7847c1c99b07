/*
 * Simulates an advertising network on a clock that moves only when the caller calls Advance. A
 * request queues a load; Advance counts it down, draws whether it fills, marks the unit loaded and
 * raises the event. A show call then uses up that loaded unit and takes the one full-screen state,
 * which interstitials and rewarded videos share, so a second advert cannot start over the first.
 * That state ends in Advance when a rewarded video runs out, or earlier through Skip or Close.
 */
#include "platform/ad_network.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace orbrail {

const char* AdEventName(AdEventKind kind) {
    switch (kind) {
        case AdEventKind::BannerLoaded:
            return "bannerLoaded";
        case AdEventKind::InterstitialLoaded:
            return "interstitialLoaded";
        case AdEventKind::InterstitialFailed:
            return "interstitialFailed";
        case AdEventKind::InterstitialShown:
            return "interstitialShown";
        case AdEventKind::RewardedLoaded:
            return "rewardedLoaded";
        case AdEventKind::RewardedFailed:
            return "rewardedFailed";
        case AdEventKind::RewardedShown:
            return "rewardedShown";
        case AdEventKind::RewardedFailedToPlay:
            return "rewardedFailedToPlay";
        case AdEventKind::RewardReceived:
            return "rewardReceived";
    }
    // Reached only by a value outside the named kinds, since the switch handles each of them.
    return "?";
}

namespace {
// The game's own features the sample adverts tell about, in turn. Each says only what the
// game does: a sign-in gift unlocks the next one two whole days after its claim, ten in a
// cycle; a video pays 2 rubies.
constexpr std::array<const char*, 4> SAMPLE_ADVERT_TEXTS = {
    "Fifty levels on the map: how far can you go?",
    "Ten sign-in gifts: claim one, and the next comes two days later",
    "The shop: boosters for rubies",
    "Watch a video, earn 2 free rubies",
};
}  // namespace

std::span<const char* const> SampleAdNetwork::SampleTexts() {
    return SAMPLE_ADVERT_TEXTS;
}

// A zero seed becomes 1 because xorshift maps zero to zero: the draw in Fills would stay 0 and
// every load would fill at any rate above 0.
SampleAdNetwork::SampleAdNetwork(float loadDelay, float fillRate, std::uint32_t seed)
    : loadDelay_(std::max(0.0f, loadDelay)),
      fillRate_(std::clamp(fillRate, 0.0f, 1.0f)),
      state_(seed != 0 ? seed : 1u),
      sampleText_(SAMPLE_ADVERT_TEXTS[0]) {}

void SampleAdNetwork::LoadAdapters(const std::vector<std::string>& banners,
                                   const std::vector<std::string>& interstitials,
                                   const std::vector<std::string>& rewarded) {
    adaptersLoaded_ = true;
    for (const auto& u : banners)
        UnitOf(Kind::Banner, u);
    for (const auto& u : interstitials)
        UnitOf(Kind::Interstitial, u);
    for (const auto& u : rewarded)
        UnitOf(Kind::Rewarded, u);
}

// Finds the unit or adds it, neither loaded nor shown. The same identifier under two kinds makes
// two units. The reference points into units_, so it is good only until a unit is added or a
// banner destroyed.
SampleAdNetwork::Unit& SampleAdNetwork::UnitOf(Kind kind, const std::string& unit) {
    for (Unit& u : units_)
        if (u.kind == kind && u.id == unit) return u;
    units_.push_back(Unit{kind, unit});
    return units_.back();
}

void SampleAdNetwork::StartLoad(Kind kind, const std::string& unit) {
    ++requests_;
    if (std::find(requestedUnits_.begin(), requestedUnits_.end(), unit) == requestedUnits_.end())
        requestedUnits_.push_back(unit);
    // A unit that was ready cannot be shown again until the new load fills.
    UnitOf(kind, unit).loaded = false;
    // A new request of a unit replaces the one in flight.
    std::erase_if(loads_, [&](const Load& l) { return l.kind == kind && l.unit == unit; });
    // Even a delay of 0 waits for the next Advance, so the result is not raised from inside the
    // request.
    loads_.push_back(Load{kind, unit, loadDelay_});
}

void SampleAdNetwork::RequestBanner(const std::string& unit, int, int) {
    StartLoad(Kind::Banner, unit);
}

// May come before the load ends: the flag stays on the unit, also through a new request, and
// bannerShown wants both flags.
void SampleAdNetwork::ShowBanner(const std::string& unit, bool shown) {
    UnitOf(Kind::Banner, unit).shown = shown;
}

void SampleAdNetwork::DestroyBanner(const std::string& unit) {
    std::erase_if(units_, [&](const Unit& u) { return u.kind == Kind::Banner && u.id == unit; });
    std::erase_if(loads_, [&](const Load& l) { return l.kind == Kind::Banner && l.unit == unit; });
}

void SampleAdNetwork::RequestInterstitial(const std::string& unit) {
    StartLoad(Kind::Interstitial, unit);
}

void SampleAdNetwork::RequestRewardedVideo(const std::string& unit, const RewardedRequest&) {
    StartLoad(Kind::Rewarded, unit);
}

void SampleAdNetwork::ShowInterstitial(const std::string& unit) {
    Unit& u = UnitOf(Kind::Interstitial, unit);
    if (!u.loaded || showing_ != Showing::None) return;
    // The state is set before the event, so a handler already finds the advert showing.
    BeginShowing(u, Showing::Interstitial, unit);
    Raise(AdEventKind::InterstitialShown, unit);
}

void SampleAdNetwork::ShowRewardedVideo(const std::string& unit) {
    Unit& u = UnitOf(Kind::Rewarded, unit);
    if (!u.loaded || showing_ != Showing::None) {
        // Unlike an interstitial, which is refused silently, a refused video is reported.
        Raise(AdEventKind::RewardedFailedToPlay, unit);
        return;
    }
    BeginShowing(u, Showing::Rewarded, unit);
    Raise(AdEventKind::RewardedShown, unit);
}

void SampleAdNetwork::BeginShowing(Unit& u, Showing what, const std::string& unit) {
    // One load pays for one showing; the next needs a new request.
    u.loaded = false;
    showing_ = what;
    showingUnit_ = unit;
    shownFor_ = 0.0f;
    NextSample();
}

void SampleAdNetwork::Advance(float seconds) {
    if (seconds <= 0.0f) return;
    if (showing_ != Showing::None) {
        shownFor_ += seconds;
        // Time alone ends only a rewarded video; an interstitial stays until Close.
        if (showing_ == Showing::Rewarded && shownFor_ >= REWARDED_LENGTH) {
            // Watched to the end: the panel goes and the reward is reported.
            showing_ = Showing::None;
            // The name is moved out and the state freed before the event, so a handler can start
            // another advert without its unit being overwritten here.
            const std::string unit = std::move(showingUnit_);
            showingUnit_.clear();
            Raise(AdEventKind::RewardReceived, unit);
        }
    }
    // Loads finish in the order they were asked; an event handler may ask for more.
    std::vector<Load> done;
    for (Load& l : loads_)
        l.left -= seconds;
    for (auto it = loads_.begin(); it != loads_.end();) {
        // With a delay of 1 and steps of 0.4, 0.6 and then 0.2 are left, and the third step
        // finishes the load.
        if (it->left <= 0.0f) {
            done.push_back(std::move(*it));
            it = loads_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Load& l : done) {
        const bool filled = Fills();
        // Stays false when a handler earlier in this loop destroyed the banner. Events are raised
        // after the search, because a handler may change units_.
        bool known = false;
        for (Unit& u : units_)
            if (u.kind == l.kind && u.id == l.unit) {
                u.loaded = filled;
                known = true;
            }
        if (!known) continue;
        switch (l.kind) {
            case Kind::Banner:
                // Banners have no failure event, so an unfilled one ends without a word.
                if (filled) Raise(AdEventKind::BannerLoaded, l.unit);
                break;
            case Kind::Interstitial:
                Raise(filled ? AdEventKind::InterstitialLoaded : AdEventKind::InterstitialFailed,
                      l.unit);
                break;
            case Kind::Rewarded:
                Raise(filled ? AdEventKind::RewardedLoaded : AdEventKind::RewardedFailed, l.unit);
                break;
        }
    }
}

bool SampleAdNetwork::Skip() {
    if (showing_ != Showing::Rewarded) return false;
    showing_ = Showing::None;
    showingUnit_.clear();
    return true;
}

bool SampleAdNetwork::Close() {
    if (!closeAvailable()) return false;
    showing_ = Showing::None;
    showingUnit_.clear();
    return true;
}

int SampleAdNetwork::countdown() const {
    if (showing_ != Showing::Rewarded) return 0;
    // The small subtraction keeps rounding from showing a second too many: after 1 s, 3.9999
    // rounds up to 4. The floor of 1 covers the last instant before the video ends.
    return std::max(1, static_cast<int>(std::ceil(REWARDED_LENGTH - shownFor_ - 1e-4f)));
}

int SampleAdNetwork::closeCountdown() const {
    if (showing_ != Showing::Interstitial || closeAvailable()) return 0;
    return std::max(1, static_cast<int>(std::ceil(INTERSTITIAL_CLOSE_AFTER - shownFor_ - 1e-4f)));
}

bool SampleAdNetwork::closeAvailable() const {
    return showing_ == Showing::Interstitial && shownFor_ >= INTERSTITIAL_CLOSE_AFTER;
}

bool SampleAdNetwork::bannerShown() const {
    for (const Unit& u : units_)
        if (u.kind == Kind::Banner && u.loaded && u.shown) return true;
    return false;
}

bool SampleAdNetwork::Fills() {
    // The two extreme rates take no draw and leave the generator's state as it is.
    if (fillRate_ >= 1.0f) return true;
    if (fillRate_ <= 0.0f) return false;
    // xorshift32: the network's own draw, independent of the game's generator.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // A rate of 0.25 fills on remainders 0 to 2499 of 10000.
    return static_cast<float>(state_ % 10000u) < fillRate_ * 10000.0f;
}

void SampleAdNetwork::NextSample() {
    // Steps before showing, so the first full-screen advert takes the second text; after index 3
    // comes 0.
    sample_ = (sample_ + 1) % static_cast<int>(SAMPLE_ADVERT_TEXTS.size());
    sampleText_ = SAMPLE_ADVERT_TEXTS[static_cast<std::size_t>(sample_)];
}

}  // namespace orbrail

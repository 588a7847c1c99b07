#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace orbrail {

// What the advertising network tells the game, each about one ad unit.
enum class AdEventKind {
    BannerLoaded,
    InterstitialLoaded,
    InterstitialFailed,
    InterstitialShown,
    RewardedLoaded,
    RewardedFailed,
    RewardedShown,
    RewardedFailedToPlay,
    RewardReceived,
};
const char* AdEventName(AdEventKind kind);

struct AdEvent {
    AdEventKind kind;
    std::string unit;
};

// The advertising network as the game calls it: banner, interstitial and rewarded-video units
// named by opaque identifiers. Events are raised through `onEvent` on the caller's thread,
// from inside the calls below or from the network's own step.
class AdNetwork {
  public:
    // A rewarded request's targeting data.
    struct RewardedRequest {
        std::string keywords;
        double latitude = 0.0, longitude = 0.0;
        std::string customerId;
    };

    virtual ~AdNetwork() = default;

    std::function<void(const AdEvent&)> onEvent;

    virtual void LoadAdapters(const std::vector<std::string>& banners,
                              const std::vector<std::string>& interstitials,
                              const std::vector<std::string>& rewarded) = 0;
    virtual void RequestBanner(const std::string& unit, int maxWidth, int maxHeight) = 0;
    virtual void ShowBanner(const std::string& unit, bool shown) = 0;
    virtual void DestroyBanner(const std::string& unit) = 0;
    virtual void RequestInterstitial(const std::string& unit) = 0;
    virtual void ShowInterstitial(const std::string& unit) = 0;
    virtual void RequestRewardedVideo(const std::string& unit, const RewardedRequest& request) = 0;
    virtual void ShowRewardedVideo(const std::string& unit) = 0;
    // Whether a full-screen advert covers the game now (the game's own timers wait then).
    virtual bool IsShowingFullScreen() const { return false; }

  protected:
    void Raise(AdEventKind kind, const std::string& unit) {
        if (onEvent) onEvent(AdEvent{kind, unit});
    }
};

// The stand-in network of a machine without an advertising SDK. A request loads after
// `loadDelay` seconds of the caller's time (Advance), and fills with probability `fillRate`
// (drawn from its own seeded generator, so a run is the same every time and the game's own
// random numbers are untouched). What it shows — a sample advert of the game itself — is a
// state that the game's overlay draws: a banner strip, an interstitial whose close button
// comes after INTERSTITIAL_CLOSE_AFTER seconds, a rewarded video that pays after
// REWARDED_LENGTH seconds unless skipped.
class SampleAdNetwork final : public AdNetwork {
  public:
    static constexpr float INTERSTITIAL_CLOSE_AFTER = 3.0f;
    static constexpr float REWARDED_LENGTH = 5.0f;

    enum class Showing { None, Interstitial, Rewarded };

    SampleAdNetwork(float loadDelay, float fillRate, std::uint32_t seed = 1);

    void LoadAdapters(const std::vector<std::string>& banners,
                      const std::vector<std::string>& interstitials,
                      const std::vector<std::string>& rewarded) override;
    void RequestBanner(const std::string& unit, int maxWidth, int maxHeight) override;
    void ShowBanner(const std::string& unit, bool shown) override;
    void DestroyBanner(const std::string& unit) override;
    void RequestInterstitial(const std::string& unit) override;
    void ShowInterstitial(const std::string& unit) override;
    void RequestRewardedVideo(const std::string& unit, const RewardedRequest& request) override;
    void ShowRewardedVideo(const std::string& unit) override;
    bool IsShowingFullScreen() const override { return showing_ != Showing::None; }

    // Moves the network's time on by `seconds`: finishes loads, counts down what shows.
    void Advance(float seconds);
    // The player's skip of a rewarded video (no reward) or close of an interstitial (only
    // once its close button shows). Whether anything closed.
    bool Skip();
    bool Close();

    Showing showing() const { return showing_; }
    // Seconds the full-screen advert has shown.
    float shownFor() const { return shownFor_; }
    // Whole seconds left of the rewarded video, as its countdown shows them (5 .. 1).
    int countdown() const;
    // Whole seconds left before an interstitial's close button shows, as its countdown shows
    // them (3 .. 1); 0 once it shows, and for anything but an interstitial.
    int closeCountdown() const;
    bool closeAvailable() const;
    bool bannerShown() const;
    // Requests sent so far (each kind), for tests and the snapshot.
    int requestCount() const { return requests_; }
    // The unit identifiers requests have named, each once, in the order first asked for.
    const std::vector<std::string>& requestedUnits() const { return requestedUnits_; }
    // The unit of the full-screen advert shown now; empty when none.
    const std::string& showingUnit() const { return showingUnit_; }
    bool adaptersLoaded() const { return adaptersLoaded_; }
    // What the sample advert shown now (or in the banner) tells about: one of the game's own
    // features, taken in turn.
    const std::string& sampleText() const { return sampleText_; }
    // Every text the sample adverts take in turn.
    static std::span<const char* const> SampleTexts();

  private:
    enum class Kind { Banner, Interstitial, Rewarded };
    struct Load {
        Kind kind;
        std::string unit;
        float left;
    };
    struct Unit {
        Kind kind;
        std::string id;
        bool loaded = false;
        bool shown = false;  // banners only
    };
    void StartLoad(Kind kind, const std::string& unit);
    Unit& UnitOf(Kind kind, const std::string& unit);
    bool Fills();
    void NextSample();
    // Shows the loaded `u` full screen as `what` (an interstitial or a rewarded video).
    void BeginShowing(Unit& u, Showing what, const std::string& unit);

    float loadDelay_;
    float fillRate_;
    std::uint32_t state_;
    std::vector<Load> loads_;
    std::vector<Unit> units_;
    Showing showing_ = Showing::None;
    std::string showingUnit_;
    float shownFor_ = 0.0f;
    int requests_ = 0;
    std::vector<std::string> requestedUnits_;
    int sample_ = 0;
    bool adaptersLoaded_ = false;
    std::string sampleText_;
};

}  // namespace orbrail

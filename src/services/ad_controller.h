#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/event.h"
#include "platform/ad_network.h"
#include "services/ad_units.h"

namespace orbrail {

class Node;

// The game's advertising units, their requests and shows, and whether each kind is loaded.
// One per run (a second one's node is destroyed at once); its node survives scene loads.
class AdUnitController : public Behaviour {
  public:
    static constexpr const char* REWARDED_KEYWORDS = "game,puzzle,marbles";
    static constexpr int BANNER_MAX_WIDTH = 336, BANNER_MAX_HEIGHT = 280;

    // The readiness flags of the current engine's run, all false at start.
    struct Flags {
        bool IsReadyInterstitial = false;
        bool IsReadyRewardedVideo = false;         // the ordinary unit
        bool IsReadyRewardedVideo_Revive = false;  // the revive unit
        bool loadingVideoAd = false;               // an ordinary request is in flight
        bool loadingReviveAd = false;              // a revive request is in flight
    };
    static Flags& flags();

    static inline Instance<AdUnitController> instance;

    // The rewarded units: the ordinary one (rubies, the sign-in bonus, the completion dialog's
    // revive) and the revive panel's. The rewarded operations pick their entry of
    // _rewardedVideoAdUnits by these.
    std::string videoUnitId_Default = AdUnits::SAMPLE_REWARDED;
    std::string videoUnitId_Revive = AdUnits::SAMPLE_REVIVE;
    std::vector<std::string> _bannerAdUnits{AdUnits::SAMPLE_BANNER};
    std::vector<std::string> _interstitialAdUnits{AdUnits::SAMPLE_INTERSTITIAL};
    std::vector<std::string> _rewardedVideoAdUnits{videoUnitId_Default, videoUnitId_Revive};
    // The network the units go through; set before the node wakes.
    std::shared_ptr<AdNetwork> network;

    void Awake() override;
    // Takes the units of the configuration document when there is one (SetUnits), then loads
    // the network's adapters and starts the requests.
    void Start() override;
    void OnDestroy() override;

    // The units this controller uses from now on.
    void SetUnits(const AdUnits& units);
    AdUnits Units() const;

    void RequestBannerAd();
    void ShowBannerAd();
    void HideBannerAd();
    void DestoryBannerAd();
    void RequestInterstitialAd();
    void ShowInterstitialAd();
    void RequestRewardedVideo();
    void RequestRewardedVideo_Revive();
    void ShowRewardedVideo();
    void ShowRewardedVideo_Revive();

    // The game's reaction to a network event, before anything else hears of it.
    void OnAdEvent(const AdEvent& event);
    // Heard after the reaction (the overlay, tests).
    std::function<void(const AdEvent&)> onAdEvent;

  private:
    Routine RequestAtStart();
    bool duplicate_ = false;
};

// The screens' entry to the adverts, and the reward dispatch: a reward event only marks a
// reward as waiting; this behaviour's next frame turns it into rubies, a revive or the
// sign-in bonus, at most once per event.
class AdController : public Behaviour {
  public:
    // AwardType's values.
    static constexpr int AWARD_NONE = 0, AWARD_RUBIES = 1, AWARD_REVIVE = 2;

    struct State {
        int AwardType = AWARD_NONE;  // what the next reward is for
        bool runMain = false;        // a reward waits for dispatch
        // What a revive reward does (the screen that started the video gave it).
        std::function<void(bool)> revive;
        // The sign-in screen's bonus.
        std::function<void()> signInBonus;
    };
    static State& state();

    static inline Instance<AdController> instance;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    // The dispatch of a waiting reward (the per-frame step).
    static void Dispatch();
    // Forgets what the next reward was asked for (its video could not play), unless a reward
    // already waits for dispatch.
    static void DropPendingReward();
    // Tells the player a video button's video is not ready, and asks for one of that
    // placement unless one loads.
    static void VideoNotReady(bool revivePlacement);
    static constexpr const char* VIDEO_NOT_READY = "The video is not ready yet";
    static constexpr float VIDEO_NOT_READY_SECONDS = 2.0f;

    // Each does nothing while no AdUnitController exists.
    static void RequestBanner();
    static void RequestInterstitial();
    static void RequestRewardBasedVideo();
    static void RequestRewardedVideo_Revive();
    static void ShowBanner();
    static void HideBanner();
    static void ShowInterstitial();
    static void ShowRewardBasedVideo();
    static void ShowRewardedVideo_Revive();

  private:
    bool duplicate_ = false;
    Event<int>::Token sceneLoaded_;
};

// The network a run uses, from the settings: the sample network with its load delay and fill
// rate.
std::shared_ptr<AdNetwork> MakeAdNetwork();
// The run-wide node "Ads" with both controllers and, for the sample network, its overlay;
// kept across scene loads. Also installs the advertising layer the dialogs call.
Node* CreateAdControllers(std::shared_ptr<AdNetwork> network);
// Installs the layer over these controllers (idempotent); TearDown puts the stand-in back.
void InstallAdLayer();
void UninstallAdLayer();

}  // namespace orbrail

#pragma once

#include <functional>
#include <memory>

namespace orbrail {

// The advertising layer as the dialogs see it: whether videos and interstitials are ready,
// showing them, and the banner. The advertising controllers (src/services) install theirs
// with Set; without them NeverReadyAdLayer is in place, which has nothing ready, so the video
// buttons stay hidden or greyed out and a show request reports "not rewarded".
class AdLayer {
  public:
    // What a rewarded video pays for.
    enum class RewardKind { Rubies, Revive };

    virtual ~AdLayer() = default;
    static AdLayer& Get();
    // Installs `layer` (null: the stand-in again).
    static void Set(std::shared_ptr<AdLayer> layer);

    virtual bool IsRewardedVideoReady() const = 0;
    virtual bool IsReviveVideoReady() const = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    // Shows an ordinary rewarded video (or, with revivePlacement, the revive video) paying
    // `kind`. For a revive, `done(true)` runs on the frame loop's thread in the frame after the
    // video paid; a video skipped or not shown never calls it with true.
    virtual void ShowRewardedVideo(RewardKind kind, bool revivePlacement,
                                   std::function<void(bool rewarded)> done) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    // Asks for an ordinary rewarded video unless one is loading (a ruby button that found
    // none ready).
    virtual void RequestRewardedVideo() {}
    // At a level's start: asks for each kind of full-screen advert that is not ready.
    virtual void RequestForLevelStart() {}
    // The daily sign-in's video: `bonus` runs on a frame after the video has paid, in place of
    // any ruby or revive reward a screen asked for before. Nothing when no advert can show.
    virtual void ShowSignInVideo(std::function<void()> bonus) { (void)bonus; }
    // Whether a full-screen advert covers the game: a dialog's countdown waits meanwhile.
    virtual bool IsShowingFullScreen() const { return false; }
};

// The layer installed in a run: the ad layer's part of the GameRun, reached as
// GameRun::Current().part<AdLayerSlot>() (AdLayer::Get and Set are the way to it).
struct AdLayerSlot {
    // Null: NeverReadyAdLayer.
    std::shared_ptr<AdLayer> layer;
    // Whether the advertising controllers' layer is the one installed (InstallAdLayer).
    bool controllers = false;
};

class NeverReadyAdLayer final : public AdLayer {
  public:
    bool IsRewardedVideoReady() const override { return false; }
    bool IsReviveVideoReady() const override { return false; }
    bool IsInterstitialReady() const override { return false; }
    void ShowInterstitial() override {}
    void ShowRewardedVideo(RewardKind, bool, std::function<void(bool)> done) override {
        if (done) done(false);
    }
    void ShowBanner() override {}
    void HideBanner() override {}
};

}  // namespace orbrail

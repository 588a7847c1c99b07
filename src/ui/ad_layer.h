#pragma once

#include <functional>
#include <memory>

namespace orbrail {

// The advertising layer as the dialogs see it: whether videos and interstitials are ready,
// showing them, and the banner. The ads task installs the real policy with Set; until then
// the stand-in NeverReadyAdLayer is in place, which has nothing ready, so the video buttons
// stay hidden or greyed out and a show request reports "not rewarded".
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
    // `kind`; `done(rewarded)` runs on the frame loop's thread once it is over.
    virtual void ShowRewardedVideo(RewardKind kind, bool revivePlacement,
                                   std::function<void(bool rewarded)> done) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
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

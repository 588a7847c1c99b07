/*
 * Connects the game's screens to an advert network and pays out what a watched video was for. A
 * call enters through the AdLayer, goes on to AdController's static methods and from there to the
 * one AdUnitController, which addresses the network by unit id. Answers come back as events:
 * OnAdEvent updates the shared readiness flags and, for an earned reward, only sets runMain. The
 * next Update runs Dispatch, which reads AwardType and the sign-in mark to choose the payment. So
 * the purpose of a video has to be recorded before it is shown.
 */
#include "services/ad_controller.h"

#include <exception>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/routine.h"
#include "platform/log.h"
#include "platform/game_run.h"
#include "services/app_init_info.h"
#include "services/c_utils_web.h"
#include "services/config_controller.h"
#include "services/sample_ad_view.h"
#include "services/service_settings.h"
#include "ui/ad_layer.h"
#include "ui/donot_destroy_on_load.h"
#include "ui/rewarded_button.h"
#include "ui/toast.h"

namespace orbrail {

namespace {

// Reached through flags() by the controllers. The layer's readiness queries use find() instead and
// take a null result as not ready.
EngineLocal<AdUnitController::Flags> adFlags;
EngineLocal<AdController::State> adState;

// Coordinates sent with every rewarded request.
constexpr double REQUEST_LATITUDE = 37.7833, REQUEST_LONGITUDE = 122.4167;
constexpr const char* REQUEST_CUSTOMER = "customer101";

// A network call whose failure the game ignores (the flags keep what was set before it).
template <class F>
void IgnoringErrors(const char* what, F&& call) {
    // Only exceptions derived from std::exception stop here; others go on to the caller. A throw
    // also ends the loop inside `call`, so units after the failing one are not tried.
    try {
        call();
    } catch (const std::exception& e) {
        Debug::Warning(std::string("Advert ") + what + " failed: " + e.what());
    }
}

// The dialogs' and screens' view of the adverts, over the controllers of the current engine.
class ControllerAdLayer final : public AdLayer {
  public:
    bool IsRewardedVideoReady() const override {
        const auto* f = adFlags.find();
        return f != nullptr && f->IsReadyRewardedVideo;
    }
    bool IsReviveVideoReady() const override {
        const auto* f = adFlags.find();
        return f != nullptr && f->IsReadyRewardedVideo_Revive;
    }
    bool IsInterstitialReady() const override {
        const auto* f = adFlags.find();
        return f != nullptr && f->IsReadyInterstitial;
    }
    void ShowInterstitial() override { AdController::ShowInterstitial(); }
    void ShowRewardedVideo(RewardKind kind, bool revivePlacement,
                           std::function<void(bool)> done) override {
        // With no engine there is no state to record a reward in, so the call ends without `done`
        // being called.
        if (!Engine::HasCurrent()) return;
        if (!(revivePlacement ? IsReviveVideoReady() : IsRewardedVideoReady())) {
            // A button may still show after its video went (watched from another screen,
            // or a reload that failed): the tap says so and asks for the next one, and leaves
            // nothing pending that a later video, shown for something else, would pay.
            AdController::DropPendingReward();
            AdController::VideoNotReady(revivePlacement);
            if (done) done(false);
            return;
        }
        // The daily sign-in marks its video before asking: its reward is the sign-in bonus,
        // and what an earlier video was for stays as it was.
        if (AppInitInfo::SignWatchVideo()) {
            // The wrapped callback becomes signInBonus, so `done` hears true from Dispatch once
            // the reward has arrived, not when the video starts.
            ShowSignInVideo([done = std::move(done)] {
                if (done) done(true);
            });
            return;
        }
        // What the reward is for is stored before the show: a network that reports a playback
        // failure during the call then has its DropPendingReward clear this entry, instead of the
        // entry being written afterwards and left over.
        AdController::State& s = AdController::state();
        if (kind == RewardKind::Rubies) {
            // `done` is not kept for rubies, because Dispatch pays them through RewardedButton.
            s.AwardType = AdController::AWARD_RUBIES;
        } else {
            s.AwardType = AdController::AWARD_REVIVE;
            // Held until Dispatch calls it with true, or until DropPendingReward discards it
            // without a call.
            s.revive = std::move(done);
        }
        // The placement picks only the unit, while AwardType picks the payment. A revive asked for
        // with revivePlacement false plays the ordinary unit and is still paid as a revive.
        if (revivePlacement) {
            AdController::ShowRewardedVideo_Revive();
        } else {
            AdController::ShowRewardBasedVideo();
        }
    }
    void ShowBanner() override {
        // The ads-removed test is made at this level; AdController::ShowBanner does not repeat it.
        if (!CUtils::IsAdsRemoved()) AdController::ShowBanner();
    }
    void HideBanner() override { AdController::HideBanner(); }
    void RequestRewardedVideo() override { AdController::RequestRewardBasedVideo(); }
    void RequestForLevelStart() override {
        if (!Engine::HasCurrent()) return;
        // Kinds that are ready are left alone, because a new request sets the ready flag back to
        // false and would hide a video that can already be shown.
        const AdUnitController::Flags& f = AdUnitController::flags();
        if (!f.IsReadyInterstitial) AdController::RequestInterstitial();
        if (!f.IsReadyRewardedVideo) AdController::RequestRewardBasedVideo();
        if (!f.IsReadyRewardedVideo_Revive) AdController::RequestRewardedVideo_Revive();
    }
    bool IsShowingFullScreen() const override {
        const AdUnitController* units = AdUnitController::instance.get();
        return units != nullptr && units->network && units->network->IsShowingFullScreen();
    }
    void ShowSignInVideo(std::function<void()> bonus) override {
        AdUnitController* units = AdUnitController::instance.get();
        if (units == nullptr) return;
        if (!IsRewardedVideoReady()) {
            AdController::DropPendingReward();
            AdController::VideoNotReady(false);
            return;
        }
        // Dispatch takes the bonus branch by this mark, so it is set together with the callback
        // before the show. AwardType is not touched, which keeps an earlier purpose intact.
        AppInitInfo::SignWatchVideo() = true;
        AdController::state().signInBonus = std::move(bonus);
        units->ShowRewardedVideo();
    }
};


}  // namespace

AdUnitController::Flags& AdUnitController::flags() {
    return adFlags.get();
}

void AdUnitController::Awake() {
    // A duplicate must not hook the network, and Start and OnDestroy test the same member.
    // Otherwise a duplicate given the same network would clear the surviving controller's event
    // handler as it goes.
    duplicate_ = !KeepOnlyInstance(*this, instance);
    // The network is shared and may outlive this component, so the callback holds a Handle and
    // ignores events once get() gives null.
    if (!duplicate_ && network)
        network->onEvent = [self = Handle<AdUnitController>(this)](const AdEvent& e) {
            if (AdUnitController* c = self.get()) c->OnAdEvent(e);
        };
}

void AdUnitController::Start() {
    if (duplicate_ || !network) return;
    // The units are fixed for the run once the adapters load: a fresher document, fetched
    // after this, is cached and takes effect in the next run.
    if (const ConfigController* config = ConfigController::instance.get();
        config != nullptr && !config->configSource.empty()) {
        // This has to come before LoadAdapters, which is handed the three lists as they stand
        // then. Without a configuration source the units already in the members are used.
        SetUnits(AdUnits::FromConfig(config->config.adUnitIds, config->configSource));
    }
    IgnoringErrors("adapters", [&] {
        network->LoadAdapters(_bannerAdUnits, _interstitialAdUnits, _rewardedVideoAdUnits);
    });
    // Reached even when loading the adapters threw, since IgnoringErrors swallowed that failure.
    StartRoutine(RequestAtStart());
}

// The ids and the lists must change together. Requests and shows look for the list entry equal to
// videoUnitId_Default or videoUnitId_Revive, and OnAdEvent compares event units with the same two
// ids, so a mismatch would leave a placement without requests.
void AdUnitController::SetUnits(const AdUnits& units) {
    _bannerAdUnits = {units.banner};
    _interstitialAdUnits = {units.interstitial};
    videoUnitId_Default = units.rewarded;
    videoUnitId_Revive = units.revive;
    _rewardedVideoAdUnits = {videoUnitId_Default, videoUnitId_Revive};
}

// The reverse of SetUnits: it reads the first entry of each list, and an empty list gives an empty
// id.
AdUnits AdUnitController::Units() const {
    AdUnits units;
    units.banner = _bannerAdUnits.empty() ? std::string() : _bannerAdUnits.front();
    units.interstitial =
        _interstitialAdUnits.empty() ? std::string() : _interstitialAdUnits.front();
    units.rewarded = videoUnitId_Default;
    units.revive = videoUnitId_Revive;
    return units;
}

void AdUnitController::OnDestroy() {
    if (duplicate_) return;
    if (network) network->onEvent = nullptr;
}

// The waits add up, so the banner is requested after 3, the interstitial after 5 and the ordinary
// video after 8. The revive unit is not requested here; a level start or a tap on a video that is
// not ready asks for it.
Routine AdUnitController::RequestAtStart() {
    co_await Wait(3.0f);
    RequestBannerAd();
    co_await Wait(2.0f);
    RequestInterstitialAd();
    co_await Wait(3.0f);
    // A screen's video button may have loaded one meanwhile: asking again would mark it
    // missing while the button still shows.
    if (!flags().IsReadyRewardedVideo) RequestRewardedVideo();
}

void AdUnitController::RequestBannerAd() {
    if (_bannerAdUnits.empty() || !network) return;
    IgnoringErrors("banner request", [&] {
        for (const auto& u : _bannerAdUnits)
            network->RequestBanner(u, BANNER_MAX_WIDTH, BANNER_MAX_HEIGHT);
    });
}

void AdUnitController::ShowBannerAd() {
    if (_bannerAdUnits.empty() || !network) return;
    for (const auto& u : _bannerAdUnits) network->ShowBanner(u, true);
}

void AdUnitController::HideBannerAd() {
    if (_bannerAdUnits.empty() || !network) return;
    for (const auto& u : _bannerAdUnits) network->ShowBanner(u, false);
}

void AdUnitController::DestoryBannerAd() {
    if (_bannerAdUnits.empty() || !network) return;
    for (const auto& u : _bannerAdUnits) network->DestroyBanner(u);
}

void AdUnitController::RequestInterstitialAd() {
    if (_interstitialAdUnits.empty() || !network) return;
    for (const auto& u : _interstitialAdUnits) network->RequestInterstitial(u);
    flags().IsReadyInterstitial = false;
}

void AdUnitController::ShowInterstitialAd() {
    if (_interstitialAdUnits.empty() || !network) return;
    // When none is loaded, this call shows nothing and asks for one, which a later call can show.
    if (!flags().IsReadyInterstitial) {
        RequestInterstitialAd();
        return;
    }
    for (const auto& u : _interstitialAdUnits) network->ShowInterstitial(u);
}

namespace {
AdNetwork::RewardedRequest RewardedRequestData() {
    return {AdUnitController::REWARDED_KEYWORDS, REQUEST_LATITUDE, REQUEST_LONGITUDE,
            REQUEST_CUSTOMER};
}
}  // namespace

void AdUnitController::RequestRewardedVideo() {
    if (_rewardedVideoAdUnits.empty() || !network) return;
    // The flag set below is cleared by a RewardedLoaded or RewardedFailed event for the ordinary
    // unit. Until then further calls return here, so callers may ask freely without doubling the
    // request or resetting the ready flag.
    if (flags().loadingVideoAd) return;
    IgnoringErrors("rewarded request", [&] {
        for (const auto& u : _rewardedVideoAdUnits) {
            if (u != videoUnitId_Default) continue;
            // Marked loading first: a network that answers at once clears it again.
            flags().IsReadyRewardedVideo = false;
            flags().loadingVideoAd = true;
            network->RequestRewardedVideo(u, RewardedRequestData());
        }
    });
}

// Unlike the ordinary request, this one does not look at its loading flag; VideoNotReady tests
// loadingReviveAd itself before calling.
void AdUnitController::RequestRewardedVideo_Revive() {
    if (_rewardedVideoAdUnits.empty() || !network) return;
    IgnoringErrors("revive request", [&] {
        for (const auto& u : _rewardedVideoAdUnits) {
            if (u != videoUnitId_Revive) continue;
            flags().IsReadyRewardedVideo_Revive = false;
            flags().loadingReviveAd = true;
            network->RequestRewardedVideo(u, RewardedRequestData());
        }
    });
}

// Readiness is not tested here, as the layer does that before it calls. The ready flag falls when
// the network reports RewardedShown.
void AdUnitController::ShowRewardedVideo() {
    if (_rewardedVideoAdUnits.empty() || !network) return;
    IgnoringErrors("rewarded show", [&] {
        for (const auto& u : _rewardedVideoAdUnits)
            if (u == videoUnitId_Default) network->ShowRewardedVideo(u);
    });
}

void AdUnitController::ShowRewardedVideo_Revive() {
    if (_rewardedVideoAdUnits.empty() || !network) return;
    IgnoringErrors("revive show", [&] {
        for (const auto& u : _rewardedVideoAdUnits)
            if (u == videoUnitId_Revive) network->ShowRewardedVideo(u);
    });
}

void AdUnitController::OnAdEvent(const AdEvent& event) {
    Flags& f = flags();
    // The revive id is compared first and the ordinary one after it, so an event for a rewarded
    // unit that matches neither changes no flag.
    const bool revive = event.unit == videoUnitId_Revive;
    switch (event.kind) {
        case AdEventKind::BannerLoaded:
            // A loaded banner is hidden at once and stays so until ShowBannerAd is called.
            if (AdUnitController* c = instance.get()) c->HideBannerAd();
            break;
        case AdEventKind::InterstitialLoaded: f.IsReadyInterstitial = true; break;
        case AdEventKind::InterstitialFailed:
        // Showing uses the interstitial up, so the flag falls just as on a failure and the next
        // show needs a new request.
        case AdEventKind::InterstitialShown: f.IsReadyInterstitial = false; break;
        case AdEventKind::RewardedLoaded:
            if (revive) {
                f.IsReadyRewardedVideo_Revive = true;
                f.loadingReviveAd = false;
            } else if (event.unit == videoUnitId_Default) {
                f.IsReadyRewardedVideo = true;
                f.loadingVideoAd = false;
            }
            break;
        case AdEventKind::RewardedFailed:
            if (revive) {
                f.IsReadyRewardedVideo_Revive = false;
                f.loadingReviveAd = false;
            } else if (event.unit == videoUnitId_Default) {
                f.IsReadyRewardedVideo = false;
                f.loadingVideoAd = false;
            }
            break;
        case AdEventKind::RewardedShown:
        case AdEventKind::RewardedFailedToPlay:
            if (revive) {
                f.IsReadyRewardedVideo_Revive = false;
            } else if (event.unit == videoUnitId_Default) {
                f.IsReadyRewardedVideo = false;
            }
            if (event.kind == AdEventKind::RewardedFailedToPlay &&
                (revive || event.unit == videoUnitId_Default)) {
                // The reward asked for with this show will never come.
                AdController::DropPendingReward();
                // The ready flag was lowered above, before this call asks for a replacement. In
                // the other order, a network that answers at once would have its new video marked
                // missing.
                AdController::VideoNotReady(revive);
            }
            break;
        // The event only leaves a mark. The payment waits for Dispatch, so the callbacks run in
        // AdController's frame step and not inside the network's event. Two rewards arriving
        // before one dispatch are paid once, as runMain is a bool.
        case AdEventKind::RewardReceived: AdController::state().runMain = true; break;
    }
    if (onAdEvent) onAdEvent(event);
}

AdController::State& AdController::state() {
    return adState.get();
}

void AdController::Awake() {
    duplicate_ = !KeepOnlyInstance(*this, instance);
    // The banner shows with the dialogs; a scene change takes its dialogs away without
    // closing them (the completion dialog's Next, Retry and Map), so it takes the banner
    // too, or the strip stayed over the next level's pause button and score.
    if (!duplicate_)
        sceneLoaded_ = Engine::Current().sceneLoaded.Add(this, [](int) { HideBanner(); });
}

void AdController::OnDestroy() {
    // The engine may already be gone when the node is destroyed, and a duplicate never subscribed,
    // so there is nothing to remove in either case.
    if (!duplicate_ && Engine::HasCurrent()) Engine::Current().sceneLoaded.Remove(sceneLoaded_);
}

void AdController::Update() {
    if (!duplicate_) Dispatch();
}

// The sign-in mark outranks AwardType. With the mark set and AwardType at AWARD_REVIVE, the bonus
// is paid and the revive purpose stays recorded.
void AdController::Dispatch() {
    State& s = state();
    if (!s.runMain) return;
    if (!AppInitInfo::SignWatchVideo()) {
        if (s.AwardType == AWARD_RUBIES) {
            // With no RewardedButton present nothing is called, and the award is cleared all the
            // same.
            if (RewardedButton* b = RewardedButton::instance.get()) {
                b->VideoRewarded();
            }
        } else if (s.AwardType == AWARD_REVIVE) {
            // The screen that asked revives the level and closes what it showed.
            if (auto revive = std::move(s.revive)) revive(true);
            // A moved-from std::function has an unspecified state, so it is emptied explicitly.
            s.revive = nullptr;
        }
        s.AwardType = AWARD_NONE;
    } else {
        if (auto bonus = std::move(s.signInBonus)) bonus();
        s.signInBonus = nullptr;
        AppInitInfo::SignWatchVideo() = false;
    }
    // Lowered last: while the callbacks above run, runMain is still true, and a DropPendingReward
    // made from inside one returns without effect.
    s.runMain = false;
}

void AdController::DropPendingReward() {
    State& s = state();
    // A reward already earned is paid by the next dispatch whatever happens meanwhile.
    if (s.runMain) return;
    // The callbacks are discarded, not called. The sign-in mark has to fall too, or the next
    // rewarded show would be taken for the sign-in video.
    s.AwardType = AWARD_NONE;
    s.revive = nullptr;
    s.signInBonus = nullptr;
    AppInitInfo::SignWatchVideo() = false;
}

void AdController::VideoNotReady(bool revivePlacement) {
    // Taps in a row say it once.
    const Toast* toast = Toast::instance.get();
    // The message counts as said only while it is on screen with nothing queued behind it. If
    // another toast is showing or waiting, it is added again.
    const bool said = toast != nullptr && toast->isShowing && toast->queue.empty() &&
                      toast->messageTransform && toast->messageTransform->text == VIDEO_NOT_READY;
    if (!said) Toast::ShowMessage(VIDEO_NOT_READY, VIDEO_NOT_READY_SECONDS);
    const AdUnitController::Flags& f = AdUnitController::flags();
    if (revivePlacement) {
        // Tested here because the revive request has no guard of its own, and a second request
        // would lower the ready flag again.
        if (!f.loadingReviveAd) RequestRewardedVideo_Revive();
    } else {
        RequestRewardBasedVideo();  // guarded: nothing while one loads
    }
}

// The do/while(false) turns the expansion into one statement that takes a semicolon. The instance
// is looked up at every call, so no pointer to a destroyed controller is kept.
#define ORBRAIL_AD_UNIT_CALL(call)                                 \
    do {                                                           \
        if (AdUnitController* u = AdUnitController::instance.get()) \
            u->call();                                             \
    } while (false)

void AdController::RequestBanner() { ORBRAIL_AD_UNIT_CALL(RequestBannerAd); }
void AdController::RequestInterstitial() { ORBRAIL_AD_UNIT_CALL(RequestInterstitialAd); }
void AdController::RequestRewardBasedVideo() { ORBRAIL_AD_UNIT_CALL(RequestRewardedVideo); }
void AdController::RequestRewardedVideo_Revive() {
    ORBRAIL_AD_UNIT_CALL(RequestRewardedVideo_Revive);
}
void AdController::ShowBanner() { ORBRAIL_AD_UNIT_CALL(ShowBannerAd); }
void AdController::HideBanner() { ORBRAIL_AD_UNIT_CALL(HideBannerAd); }
void AdController::ShowInterstitial() {
    // The banner goes even when no interstitial is ready and the call below only requests one.
    HideBanner();
    ORBRAIL_AD_UNIT_CALL(ShowInterstitialAd);
}
void AdController::ShowRewardBasedVideo() { ORBRAIL_AD_UNIT_CALL(ShowRewardedVideo); }
void AdController::ShowRewardedVideo_Revive() { ORBRAIL_AD_UNIT_CALL(ShowRewardedVideo_Revive); }

#undef ORBRAIL_AD_UNIT_CALL

std::shared_ptr<AdNetwork> MakeAdNetwork() {
    const ServiceSettings& s = ServiceSettings::Current();
    return std::make_shared<SampleAdNetwork>(s.adLoadDelaySeconds, s.adFillRate);
}

Node* CreateAdControllers(std::shared_ptr<AdNetwork> network) {
    InstallAdLayer();
    Node* node = Engine::Current().CreateNode("Ads");
    // The node stays inactive while it is put together, because AdUnitController::Awake hooks its
    // handler into `network` and would find it null if it ran on AddComponent. Activating the node
    // at the end wakes the components fully set up.
    node->SetActive(false);
    auto* units = node->AddComponent<AdUnitController>();
    units->network = network;
    node->AddComponent<AdController>();
    if (auto sample = std::dynamic_pointer_cast<SampleAdNetwork>(network))
        node->AddComponent<SampleAdView>()->network = sample;
    node->SetActive(true);
    return node;
}

void InstallAdLayer() {
    AdLayerSlot& slot = GameRun::Current().part<AdLayerSlot>();
    if (slot.controllers) return;
    // The layer keeps no controller pointers and goes through the static entries and instances at
    // each call, so one layer also serves controllers created later.
    slot.layer = std::make_shared<ControllerAdLayer>();
    slot.controllers = true;
}

void UninstallAdLayer() {
    // The run may have ended before (with its last engine): its layer went with it.
    if (GameRun* run = GameRun::CurrentOrNull()) run->part<AdLayerSlot>() = AdLayerSlot{};
}

}  // namespace orbrail

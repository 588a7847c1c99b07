// The advertising layer: the readiness flags as the network's events set them, the request
// guards, the reward dispatch and its priorities, the ruby button's minutes rule, the banner's
// remove-ads rule, and the sample network's fill and close rules.
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/node.h"
#include "engine/text_renderer.h"
#include "platform/ad_network.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "platform/wall_clock.h"
#include "progress/c_player_prefs.h"
#include "progress/currency_controller.h"
#include "services/ad_controller.h"
#include "services/app_init_info.h"
#include "services/c_utils_web.h"
#include "services/config_controller.h"
#include "services/sample_ad_view.h"
#include "support/engine_test.h"
#include "ui/ad_layer.h"
#include "ui/rewarded_button.h"
#include "ui/toast.h"

namespace orbrail {
namespace {

// A network that records the calls made on it and raises events only when a test says so.
class RecordingAdNetwork final : public AdNetwork {
  public:
    // Calls are kept in order as short texts, a prefix for the kind of call and then the unit, so
    // a test can compare the whole sequence, look at the last entry or count one of them.
    std::vector<std::string> calls;
    void LoadAdapters(const std::vector<std::string>&, const std::vector<std::string>&,
                      const std::vector<std::string>&) override {
        calls.push_back("adapters");
    }
    void RequestBanner(const std::string& u, int, int) override { calls.push_back("rb " + u); }
    void ShowBanner(const std::string& u, bool s) override {
        calls.push_back(std::string(s ? "show " : "hide ") + u);
    }
    void DestroyBanner(const std::string& u) override { calls.push_back("db " + u); }
    void RequestInterstitial(const std::string& u) override { calls.push_back("ri " + u); }
    void ShowInterstitial(const std::string& u) override { calls.push_back("si " + u); }
    // Of the request only the customer id is kept. It becomes part of the entry, so an expected
    // rewarded request must end in that id to match.
    void RequestRewardedVideo(const std::string& u, const RewardedRequest& r) override {
        calls.push_back("rv " + u + " " + r.customerId);
    }
    void ShowRewardedVideo(const std::string& u) override { calls.push_back("sv " + u); }
    // Hands an event to the listeners as if the network had reported it. It does not check that
    // the unit was requested, loaded or shown, so tests can raise events in orders a real network
    // would not.
    void Event(AdEventKind kind, const std::string& unit) { Raise(kind, unit); }
};

constexpr const char* DEFAULT_UNIT = AdUnits::SAMPLE_REWARDED;
constexpr const char* REVIVE_UNIT = AdUnits::SAMPLE_REVIVE;

class Ads : public EngineTest {
  protected:
    CPlayerPrefs prefs;
    // The network is shared with the controllers, so a test can still raise events and read the
    // calls after handing it over.
    std::shared_ptr<RecordingAdNetwork> network = std::make_shared<RecordingAdNetwork>();

    void SetUp() override {
        // The sign-in flag is static and would carry over from one test to the next, so it is
        // cleared before the controllers are built and again at the end. The single frame
        // afterwards lets the controllers start, which is when the adapters are loaded.
        AppInitInfo::SignWatchVideo() = false;
        CreateAdControllers(network);
        Frames(1);
    }
    void TearDown() override {
        UninstallAdLayer();
        AppInitInfo::SignWatchVideo() = false;
        WallClock::UseSystem();
    }
    static AdUnitController::Flags& flags() { return AdUnitController::flags(); }
    static AdController::State& state() { return AdController::state(); }
    int Count(const std::string& call) const {
        int n = 0;
        // Whole entries are compared, not prefixes: "rv" with a unit but without the customer id
        // counts nothing.
        for (const auto& c : network->calls)
            n += c == call;
        return n;
    }
};

TEST_F(Ads, StartUpRequestsEachKindInTurnAndTheEventsSetTheFlags) {
    EXPECT_EQ(network->calls, std::vector<std::string>{"adapters"});
    // The waits add up, so the banner is asked for at 3 s, the interstitial at 5 s and the video
    // at 8 s. That is 480 frames, with two more as a margin for the last wait.
    Frames(60 * 8 + 2);  // 3 s, 2 s, 3 s
    EXPECT_EQ(network->calls,
              (std::vector<std::string>{"adapters", "rb orbrail-sample-banner",
                                        "ri orbrail-sample-interstitial",
                                        std::string("rv ") + DEFAULT_UNIT + " customer101"}));
    EXPECT_TRUE(flags().loadingVideoAd);
    AdController::RequestRewardBasedVideo();
    EXPECT_EQ(Count(std::string("rv ") + DEFAULT_UNIT + " customer101"), 1)
        << "no second request while one loads";

    network->Event(AdEventKind::BannerLoaded, "orbrail-sample-banner");
    EXPECT_EQ(network->calls.back(), "hide orbrail-sample-banner") << "hidden until a dialog";
    network->Event(AdEventKind::RewardedLoaded, DEFAULT_UNIT);
    EXPECT_TRUE(flags().IsReadyRewardedVideo);
    EXPECT_FALSE(flags().loadingVideoAd);
    EXPECT_FALSE(flags().IsReadyRewardedVideo_Revive) << "the units are told apart";
    network->Event(AdEventKind::RewardedLoaded, REVIVE_UNIT);
    network->Event(AdEventKind::RewardedShown, REVIVE_UNIT);
    // Showing a video uses it up, so the event clears the ready flag, but only that of its own
    // unit.
    EXPECT_FALSE(flags().IsReadyRewardedVideo_Revive);
    EXPECT_TRUE(flags().IsReadyRewardedVideo);
    network->Event(AdEventKind::RewardedFailedToPlay, DEFAULT_UNIT);
    EXPECT_FALSE(flags().IsReadyRewardedVideo);

    // The revive unit has no loading guard.
    AdController::RequestRewardedVideo_Revive();
    // Both requests reach the network, unlike the ordinary unit above, where a request made during
    // a load is dropped.
    AdController::RequestRewardedVideo_Revive();
    EXPECT_EQ(Count(std::string("rv ") + REVIVE_UNIT + " customer101"), 2);

    // An interstitial not loaded is asked for instead of shown.
    AdController::ShowInterstitial();
    EXPECT_EQ(Count("si orbrail-sample-interstitial"), 0);
    // One request is from the start-up and one from ShowInterstitial, which found no loaded advert
    // and asked for a new one.
    EXPECT_EQ(Count("ri orbrail-sample-interstitial"), 2);
    network->Event(AdEventKind::InterstitialLoaded, "orbrail-sample-interstitial");
    EXPECT_TRUE(AdLayer::Get().IsInterstitialReady());
    AdLayer::Get().ShowInterstitial();
    EXPECT_EQ(Count("si orbrail-sample-interstitial"), 1);
    network->Event(AdEventKind::InterstitialShown, "orbrail-sample-interstitial");
    EXPECT_FALSE(flags().IsReadyInterstitial);
}

TEST_F(Ads, TheStartUpRequestKeepsAVideoAScreenHadLoadedAlready) {
    // The map's video button asks as the map opens, before the start-up turn comes; asking
    // again marked the loaded video missing, so a tap on the button meanwhile showed nothing.
    AdController::RequestRewardBasedVideo();
    network->Event(AdEventKind::RewardedLoaded, DEFAULT_UNIT);
    Frames(60 * 8 + 2);
    EXPECT_TRUE(flags().IsReadyRewardedVideo);
    EXPECT_FALSE(flags().loadingVideoAd);
    // The only request is the early one made by the test. The start-up turn found a video ready
    // and passed it over without clearing the flag.
    EXPECT_EQ(Count(std::string("rv ") + DEFAULT_UNIT + " customer101"), 1);
    EXPECT_EQ(Count("ri orbrail-sample-interstitial"), 1) << "the other kinds still asked";
}

TEST_F(Ads, ASecondPairOfControllersGoesAndTheFirstOutlivesASceneLoad) {
    const Handle<AdUnitController> units = AdUnitController::instance;
    const Handle<AdController> ads = AdController::instance;
    auto other = std::make_shared<RecordingAdNetwork>();
    // A second call leaves both instance pointers on the first pair, and the second network must
    // not receive even the adapter call.
    CreateAdControllers(other);
    EXPECT_EQ(AdUnitController::instance.get(), units.get());
    EXPECT_EQ(AdController::instance.get(), ads.get());
    // The scene builds nothing, so a controller found after the load has survived it rather than
    // been created again. The wait covers the start-up requests, which would have shown up on the
    // second network had its controllers lived on.
    engine.RegisterScene(0, [] {});
    engine.LoadScene(0);
    Frames(60 * 8 + 2);
    ASSERT_TRUE(units);
    EXPECT_EQ(engine.FindObjectsOfType<AdUnitController>().size(), 1u);
    EXPECT_TRUE(other->calls.empty()) << "the second one never started";
    network->Event(AdEventKind::InterstitialLoaded, AdUnits::SAMPLE_INTERSTITIAL);
    EXPECT_TRUE(flags().IsReadyInterstitial) << "the first one still hears its network";
}

TEST_F(Ads, TheBannerShowsWithADialogUnlessAdsAreRemovedAndAlwaysHides) {
    AdLayer::Get().ShowBanner();
    EXPECT_EQ(network->calls.back(), "show orbrail-sample-banner");
    // A scene change takes the dialogs that showed it away, closed or not.
    engine.RegisterScene(0, [] {});
    engine.LoadScene(0);
    Frames(1);
    EXPECT_EQ(network->calls.back(), "hide orbrail-sample-banner");
    AdLayer::Get().ShowBanner();
    // Removing adverts silences ShowBanner completely, but HideBanner still reaches the network.
    // If it were blocked too, a banner already on screen at the time of the purchase could not be
    // taken down.
    CUtils::SetRemoveAds(true);
    network->calls.clear();
    AdLayer::Get().ShowBanner();
    EXPECT_TRUE(network->calls.empty());
    AdLayer::Get().HideBanner();
    EXPECT_EQ(network->calls, std::vector<std::string>{"hide orbrail-sample-banner"});
}

TEST_F(Ads, ARewardIsPaidOnTheControllersNextFrameOnceAndOnlyToWhatAskedForIt) {
    WallClock::Set(10 * 3600.0);
    // Both units loaded (this network raises only what a test says, and no show unloads them).
    network->Event(AdEventKind::RewardedLoaded, DEFAULT_UNIT);
    network->Event(AdEventKind::RewardedLoaded, REVIVE_UNIT);
    Node* holder = Node::Create("Holder");
    Node* content = Node::Create("Content", holder);
    // The holder is switched off while the button is added, so that content is already assigned
    // when activation runs the button's own start-up code. With an active holder that code could
    // run with content still null.
    holder->SetActive(false);
    auto* button = holder->AddComponent<RewardedButton>();
    button->content = content;
    holder->SetActive(true);
    const int balance = CurrencyController::GetBalance();

    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Rubies, false, [](bool) {});
    EXPECT_EQ(network->calls.back(), std::string("sv ") + DEFAULT_UNIT);
    // The kind of reward is noted when the video is shown, since the later reward event names only
    // the unit. The dispatch pays by this note and then sets it back to 0.
    EXPECT_EQ(state().AwardType, AdController::AWARD_RUBIES);
    network->Event(AdEventKind::RewardReceived, DEFAULT_UNIT);
    network->Event(AdEventKind::RewardReceived, DEFAULT_UNIT);  // merged with the first
    EXPECT_EQ(CurrencyController::GetBalance(), balance) << "nothing inside the event";
    Frames(1);
    // The two reward events arrived before the same frame and count as one, so 2 rubies are paid
    // and not 4. The payment also hides the button's content and stores the time of day, "10:00",
    // from which the next wait is measured.
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 2);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_EQ(prefs.Store().GetString(RewardedButton::OLD_TIME_KEY), "10:00");
    EXPECT_EQ(state().AwardType, 0);
    Frames(1);
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 2) << "one event, one payment";

    // The button's screen left: a ruby reward pays nothing and stores nothing.
    engine.Destroy(holder);
    Frames(1);
    // The key from the first payment is removed first, so that finding it later could only mean
    // that this second reward had stored a time.
    prefs.Store().DeleteKey(RewardedButton::OLD_TIME_KEY);
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Rubies, false, [](bool) {});
    network->Event(AdEventKind::RewardReceived, DEFAULT_UNIT);
    Frames(1);
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 2);
    EXPECT_FALSE(prefs.Store().HasKey(RewardedButton::OLD_TIME_KEY));
    EXPECT_EQ(state().AwardType, 0);

    // A revive video: the placement picks the unit, the dispatch runs the screen's revive.
    int revived = 0;
    // The second argument chooses the unit and the first the reward: true plays the revive unit,
    // while a revive reward with false plays the ordinary one.
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Revive, true,
                                     [&](bool rewarded) { revived += rewarded; });
    EXPECT_EQ(network->calls.back(), std::string("sv ") + REVIVE_UNIT);
    network->Event(AdEventKind::RewardReceived, REVIVE_UNIT);
    Frames(1);
    EXPECT_EQ(revived, 1);

    // An unrewarded revive video leaves AwardType 2; the sign-in video's reward is the bonus.
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Revive, false,
                                     [&](bool rewarded) { revived += rewarded; });
    int bonus = 0;
    // The sign-in flag takes priority over the pending AwardType. The revive video before it
    // earned nothing and left its note behind, so without this priority the sign-in reward would
    // run the revive and not the bonus.
    AdLayer::Get().ShowSignInVideo([&] { ++bonus; });
    EXPECT_TRUE(AppInitInfo::SignWatchVideo());
    network->Event(AdEventKind::RewardReceived, DEFAULT_UNIT);
    Frames(1);
    EXPECT_EQ(bonus, 1);
    EXPECT_EQ(revived, 1) << "no revive for the sign-in video";
    EXPECT_FALSE(AppInitInfo::SignWatchVideo());
    EXPECT_EQ(state().AwardType, AdController::AWARD_REVIVE) << "kept by a sign-in reward";

    // The sign-in screen marks its video itself, then asks for an ordinary one: the same.
    AppInitInfo::SignWatchVideo() = true;
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Rubies, false,
                                     [&](bool rewarded) { bonus += rewarded; });
    EXPECT_EQ(network->calls.back(), std::string("sv ") + DEFAULT_UNIT);
    network->Event(AdEventKind::RewardReceived, DEFAULT_UNIT);
    Frames(1);
    // The callback given to ShowRewardedVideo is the one that runs, with true, because the flag
    // was already set when the video was asked for. The kind Rubies is ignored in that case, and
    // the older revive note stays untouched.
    EXPECT_EQ(bonus, 2);
    EXPECT_EQ(revived, 1);
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 2) << "no ruby-button payment";
    EXPECT_EQ(state().AwardType, AdController::AWARD_REVIVE);
}

TEST_F(Ads, AVideoThatCannotPlayLeavesNoRewardPendingForTheNextOne) {
    const auto shows = [&](const char* unit) { return Count(std::string("sv ") + unit); };
    const std::string ordinaryRequest = std::string("rv ") + DEFAULT_UNIT + " customer101";
    const std::string reviveRequest = std::string("rv ") + REVIVE_UNIT + " customer101";
    int revived = 0;
    const auto revive = [&](bool rewarded) { revived += rewarded; };

    // Not ready: nothing shown, nothing pending, the player told, one load asked for each.
    AppInitInfo::SignWatchVideo() = true;  // as the sign-in screen marks its video
    // Nothing is loaded yet: the fixture ran one frame and the start-up requests begin seconds
    // later. Each attempt must therefore clear whatever it had marked, here the sign-in flag set
    // on the line before, or the next video would pay the wrong reward.
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Rubies, false, [](bool) {});
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Revive, true, revive);
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Revive, true, revive);
    AdLayer::Get().ShowSignInVideo([&] { ++revived; });
    EXPECT_EQ(shows(DEFAULT_UNIT) + shows(REVIVE_UNIT), 0);
    EXPECT_EQ(state().AwardType, AdController::AWARD_NONE);
    EXPECT_FALSE(AppInitInfo::SignWatchVideo());
    // The ruby and the sign-in attempt share the ordinary unit, and the second of them finds the
    // load of the first still running. The same holds for the two revive attempts, although a
    // direct RequestRewardedVideo_Revive call has no such guard.
    EXPECT_EQ(Count(ordinaryRequest), 1);
    EXPECT_EQ(Count(reviveRequest), 1) << "a second tap does not restart the load";
    ASSERT_NE(Toast::instance.get(), nullptr);
    EXPECT_EQ(Toast::instance->messageTransform->text, AdController::VIDEO_NOT_READY);
    EXPECT_TRUE(Toast::instance->queue.empty()) << "four taps in a row, one message";

    // Ready by the flags, refused by the network: the same, and the unit is asked for anew.
    network->Event(AdEventKind::RewardedLoaded, DEFAULT_UNIT);
    network->Event(AdEventKind::RewardedLoaded, REVIVE_UNIT);
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Revive, true, revive);
    ASSERT_EQ(shows(REVIVE_UNIT), 1);
    // The ready flag let the show through, so the failure arrives only after the reward was noted.
    // It must undo both the award type and the revive mark and ask for the unit again, which makes
    // the second revive request.
    network->Event(AdEventKind::RewardedFailedToPlay, REVIVE_UNIT);
    EXPECT_EQ(state().AwardType, AdController::AWARD_NONE);
    EXPECT_FALSE(state().revive);
    EXPECT_EQ(Count(reviveRequest), 2);
    // A sign-in video that cannot play: its bonus is forgotten with it.
    AdLayer::Get().ShowSignInVideo([&] { revived += 10; });
    ASSERT_TRUE(AppInitInfo::SignWatchVideo());
    network->Event(AdEventKind::RewardedFailedToPlay, DEFAULT_UNIT);
    EXPECT_FALSE(AppInitInfo::SignWatchVideo());
    // The failure cleared the ordinary unit's ready flag, so the unit has to be reported as loaded
    // again before the next show can go through.
    network->Event(AdEventKind::RewardedLoaded, DEFAULT_UNIT);

    // The next video, for a revive, pays the revive and nothing else.
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Revive, false, revive);
    network->Event(AdEventKind::RewardReceived, DEFAULT_UNIT);
    Frames(1);
    EXPECT_EQ(revived, 1);

    // A reward earned but not yet dispatched is not dropped by a failure in between.
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Revive, false, revive);
    network->Event(AdEventKind::RewardReceived, DEFAULT_UNIT);
    // The reward is already earned but is paid only in the next frame. The failure may clear what
    // is still waiting for a reward, not what has been received, so the revive count still goes up
    // to 2.
    network->Event(AdEventKind::RewardedFailedToPlay, DEFAULT_UNIT);
    Frames(1);
    EXPECT_EQ(revived, 2);
}

TEST(AdUnitsOfTheConfiguration, GoodIdsAreTakenAndEveryOtherValueKeepsTheBuildsUnitWithALogLine) {
    // One character more than the limit, so the id is refused for its length alone: the letters
    // themselves are allowed.
    const std::string longId(AdUnits::MAX_ID_LENGTH + 1, 'a');
    const struct {
        // The ids come in pairs, Android then iOS, for the interstitial, the banner and the
        // rewarded unit, while AdUnits begins with the banner. The first row shows the swap: its
        // third id becomes the banner and its first the interstitial.
        AdUnitIds ids;
        // Members left out keep the defaults of AdUnits, so an empty pair of braces means that the
        // build's own units are expected throughout.
        AdUnits expected;
        std::vector<std::string> logged;  // the members named in the log, in order
    } cases[] = {
        // The desktop takes the Android members.
        {{"and~i:1", "ios-i", "ca-app-pub-1~2", "ios-b", "rew_3.x", "ios-r"},
         {"ca-app-pub-1~2", "and~i:1", "rew_3.x", AdUnits::SAMPLE_REVIVE},
         {}},
        // Ids that read as paths or addresses are refused too.
        {{"javascript:void0", "", "../../../../etc/passwd", "", "ca-app-pub-1/2", ""},
         {},
         {"androidBanner", "androidInterstitial", "androidRewarded"}},
        // Missing (empty), with a space, too long, naming the revive unit: the build's own.
        {{"", "i", "", "b", "", "r"},
         {},
         {"androidBanner", "androidInterstitial", "androidRewarded"}},
        {{"has space", "", "b\n", "", longId, ""},
         {},
         {"androidBanner", "androidInterstitial", "androidRewarded"}},
        {{"i", "", "b", "", AdUnits::SAMPLE_REVIVE, ""}, {"b", "i"}, {"androidRewarded"}},
    };
    for (const auto& c : cases) {
        // The capture is made anew for each row, so the number of lines belongs to that row only.
        Debug::Capture log;
        const AdUnits units = AdUnits::FromConfig(c.ids, "game_config_v1");
        EXPECT_EQ(units.banner, c.expected.banner);
        EXPECT_EQ(units.interstitial, c.expected.interstitial);
        EXPECT_EQ(units.rewarded, c.expected.rewarded);
        // The configuration has no field for the revive unit, which therefore stays the build's
        // own. A rewarded id equal to it is refused, because events are told apart by unit id and
        // the two videos could no longer be distinguished.
        EXPECT_EQ(units.revive, AdUnits::SAMPLE_REVIVE);
        ASSERT_EQ(log.Lines().size(), c.logged.size());
        for (std::size_t i = 0; i < c.logged.size(); ++i) {
            // Searching backwards from position 0 can match only at the start, so this checks that
            // the line begins with the document's name and the field.
            EXPECT_EQ(
                log.Lines()[i].rfind("game_config_v1: field \"adUnitIds." + c.logged[i] + "\"", 0),
                0u)
                << log.Lines()[i];
            // The banner id "b" followed by a line break is the case that matters here: the
            // refused value must not split the log entry in two.
            EXPECT_EQ(log.Lines()[i].find('\n'), std::string::npos) << "one line";
        }
    }
}

TEST(AdUnitsOfTheConfiguration, AnIdKeepsToAPlainAlphabetWithAtMostOnePrefix) {
    // Letters, digits and the signs - _ . ~ are allowed, with at most one colon that has text on
    // both sides. Two dots in a row, a slash or a percent sign are refused. "JavaScript:void0" and
    // "file:x" fit that alphabet and fail on their prefix alone, the first in spite of its
    // capitals.
    const std::pair<const char*, bool> cases[] = {
        {"ca-app-pub-3940256099942544~6300978111", true},
        {"net:7f3a", true},
        {"0123456789abcdef0123456789abcdef", true},
        {"a.b_c-d~e", true},
        {"../../../../etc/passwd", false},
        {"javascript:void/0", false},
        {"JavaScript:void0", false},
        {"file:x", false},
        {"ca-app-pub-1/2", false},
        {"a..b", false},
        {"a:b:c", false},
        {":a", false},
        {"a:", false},
        {"a%2Fb", false},
    };
    for (const auto& [id, good] : cases)
        EXPECT_EQ(AdUnits::IsGoodId(id), good) << id;
}

class AdsWithConfiguration : public EngineTest {
  protected:
    CPlayerPrefs prefs;
    void TearDown() override { UninstallAdLayer(); }
    // The configuration controller on a cached document (none when empty), then the
    // advertising controllers over the sample network with its load delay of 0.
    std::shared_ptr<SampleAdNetwork> Start(const std::string& document) {
        Node* node = Node::Create("Config");
        // The node stays off until the document is in the cache, because the controller reads its
        // cached document when it starts. The component has to exist before that, since it
        // supplies the key under which the document is stored.
        node->SetActive(false);
        auto* config = node->AddComponent<ConfigController>();
        if (!document.empty()) ConnectServer::StoreCachedDocument(config->KeyPref(), document);
        node->SetActive(true);
        // A delay of 0 and a fill rate of 1 make each request load as soon as the network is moved
        // on, so the frames below are enough for the load events too.
        auto network = std::make_shared<SampleAdNetwork>(0.0f, 1.0f);
        CreateAdControllers(network);
        Frames(60 * 8 + 2);  // the requests of the start-up: 3 s, 2 s, 3 s
        return network;
    }
};

TEST_F(AdsWithConfiguration, TheDocumentsUnitsAreRequestedAndToldApartByTheirIds) {
    Debug::Capture log;
    const auto network =
        Start(R"({"adUnitIds":{"androidBanner":"cfg-banner","androidInterstitial":"bad id",)"
              R"("androidRewarded":"cfg-rewarded","iosRewarded":"ios-only"}})");
    const std::string key = ConfigController::instance->KeyPref();
    // The interstitial id in the document contains a space, so that one field falls back to the
    // build's unit while the two good ones are still used. A bad field does not discard the whole
    // document.
    EXPECT_EQ(
        network->requestedUnits(),
        (std::vector<std::string>{"cfg-banner", AdUnits::SAMPLE_INTERSTITIAL, "cfg-rewarded"}));
    EXPECT_TRUE(AdUnitController::flags().IsReadyRewardedVideo) << "its load event is the unit's";
    EXPECT_TRUE(
        log.Contains(key +
                     ": field \"adUnitIds.androidInterstitial\" holds \"bad id\", "
                     "not an advert unit id; the unit \"orbrail-sample-interstitial\" is used"))
        << (log.Lines().empty() ? "" : log.Lines().front());

    // The revive panel's unit is the build's own; its video plays and pays as the revive.
    AdController::RequestRewardedVideo_Revive();
    Frames(1);
    EXPECT_TRUE(AdUnitController::flags().IsReadyRewardedVideo_Revive);
    // Both videos are loaded at this point, and the ordinary call must pick the configured unit,
    // not the revive one.
    AdController::ShowRewardBasedVideo();
    EXPECT_EQ(network->showingUnit(), "cfg-rewarded");
}

TEST_F(AdsWithConfiguration, WithoutADocumentTheBuildsUnitsAreUsedAndNothingIsLogged) {
    Debug::Capture log;
    const auto network = Start("");
    EXPECT_EQ(network->requestedUnits(),
              (std::vector<std::string>{AdUnits::SAMPLE_BANNER, AdUnits::SAMPLE_INTERSTITIAL,
                                        AdUnits::SAMPLE_REWARDED}));
    // The first line is read only when the check fails, and then the log is not empty, so front()
    // has an element to return.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// A ruby video whose payment the store refuses pays nothing, starts no wait and says so; the
// button stays offered and the next video pays.
TEST_F(Ads, ARefusedRubyVideoPaysNothingAndTheButtonStaysOffered) {
    auto store = std::make_shared<MemoryPrefsStore>();
    prefs.SetStore(store);
    WallClock::Set(10 * 3600.0);
    network->Event(AdEventKind::RewardedLoaded, DEFAULT_UNIT);
    Node* holder = Node::Create("Holder");
    Node* content = Node::Create("Content", holder);
    holder->SetActive(false);
    holder->AddComponent<RewardedButton>()->content = content;
    holder->SetActive(true);
    Frames(1);
    ASSERT_TRUE(content->activeSelf());
    const int balance = CurrencyController::GetBalance();

    // Only the next save fails. The ruby payment and its time of day are written together, so when
    // that save is refused both have to be taken back, and the button keeps its content visible.
    store->FailNextSave("disk full");
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Rubies, false, [](bool) {});
    network->Event(AdEventKind::RewardReceived, DEFAULT_UNIT);
    Frames(1);
    EXPECT_EQ(CurrencyController::GetBalance(), balance);
    EXPECT_FALSE(store->HasKey(RewardedButton::OLD_TIME_KEY));
    EXPECT_TRUE(content->activeSelf());
    ASSERT_NE(Toast::instance.get(), nullptr);
    EXPECT_EQ(Toast::instance->message(), "The 2 rubies could not be saved");
    // This save succeeds and commits whatever is still pending. Had the time of the refused
    // payment been left in memory, it would reach the store here and start a wait for rubies the
    // player never got.
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(store->Committed().count(RewardedButton::OLD_TIME_KEY), 0u)
        << "the time of a refused payment was committed later";

    // No new load event is needed: the recording network never reported the first video as shown,
    // so the ready flag is still set.
    AdLayer::Get().ShowRewardedVideo(AdLayer::RewardKind::Rubies, false, [](bool) {});
    network->Event(AdEventKind::RewardReceived, DEFAULT_UNIT);
    Frames(1);
    EXPECT_EQ(CurrencyController::GetBalance(), balance + 2);
    EXPECT_FALSE(content->activeSelf());
    EXPECT_EQ(store->Committed().count(RewardedButton::OLD_TIME_KEY), 1u);
    prefs.SetStore(nullptr);
}

TEST(RewardedButtonRule, TheMinutesFieldOfTheTimeSinceTheLastPayment) {
    // A whole multiple of 86400 falls on midnight, so hours and minutes can simply be added to it.
    const double day = 86400.0 * 20000;  // a date, at midnight
    const auto at = [&](int h, int m, int dayOffset = 0) {
        return day + dayOffset * 86400.0 + h * 3600.0 + m * 60.0;
    };
    // The button shows when the minutes field is above 5. The stored text has no date and is read
    // as a time of the current day, so 23 h 59 min after 10:00 the difference is -1 minute and the
    // button stays hidden. A missing or unreadable time hides nothing.
    const struct {
        std::optional<std::string> stored;
        double now;
        bool shows;
        const char* why;
    } cases[] = {
        {"10:00", at(10, 5), false, "5 minutes"},
        {"10:00", at(10, 6), true, "6 minutes"},
        {"10:00", at(11, 2), false, "62 minutes: the field is 2"},
        {"10:00", at(9, 59, 1), false, "a day later at 09:59: the field is -1"},
        {std::nullopt, at(10, 0), true, "nothing stored"},
        {"not a time", at(10, 0), true, "an unreadable text counts as none"},
        {"25:00", at(10, 0), true, "no such hour"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RewardedButton::ShowsFor(c.stored, c.now), c.shows) << c.why;
    EXPECT_EQ(RewardedButton::MinutesSinceLastReward("10:00", at(9, 59, 1)), -1);
    EXPECT_EQ(RewardedButton::ShortTimeText(at(7, 5)), "07:05");
}

TEST(SampleAdNetworkRules, LoadsAfterItsDelayFillsAtItsRateAndClosesOnlyAfterThreeSeconds) {
    std::vector<std::string> events;
    // A delay of half a second and a fill rate of 0: each request is answered after the delay, and
    // the answer is a failure.
    SampleAdNetwork none(0.5f, 0.0f);
    none.onEvent = [&](const AdEvent& e) { events.push_back(AdEventName(e.kind)); };
    none.LoadAdapters({}, {"i"}, {"v"});
    none.RequestInterstitial("i");
    none.Advance(0.4f);
    EXPECT_TRUE(events.empty()) << "not before the delay";
    // The two steps add up to 0.6 s, which passes the delay of 0.5 s, while 0.4 s alone does not.
    none.Advance(0.2f);
    EXPECT_EQ(events, std::vector<std::string>{"interstitialFailed"});
    none.ShowRewardedVideo("v");
    // Showing a unit that never loaded is answered at once, without another Advance.
    EXPECT_EQ(events.back(), "rewardedFailedToPlay");

    // A fill rate of one half fills some and not all, the same way on every run.
    const auto fills = [] {
        // The third argument seeds the network's own random draws. A new network with the same
        // seed must fill the same requests, which is what the second call of fills() checks.
        SampleAdNetwork half(0.0f, 0.5f, 7);
        int n = 0;
        half.onEvent = [&](const AdEvent& e) { n += e.kind == AdEventKind::RewardedLoaded; };
        half.LoadAdapters({}, {}, {"v"});
        for (int i = 0; i < 100; ++i) {
            // The delay is 0, so each small Advance settles the request before the next one is
            // made and the loop gives 100 separate outcomes. The limits of 20 and 80 lie far from
            // the expected 50, so they do not depend on the exact seed.
            half.RequestRewardedVideo("v", {});
            half.Advance(0.1f);
        }
        return n;
    };
    const int filled = fills();
    EXPECT_GT(filled, 20);
    EXPECT_LT(filled, 80);
    EXPECT_EQ(fills(), filled);

    SampleAdNetwork all(0.0f, 1.0f);
    all.LoadAdapters({}, {"i"}, {});
    all.RequestInterstitial("i");
    all.Advance(0.1f);
    all.ShowInterstitial("i");
    EXPECT_EQ(all.showing(), SampleAdNetwork::Showing::Interstitial);
    all.Advance(2.9f);
    // At 2.9 s Close refuses and the advert stays up; at 3.1 s it is accepted. The return value
    // tells the caller which of the two happened.
    EXPECT_FALSE(all.Close());
    all.Advance(0.2f);
    EXPECT_TRUE(all.Close());
    EXPECT_EQ(all.showing(), SampleAdNetwork::Showing::None);
}

// A full-screen advert takes every press: over an open dialog, even one whose controls reach
// far below the view (a long list before its clipping), only its own control is pressable.
class SampleAdScreen : public EngineTest {};

TEST_F(SampleAdScreen, ARewardedVideoLeavesOnlyItsSkipPressable) {
    auto network = std::make_shared<SampleAdNetwork>(0.0f, 1.0f);
    // The video is requested and loaded by hand before the view exists, so the view starts with a
    // network that is ready but shows nothing, and the dialog's buttons are still pressable in the
    // first check.
    network->LoadAdapters({}, {}, {"v"});
    network->RequestRewardedVideo("v", {});
    network->Advance(0.1f);
    Node::Create("Ads")->AddComponent<SampleAdView>()->network = network;
    // A dialog's buttons at the dialogs' order: one on the panel, one far under the screen.
    MakeButton(nullptr, "dialog.yes", "Yes", {0.0f, 0.0f}, {2.0f, 1.0f}, 300);
    MakeButton(nullptr, "invite.row.40", "Skip", {0.0f, -30.0f}, {2.0f, 1.0f}, 300);
    Frames(1);
    const auto names = [] {
        std::vector<std::string> out;
        for (const Button* b : VisibleButtons())
            out.push_back(b->controlName);
        return out;
    };
    // The button at y = -30 counts as visible although it lies far below the screen. The advert
    // therefore has to block controls wherever they are, not only those its panel covers.
    EXPECT_EQ(names(), (std::vector<std::string>{"dialog.yes", "invite.row.40"}));
    network->ShowRewardedVideo("v");
    Frames(1);
    ASSERT_EQ(network->showing(), SampleAdNetwork::Showing::Rewarded);
    EXPECT_EQ(names(), std::vector<std::string>{"ad.skip"});
    FindVisibleButton("ad.skip")->Click();
    Frames(1);
    // Skipping closes the advert, and after one frame the dialog's own buttons are back unchanged.
    EXPECT_EQ(names(), (std::vector<std::string>{"dialog.yes", "invite.row.40"}));
}

// Broken at words; a step smaller only when a word alone, or the lines, do not fit (the
// estimate: 0.55 font sizes a character).
TEST(FitText, BreaksAtWordsAndStepsDownOnlyWhenAWordOrTheLinesDoNotFit) {
    struct Case {
        const char* text;
        float width;
        int maxLines;
        std::vector<std::string> lines;
        float fontSize;
    };
    // At size 1 "aaaa bbbb" is estimated at 9 * 0.55 = 4.95 and fits 5.5, while a third word would
    // need 7.7. The ten letters need 5.5 against a width of 5, so one step down is taken. In the
    // last row each word fits alone, but four lines are too many: two words in a line need a size
    // of at most 2.5 / 4.95 = 0.505, reached at the fifth step.
    const Case cases[] = {
        {"Short words", 10.0f, 3, {"Short words"}, 1.0f},
        {"aaaa bbbb cccc dddd", 5.5f, 3, {"aaaa bbbb", "cccc dddd"}, 1.0f},
        {"abcdefghij", 5.0f, 3, {"abcdefghij"}, FIT_STEP},
        {"aaaa bbbb cccc dddd", 2.5f, 2, {"aaaa bbbb", "cccc dddd"}, std::pow(FIT_STEP, 5.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const FittedText fitted = FitText(c.text, c.width, 1.0f, c.maxLines);
        EXPECT_EQ(fitted.lines, c.lines);
        EXPECT_NEAR(fitted.fontSize, c.fontSize, 1e-4f);
        for (const std::string& line : fitted.lines)
            EXPECT_LE(TextRenderer::EstimateWidth(line, fitted.fontSize), c.width) << line;
    }
}

// Every text a node shows under `root` (its lines, title, label, buttons' words) lies inside
// the box of `size` centred on `root`, and inside the screen.
void ExpectTextsInside(const Node& root, glm::vec2 size) {
    const glm::vec3 centre = root.position();
    for (const TextRenderer* t : root.GetComponentsInChildren<TextRenderer>()) {
        // A text that is hidden or empty draws nothing, so its place does not matter and it is
        // skipped.
        if (!t->visible || t->text.empty()) continue;
        const glm::vec3 at = t->node()->position();
        const float halfWidth = t->PreferredWidth() / 2.0f, halfHeight = t->fontSize / 2.0f;
        SCOPED_TRACE(t->text);
        // A text is centred on its node, so its distance from the middle plus half its own size
        // must stay within half the box. The two checks after these measure from the origin and so
        // take the screen to be centred there.
        EXPECT_LE(std::abs(at.x - centre.x) + halfWidth, size.x / 2.0f);
        EXPECT_LE(std::abs(at.y - centre.y) + halfHeight, size.y / 2.0f);
        EXPECT_LE(std::abs(at.x) + halfWidth, Camera::DESIGN_HALF_WIDTH);
        EXPECT_LE(std::abs(at.y) + halfHeight, Camera::DESIGN_HALF_HEIGHT);
    }
}

TEST_F(SampleAdScreen, EverySampleTextStaysInsideItsPanelAndTheBannerStrip) {
    auto network = std::make_shared<SampleAdNetwork>(0.0f, 1.0f);
    network->LoadAdapters({"b"}, {"i"}, {"v"});
    network->RequestBanner("b", 320, 50);
    network->ShowBanner("b", true);
    Node* root = Node::Create("Ads");
    root->AddComponent<SampleAdView>()->network = network;
    Frames(1);
    const Node* banner = root->FindChild("AdBanner");
    const Node* screen = root->FindChild("AdScreen");
    ASSERT_TRUE(banner != nullptr && screen != nullptr);
    std::set<std::string> seen;
    // Interstitials and videos take turns, and the run is twice as long as the list of sample
    // texts. The comparison with the whole list at the end proves that no text was left
    // unmeasured.
    const std::size_t shows = 2 * SampleAdNetwork::SampleTexts().size();
    for (std::size_t i = 0; i < shows; ++i) {
        const bool video = i % 2 == 1;
        if (video) {
            network->RequestRewardedVideo("v", {});
        } else {
            network->RequestInterstitial("i");
        }
        // The load delay is 0, but a request is answered only when the network is moved on, which
        // these frames do before the show.
        Frames(2);
        if (video) {
            network->ShowRewardedVideo("v");
        } else {
            network->ShowInterstitial("i");
        }
        // An interstitial offers its close button only after 3 s, so the wait has to go past that
        // or the tap below would find nothing. The skip button of a video is already there after 1
        // s.
        Seconds(video ? 1.0f : 3.2f);
        SCOPED_TRACE(network->sampleText());
        ASSERT_TRUE(banner->activeInHierarchy() && screen->activeInHierarchy());
        seen.insert(network->sampleText());
        ExpectTextsInside(*banner, SampleAdView::BANNER_SIZE);
        ExpectTextsInside(*screen, SampleAdView::PANEL_SIZE);
        // The advert has to be closed before the next pass, which shows another one on the same
        // network.
        ASSERT_TRUE(Tap(video ? "ad.skip" : "ad.close"));
        Frames(1);
    }
    const auto texts = SampleAdNetwork::SampleTexts();
    EXPECT_EQ(seen, std::set<std::string>(texts.begin(), texts.end()));
}

// The interstitial's close button stands for a countdown until 3 s have passed.
TEST_F(SampleAdScreen, AnInterstitialCountsDownToItsCloseButton) {
    auto network = std::make_shared<SampleAdNetwork>(0.0f, 1.0f);
    network->LoadAdapters({}, {"i"}, {});
    network->RequestInterstitial("i");
    network->Advance(0.1f);
    Node* root = Node::Create("Ads");
    root->AddComponent<SampleAdView>()->network = network;
    network->ShowInterstitial("i");
    // The panel and its countdown label are built when the view is added, so they can be looked up
    // before a frame has run, and the pointer is used for the whole test.
    const TextRenderer* closeIn =
        root->FindChild("AdScreen")->FindChild("CloseIn")->GetComponent<TextRenderer>();
    struct Step {
        float until;  // seconds shown
        const char* text;
        bool close;
    };
    // The number is the remaining time rounded up: after 0.5 s there are 2.5 s left, shown as 3,
    // and after 2.95 s the last 0.05 s still reads 1. The label empties in the same step in which
    // the button appears.
    const Step steps[] = {{0.5f, "Close in 3", false},
                          {1.5f, "Close in 2", false},
                          {2.5f, "Close in 1", false},
                          {2.95f, "Close in 1", false},
                          {3.1f, "", true}};
    for (const Step& s : steps) {
        // Each wait is worked out from the time the network itself reports, so rounding to whole
        // frames in one step does not add up over the next ones.
        Seconds(s.until - network->shownFor());
        SCOPED_TRACE(network->shownFor());
        EXPECT_EQ(closeIn->text, s.text);
        EXPECT_EQ(FindVisibleButton("ad.close") != nullptr, s.close);
        // "Close in " has nine characters, so index 9 is the digit. The condition comes first
        // because the text of the last step is empty and has no such index.
        EXPECT_EQ(network->closeCountdown(), s.close ? 0 : s.text[9] - '0');
    }
}

}  // namespace
}  // namespace orbrail

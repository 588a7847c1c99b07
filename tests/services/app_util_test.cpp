/*
 * Exercises device identity, service addresses, version codes, random strings, address opening,
 * app lookup, boot and the rating prompt. Most cases run on the ServicesTest fixture: they put
 * values into its store, call the code under test, then read back what reached the store or the
 * opener. Saved keys, opened addresses and the clock carry over from step to step within a case,
 * so the order of statements matters.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "platform/log.h"
#include "platform/web_address.h"
#include "progress/c_utils_clock.h"
#include "progress/corvane_utils.h"
#include "progress/level_controller.h"
#include "services/app_init_info.h"
#include "services/app_util.h"
#include "services/c_utils_web.h"
#include "services/config_controller.h"
#include "services/promote_controller.h"
#include "services/rating.h"
#include "support/services_test.h"
#include "ui/donot_destroy_on_load.h"
#include "ui/map_controller.h"
#include "platform/game_run.h"
#include "ui/ui_hooks.h"

namespace orbrail {
namespace {

using AppUtilTest = ServicesTest;

// The first request makes the identifier and saves it under GDEV_ID; later requests return the
// saved value. An empty saved value counts as absent, so a new identifier is made.
TEST_F(AppUtilTest, TheDeviceIdentifierIsMadeOnceAndRemadeWhenEmptied) {
    const std::string id = DeviceUtil::GetDevId();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(store->GetString("GDEV_ID"), id);  // plain key, plain value
    EXPECT_EQ(DeviceUtil::GetDevId(), id);
    store->SetString("GDEV_ID", "");
    const std::string next = DeviceUtil::GetDevId();
    EXPECT_EQ(next.size(), 32u);
    EXPECT_NE(next, id);
}

// A fixed GDEV_ID makes the full text predictable. Comparing whole strings pins the key order id,
// dev, ver, with star last and only on the feedback address.
TEST_F(AppUtilTest, AddressesCarryTheIdentityInOrder) {
    ServiceSettings::Current().serviceRootUrl = "https://svc.example";
    store->SetString("GDEV_ID", "DEV");
    const std::string code = AppUtil::GetVersionCodeString();
    EXPECT_EQ(AppUtil::GetFeedbackAddress(-1), "https://svc.example/index.php/fb?id=" +
                                                   std::string(AppUtil::PACKAGE) +
                                                   "&dev=DEV&ver=" + code + "&star=-1");
    EXPECT_EQ(AppUtil::GetApiUpdateAddress(), "https://svc.example/index.php/info?id=" +
                                                  std::string(AppUtil::PACKAGE) +
                                                  "&dev=DEV&ver=" + code);
    EXPECT_EQ(AppUtil::getStoreUrl(),
              ServiceSettings::Current().storeDetailsUrlPrefix + AppUtil::PACKAGE);
    EXPECT_FALSE(DeviceUtil::IsAndroidPlatform());
    EXPECT_FALSE(DeviceUtil::IsIOSPlatform());
}

TEST_F(AppUtilTest, ValuesPutIntoAddressesArePercentEncoded) {
    ServiceSettings::Current().serviceRootUrl = "https://svc.example";
    // An edited saved game cannot add query keys or change the path.
    store->SetString("GDEV_ID", "D E&star=5#x/../é");
    const std::string feedback = AppUtil::GetFeedbackAddress(3);
    // The space becomes %20, & %26, = %3D, # %23 and / %2F, while dots stay and é is encoded as
    // its two UTF-8 bytes, C3 A9. Including &dev= and &ver= in the search shows that the value
    // stays within its own key.
    EXPECT_NE(feedback.find("&dev=D%20E%26star%3D5%23x%2F..%2F%C3%A9&ver="), std::string::npos)
        << feedback;
    // "&star=3" is seven characters long, so the address ends with the argument's star and not the
    // star=5 from the identifier.
    EXPECT_EQ(feedback.substr(feedback.size() - 7), "&star=3");
    // A document's package name stays one value of the store page's query.
    CUtils::OpenStore("org.example.x&referrer=evil");
    EXPECT_EQ(opener->TakeOpened(),
              std::vector<std::string>{ServiceSettings::Current().storeDetailsUrlPrefix +
                                       "org.example.x%26referrer%3Devil"});
    EXPECT_EQ(EscapeUrlValue(""), "");
    EXPECT_EQ(EscapeUrlValue("a-b._~Z9"), "a-b._~Z9");
}

TEST(AppUtilVersionTest, VersionCodes) {
    // Dots and surrounding whitespace are dropped but letters stay, so " 1.2.5 \n" gives 125 and
    // "1.2b" gives 12b, which is not a plain number.
    const std::pair<const char*, const char*> cases[] = {
        {"1.0", "10"}, {"1.0.12", "1012"}, {"2.10", "210"}, {" 1.2.5 \n", "125"}, {"1.2b", "12b"}};
    for (const auto& [version, code] : cases)
        EXPECT_EQ(AppUtil::VersionCodeOf(version), code) << version;
    EXPECT_EQ(AppUtil::GetVersionCodeInt(), std::stoi(AppUtil::VersionCodeOf(ORBRAIL_VERSION)));
}

TEST(RandomUtilTest, StringsOfTheAlphabet) {
    GameRun run;  // the seed is the run's
    // There is no fixture here, so the test enters its own run before drawing or seeding.
    GameRun::Scope inRun(run);
    EXPECT_EQ(RandomUtil::GetRandomStr(true, 0), "");
    EXPECT_EQ(RandomUtil::GetRandomStr(false, -3), "");
    const std::string token = RandomUtil::GetRandomToken();
    ASSERT_EQ(token.size(), 32u);
    // The cast matters because std::isalnum is undefined for negative char values.
    for (const char c : token)
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << token;
    // This draw precedes Seed, so punctuation is a matter of chance; 2000 characters make its
    // absence practically impossible.
    const std::string complex = RandomUtil::GetRandomStr(true, 2000);
    EXPECT_NE(complex.find_first_of(RandomUtil::PUNCTUATION), std::string::npos);
    RandomUtil::Seed(5);
    const std::string seeded = RandomUtil::GetRandomToken();
    // Seeding again with the same number restarts the sequence, so the second token repeats the
    // first.
    RandomUtil::Seed(5);
    EXPECT_EQ(RandomUtil::GetRandomToken(), seeded);
    RandomUtil::Unseed();
}

TEST_F(AppUtilTest, OnlyWebAddressesAreOpened) {
    Debug::Capture log;
    EXPECT_TRUE(CUtils::OpenURL("https://example.org/page?x=1"));
    // Covers other schemes, a space, a missing scheme, a control character and the empty string.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://h/x",
                                "http://h/a b", "/index.php/fb", "http://h/\x01", ""}) {
        EXPECT_FALSE(CUtils::OpenURL(refused)) << refused;
    }
    EXPECT_EQ(opener->Opened(), std::vector<std::string>{"https://example.org/page?x=1"});
    // Matches one line for each of the seven refused addresses and none for the accepted one.
    EXPECT_EQ(log.Lines().size(), 7u);
}

TEST_F(AppUtilTest, InstalledAppsAreDesktopEntries) {
    // Both XDG variables point below dataDir, so applications installed on the host cannot affect
    // the result.
    const auto home = dataDir / "xdg";
    std::filesystem::create_directories(home / "applications");
    // The temporary stream closes at the end of this statement, so the entry is on disk before the
    // lookup.
    std::ofstream(home / "applications" / "org.example.App.desktop") << "[Desktop Entry]\n";
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (dataDir / "none").c_str(), 1);
    EXPECT_TRUE(CUtils::IsAppInstalled("org.example.App"));
    EXPECT_FALSE(CUtils::IsAppInstalled("org.example.Other"));
    // This path would lead back to the existing entry, so a false result shows the name itself is
    // refused, not just that no file was found.
    EXPECT_FALSE(CUtils::IsAppInstalled("../applications/org.example.App"));
    EXPECT_FALSE(CUtils::IsAppInstalled(""));
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_DATA_DIRS");
}

TEST_F(AppUtilTest, TheBootObjectLoadsTheSignDaysAndMakesTheControllersOnce) {
    SetUpOnlineServices(dataDir);
    // The 9 exists only in memory; initInfo must replace it with the stored count, which is 0
    // until the key is set.
    AppInitInfo::SignDays() = 9;
    GameRun::Current().part<UiHooks>().initInfo();
    EXPECT_EQ(AppInitInfo::SignDays(), 0);
    ASSERT_TRUE(ConfigController::instance);
    ASSERT_TRUE(PromoteController::instance);
    // An unchanged handle id after the second initInfo shows that the controller was kept, while
    // the sign days are read again and go from 0 to 4.
    const auto made = PromoteController::instance.handle().id();
    store->SetInt(AppInitInfo::SIGN_DAYS, 4);
    GameRun::Current().part<UiHooks>().initInfo();
    EXPECT_EQ(AppInitInfo::SignDays(), 4);
    EXPECT_EQ(PromoteController::instance.handle().id(), made);
    // The map asks the rating rule.
    const auto& shouldAskRate = GameRun::Current().part<UiHooks>().shouldAskRate;
    // Asserted because the next lines call the hook.
    ASSERT_TRUE(shouldAskRate);
    EXPECT_TRUE(shouldAskRate(6));
    EXPECT_FALSE(shouldAskRate(7));
}

TEST(RatingRuleTest, AsksAtTheUnlockMarksAfterHalfAnHour) {
    const double now = 1'800'000'000.0;
    struct Case {
        int level;
        bool rated;
        double declinedAgo;  // < 0: never declined (stored 0)
        bool asks;
    };
    // Among the levels listed, 6, 10, 15 and 50 ask. A rated game does not ask even at 6, and a
    // refusal still holds at exactly 1800 seconds, ending at 1801.
    const Case cases[] = {
        {5, false, -1, false},  {6, false, -1, true},    {7, false, -1, false},
        {8, false, -1, false},  {9, false, -1, false},   {10, false, -1, true},
        {15, false, -1, true},  {50, false, -1, true},   {6, true, -1, false},
        {6, false, 1799, false}, {6, false, 1800, false}, {6, false, 1801, true},
    };
    for (const Case& c : cases) {
        // A refusal 1801 seconds ago becomes 1799998199; the stored 0 lies so far back that the
        // waiting time has long passed.
        const double asked = c.declinedAgo < 0 ? 0.0 : now - c.declinedAgo;
        EXPECT_EQ(Rating::ShouldAskRate(c.level, c.rated, now, asked), c.asks)
            << "level " << c.level << " rated " << c.rated << " declined " << c.declinedAgo;
    }
}

TEST_F(AppUtilTest, TheRateAnswersOpenTheRightPagesAndRemember) {
    ServiceSettings::Current().serviceRootUrl = "https://svc.example";
    // Level 10 is an asking mark, so from here only the refusal time and the rated flag change the
    // answer.
    LevelController::SetUnlockLevel(10);
    EXPECT_TRUE(Rating::ShouldAskRateNow());
    Rating::OnNo();
    EXPECT_EQ(Corvane::Utils::GetAskRateTime(), CUtils::GetCurrentTime());
    EXPECT_FALSE(Rating::ShouldAskRateNow());
    WallClock::Advance(1801);
    EXPECT_TRUE(Rating::ShouldAskRateNow());
    EXPECT_TRUE(opener->TakeOpened().empty());

    Feedback feedback;
    feedback.Fb();
    EXPECT_FALSE(CUtils::IsGameRated());
    // Opened() leaves the list intact, whereas TakeOpened() empties it, so each later comparison
    // sees only its own pages.
    ASSERT_EQ(opener->Opened().size(), 1u);
    EXPECT_EQ(feedback.urlFeedback, opener->Opened()[0]);
    EXPECT_TRUE(feedback.urlFeedback.ends_with("&star=-1"));
    opener->TakeOpened();

    Rating::GoToFeedback();  // the store page first, then the feedback page
    EXPECT_EQ(opener->TakeOpened(),
              (std::vector<std::string>{ServiceSettings::Current().GameStorePage(),
                                        AppUtil::GetFeedbackAddress(-1)}));
    // Feedback.Fb() left the game unrated; GoToFeedback marks it rated, which stops the prompt
    // although the level still qualifies.
    EXPECT_TRUE(CUtils::IsGameRated());
    EXPECT_FALSE(Rating::ShouldAskRateNow());

    Rating::OnMoreGamesButton();
    EXPECT_EQ(opener->TakeOpened(),
              std::vector<std::string>{ServiceSettings::Current().moreGamesPageUrl});
}

}  // namespace
}  // namespace orbrail

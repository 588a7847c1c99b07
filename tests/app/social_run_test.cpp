// The sample social network in the whole game headless, played by control names: logged in on
// the map, five friends stand at levels 3, 5, 7, 12 and 18; a day later they have moved on;
// an invitation of 40 friends goes out, is written to the requests log and advances the page;
// the share pays 3 rubies once.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "platform/log.h"
#include "support/files.h"
#include "support/headless_run.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {


std::vector<int> FriendLevels(const nlohmann::json& frame) {
    std::vector<int> levels;
    for (const auto& f : frame["social"]["mapFriends"]) levels.push_back(f["level"]);
    return levels;
}

TEST(SocialRun, FriendsStandOnTheMapDriftADayLaterAndInvitesAndTheShareGoOut) {
    const TempFolder dir("orbrail_social_run");
    // No adverts: the scene changes below show no interstitial.
    std::ofstream(dir / "settings.json") << R"({"adFillPercent": 0})";
    std::string script = TapAt(0.2, "home.play") + TapAt(2.0, "map.social") +
                         TapAt(2.5, "social.login") +
                         R"({"t":4.5,"do":"advanceClock","seconds":86400})" "\n" +
                         TapAt(5.0, "map.home") + TapAt(6.5, "home.play") +
                         TapAt(9.0, "map.invite") + TapAt(10.0, "invite.all");
    for (int i = 0; i < 10; ++i) script += TapAt(10.5 + 0.1 * i, "invite.row." + std::to_string(i));
    script += TapAt(12.0, "invite.send") + TapAt(14.0, "map.share") +
              TapAt(14.5, "social.post") + TapAt(16.0, "map.share") +
              TapAt(16.5, "social.post");

    HeadlessRunOptions o = ScriptedRun(dir.path(), script, 60 * 18, 6);
    o.seed = 5;
    o.clock = 1'798'761'600.0;  // 2027-01-01
    const HeadlessRun run = RunHeadless(o);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto at = [&](double t) -> const nlohmann::json& { return run.At(t); };

    EXPECT_EQ(at(2.3)["social"]["panel"], "login");
    const auto& in = at(4.0);
    EXPECT_TRUE(in["social"]["loggedIn"]);
    EXPECT_EQ(in["social"]["friendsKnown"], 95);
    EXPECT_EQ(FriendLevels(in), (std::vector<int>{3, 5, 7, 12, 18}));

    const std::vector<int> later = FriendLevels(at(8.5));
    ASSERT_EQ(later.size(), 5u);
    const std::vector<int> start = {3, 5, 7, 12, 18};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_GE(later[i], start[i]);
        EXPECT_LE(later[i], start[i] + 2);
    }
    EXPECT_NE(later, start) << "a day later they moved on (seed 5)";

    EXPECT_EQ(at(11.8)["dialog"]["type"], "InviteFriends");
    const auto& invited = at(13.5);
    EXPECT_EQ(invited["social"]["inviteOffset"], 1);
    EXPECT_EQ(invited["social"]["invitePage"], 45);
    std::vector<nlohmann::json> sent;
    for (auto& j : ReadJsonLines(dir / "social" / "requests.log"))
        if (j["kind"] == "appRequest") sent.push_back(std::move(j));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["to"].size(), 40u);
    EXPECT_EQ(sent[0]["to"][0], "sample-friend-11") << "rows 1-10 were unticked";

    const int balance = at(13.9)["balance"];
    EXPECT_EQ(at(15.5)["balance"], balance + 3);
    EXPECT_TRUE(at(15.5)["social"]["sharePaid"]);
    EXPECT_EQ(at(17.9)["balance"], balance + 3) << "the second share pays nothing";
}

// The log-in panel is drawn over the map: the back key cancels it, as its Cancel does, and
// asks nothing behind it (it opened the quit dialog behind the panel); with the panel gone
// the key asks again.
TEST(SocialRun, TheBackKeyCancelsTheLogInPanelAndAsksNothingBehindIt) {
    const TempFolder dir("orbrail_social_back_key");
    std::ofstream(dir / "settings.json") << R"({"adFillPercent": 0})";
    HeadlessRunOptions o = ScriptedRun(dir.path(),
                                       TapAt(0.2, "home.play") + TapAt(2.0, "map.social") +
                                           KeyAt(2.5, "Escape") + KeyAt(3.5, "Escape"),
                                       60 * 4, 6);
    o.seed = 5;
    const HeadlessRun run = RunHeadless(o);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.At(2.4)["social"]["panel"], "login");
    const auto& cancelled = run.At(2.9);
    EXPECT_EQ(cancelled["social"]["panel"], "none");
    EXPECT_FALSE(cancelled["social"]["loggedIn"]);
    EXPECT_TRUE(cancelled["dialog"].is_null()) << cancelled["dialog"];
    EXPECT_EQ(run.At(3.9)["dialog"]["type"], "QuitGame");
}

// Hostile files of the social folder: the start goes on logged out (or with no friends), and
// the log names the file and the member.
TEST(SocialRun, AHostileSessionOrFriendsFileIsLoggedAndTheStartGoesOn) {
    const struct {
        const char* session;  // nullptr: no file
        const char* friends;  // nullptr: the sample's
        bool loggedIn;
        const char* logged;   // the end of the log line, after the file's name
    } cases[] = {
        {R"({"loggedIn": 1})", nullptr, false, "loggedIn: not true or false; the player is logged out"},
        {R"({"loggedIn": "true"})", nullptr, false, "loggedIn: not true or false; the player is logged out"},
        {R"({"loggedIn": null, "user": 7})", nullptr, false, "loggedIn: not true or false; the player is logged out"},
        {R"({"loggedIn": {"a": true}})", nullptr, false, "loggedIn: not true or false; the player is logged out"},
        {"[true]", nullptr, false, "not an object; the player is logged out"},
        {"{\"loggedIn\": tr", nullptr, false, "not JSON; the player is logged out"},
        {R"({"loggedIn": true})", R"({"me": 3, "friends": []})", true,
         "me: not an object; the social network has no friends"},
        {R"({"loggedIn": true})", R"({"friends": [{"id": "a", "name": ["A"], "picture": ""}]})", true,
         "friends[0].name: missing or not a text; the social network has no friends"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.session);
        const TempFolder dir("orbrail_social_hostile");
        std::filesystem::create_directories(dir / "social");
        std::ofstream(dir / "settings.json") << R"({"adFillPercent": 0})";
        if (c.session != nullptr) std::ofstream(dir / "social" / "session.json") << c.session;
        if (c.friends != nullptr) std::ofstream(dir / "social" / "friends.json") << c.friends;
        HeadlessRunOptions o = ScriptedRun(dir.path(), TapAt(0.2, "home.play"), 60 * 3, 30);
        Debug::Capture log;
        const HeadlessRun run = RunHeadless(o);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.At(2.9)["social"]["loggedIn"], c.loggedIn);
        const std::string file = c.friends != nullptr ? "friends.json" : "session.json";
        EXPECT_TRUE(log.Contains((dir / "social" / file).string() + ": " + c.logged))
            << testing::PrintToString(log.Lines());
    }
}

}  // namespace
}  // namespace orbrail

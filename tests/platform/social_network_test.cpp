// The sample social network: its friends file (seeded from the sample, a broken one read as no
// friends with the file and field named), the log-in panel, the graph answers the game relies
// on, app requests and shares written to the requests log, and answers only in its own time.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/social_network.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The ids hold both punctuation marks that an id may have, '-' and '_', and Bob's empty picture is
// accepted too. The tests look for these ids and addresses by value, so a change here must be
// carried into their expectations.
constexpr const char* kTwoFriends = R"({
  "me": {"id": "p1", "name": "Pat", "picture": "https://pics.example/p1.png"},
  "friends": [
    {"id": "f-1", "name": "Ann", "picture": "https://pics.example/ann.png"},
    {"id": "f_2", "name": "Bob", "picture": ""}
  ]})";

// The network under test keeps its files in dir / "social", which does not exist at first. The
// sample lies beside that folder, so a friends.json found inside it was put there by the network
// or by the test itself.
class SampleSocialNetworkTest : public ::testing::Test {
  protected:
    // Members are initialised in the order they are declared: dir needs temp, and sample needs
    // dir.
    TempFolder temp{"orbrail_social"};
    fs::path dir = temp.path();
    fs::path sample = dir / "sample.json";

    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a network reads it.
    void SetUp() override { std::ofstream(sample) << kTwoFriends; }

    // The answer to one request, after the network's delay.
    static SocialResult Ask(SampleSocialNetwork& n, const std::function<void(SocialCallback)>& ask) {
        // The callback writes to these two locals by reference, so the answer has to arrive before
        // Ask returns.
        SocialResult got;
        bool answered = false;
        ask([&](const SocialResult& r) {
            got = r;
            answered = true;
        });
        // Half the delay must bring no answer. The full delay added next makes 1.5 delays in all,
        // well past the due time, so float rounding cannot decide the result. EXPECT is used
        // because gtest's ASSERT macros need a function that returns void.
        n.Advance(SampleSocialNetwork::ANSWER_DELAY * 0.5f);
        EXPECT_FALSE(answered) << "answers wait for the network's time";
        n.Advance(SampleSocialNetwork::ANSWER_DELAY);
        EXPECT_TRUE(answered);
        return got;
    }
    // Leaves the network initialised and logged in, which writes the first line of the requests
    // log. A failed ASSERT ends only this helper, and the calling test goes on.
    static void LogIn(SampleSocialNetwork& n) {
        n.Init({}, {});
        n.Advance(1.0f);
        n.LogInWithPublishPermissions({"publish_actions"}, {});
        ASSERT_EQ(n.panel(), SampleSocialNetwork::Panel::Login);
        n.Confirm();
        n.Advance(1.0f);
    }
    // Lines come in the order they were written, so tests pick them by position.
    std::vector<json> LogLines() const {
        return ReadJsonLines(dir / "social" / SampleSocialNetwork::REQUESTS_LOG);
    }
};

// The whole message is compared, with the path to the field and its index. Several cases have no
// "me", yet the error named is the one in the friends list, since "me" may be left out. A repeated
// id is reported at its second use, friends[1].
TEST(FriendsFile, ABrokenFileNamesTheField) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"{", "not JSON"},
        {R"({"me": {"id": "p", "name": "P", "picture": ""}})", "friends: missing or not a list"},
        {R"({"friends": [{"id": "a", "name": "A"}]})", "friends[0].picture: missing or not a text"},
        {R"({"friends": [{"id": "a", "name": "A", "picture": "file:///etc/passwd"}]})",
         "friends[0].picture: not an http or https address"},
        {R"({"friends": [{"id": "a,b", "name": "A", "picture": ""}]})",
         "friends[0].id: not 1 to 64 letters, digits, '-' or '_'"},
        {R"({"friends": [{"id": "../x", "name": "A", "picture": ""}]})",
         "friends[0].id: not 1 to 64 letters, digits, '-' or '_'"},
        {R"({"friends": [{"id": "a", "name": "A", "picture": ""}, {"id": "a", "name": "B", "picture": ""}]})",
         "friends[1].id: \"a\" is given twice"},
    };
    // Each case starts with an empty error, so a message left by the case before cannot satisfy
    // the check.
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseFriendsFile(c.text, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Nested far deeper than a friends file is, it is refused before it is parsed.
    const std::string deep =
        R"({"friends": [], "x": )" + std::string(120000, '[') + std::string(120000, ']') + "}";
    // The brackets balance and the friends list is valid, so only the depth can be refused: the
    // object and 120000 arrays make 120001 levels against the limit of 64.
    std::string error;
    EXPECT_FALSE(ParseFriendsFile(deep, error));
    EXPECT_EQ(error, "nested deeper than 64 levels");
}

// A list of any length is read up to MAX_FRIENDS, with a line telling how many were left.
TEST_F(SampleSocialNetworkTest, AListLongerThanTheQueryAsksForKeepsItsFirstFriends) {
    // Three over the limit: the ids run from f0 upwards, so the last one kept ends in MAX_FRIENDS
    // - 1, while people.listed still tells the full length.
    const std::size_t listed = SocialFriendsFile::MAX_FRIENDS + 3;
    json file = {{"friends", json::array()}};
    for (std::size_t i = 0; i < listed; ++i)
        file["friends"].push_back(
            {{"id", "f" + std::to_string(i)}, {"name", "F"}, {"picture", ""}});
    // The file is in place before the network is made, so it is read instead of a copy of the
    // sample. An ofstream does not create folders, hence this step.
    fs::create_directories(dir / "social");
    std::ofstream(dir / "social" / "friends.json") << file.dump();
    // Opened before the network is made, so that a line logged while it loads is caught.
    Debug::Capture log;
    SampleSocialNetwork n(dir / "social", sample);
    const SocialFriendsFile& people = n.people();
    ASSERT_EQ(people.friends.size(), SocialFriendsFile::MAX_FRIENDS);
    EXPECT_EQ(people.friends.back().id, "f" + std::to_string(SocialFriendsFile::MAX_FRIENDS - 1));
    EXPECT_EQ(people.listed, listed);
    EXPECT_TRUE(log.Contains((dir / "social" / "friends.json").string() + ": only the first " +
                             std::to_string(SocialFriendsFile::MAX_FRIENDS) + " of its " +
                             std::to_string(listed) + " friends are read"))
        << (log.Lines().empty() ? "" : log.Lines().front());
}

TEST_F(SampleSocialNetworkTest, FirstUseCopiesTheSampleAndABrokenFileIsNoFriends) {
    SampleSocialNetwork n(dir / "social", sample);
    EXPECT_EQ(n.people().friends.size(), 2u);
    EXPECT_TRUE(fs::exists(dir / "social" / "friends.json"));

    // Overwrites the seeded copy while the sample stays good. An empty list then shows that an
    // existing file is neither replaced by the sample nor backed up by it. The id is a number,
    // which gets the same message as a missing one.
    std::ofstream(dir / "social" / "friends.json") << R"({"friends": [{"id": 5}]})";
    Debug::Capture log;
    SampleSocialNetwork broken(dir / "social", sample);
    EXPECT_TRUE(broken.people().friends.empty());
    EXPECT_TRUE(log.Contains((dir / "social" / "friends.json").string() +
                             ": friends[0].id: missing or not a text; the social network has no friends"));
}

TEST_F(SampleSocialNetworkTest, LogInShowsAPanelAndIsKeptForTheNextRun) {
    SampleSocialNetwork n(dir / "social", sample);
    n.Init({}, {});
    n.Advance(1.0f);
    ASSERT_TRUE(n.IsInitialized());
    // Cancel is called inside the request, so the delay that Ask measures covers the answer to the
    // player's choice. The callback is still not called at once.
    const SocialResult cancelled = Ask(n, [&](SocialCallback cb) {
        n.LogInWithPublishPermissions({"publish_actions"}, cb);
        EXPECT_EQ(n.panel(), SampleSocialNetwork::Panel::Login);
        n.Cancel();
    });
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(n.IsLoggedIn());
    const SocialResult in = Ask(n, [&](SocialCallback cb) {
        n.LogInWithPublishPermissions({"publish_actions"}, cb);
        n.Confirm();
    });
    EXPECT_TRUE(in.error.empty());
    EXPECT_TRUE(n.IsLoggedIn());

    // The first network is still alive here, so the log-in must have been written when it was
    // confirmed, not on destruction. It is known right after Init, without time passing.
    SampleSocialNetwork next(dir / "social", sample);
    next.Init({}, {});
    EXPECT_TRUE(next.IsLoggedIn());
}

TEST_F(SampleSocialNetworkTest, GraphAnswersFriendsAndPicturesAndRefusesTheRest) {
    SampleSocialNetwork n(dir / "social", sample);
    // A refusal also comes through the callback after the delay, with error set, since Ask expects
    // an answer.
    EXPECT_FALSE(Ask(n, [&](SocialCallback cb) { n.GraphGet("me/invitable_friends", cb); })
                     .error.empty())
        << "nothing before the log-in";
    LogIn(n);
    const json friends = json::parse(
        Ask(n, [&](SocialCallback cb) {
            // Paths work with or without a leading slash, and the query is split from the path
            // before it is matched.
            n.GraphGet("me/invitable_friends?fields=id,name,picture.height(100).width(100)&limit=5000", cb);
        }).raw);
    ASSERT_EQ(friends["data"].size(), 2u);
    EXPECT_EQ(friends["data"][0]["id"], "f-1");
    EXPECT_EQ(friends["data"][0]["picture"]["data"]["url"], "https://pics.example/ann.png");

    const json mine = json::parse(Ask(n, [&](SocialCallback cb) {
                                      n.GraphGet("/me/picture?g&width=100&height=80&redirect=false", cb);
                                  }).raw);
    EXPECT_EQ(mine["data"]["url"], "https://pics.example/p1.png");
    // The height asked for in the query is given back in the answer.
    EXPECT_EQ(mine["data"]["height"], 80);
    const json ann = json::parse(
        Ask(n, [&](SocialCallback cb) { n.GraphGet("/f-1/picture?g&redirect=false", cb); }).raw);
    EXPECT_EQ(ann["data"]["url"], "https://pics.example/ann.png");
    // An unknown id, a path that is not served and one with dot segments must each be answered
    // with an error, not left without an answer.
    for (const char* path : {"/nobody/picture?g", "me/feed", "/f-1/../../picture"}) {
        EXPECT_FALSE(Ask(n, [&](SocialCallback cb) { n.GraphGet(path, cb); }).error.empty()) << path;
    }
}

TEST_F(SampleSocialNetworkTest, RequestsAndSharesAreWrittenToTheLog) {
    SampleSocialNetwork n(dir / "social", sample);
    LogIn(n);
    const SocialResult sent = Ask(n, [&](SocialCallback cb) { n.AppRequest("msg", {"f-1", "f_2"}, "title", cb); });
    EXPECT_TRUE(sent.error.empty());
    // One recipient who is not a friend refuses the whole request, though f-1 is valid.
    EXPECT_FALSE(Ask(n, [&](SocialCallback cb) { n.AppRequest("msg", {"f-1", "stranger"}, "t", cb); })
                     .error.empty());
    // A share waits on its panel until Confirm, whereas the app requests above are answered
    // without one.
    const SocialResult posted = Ask(n, [&](SocialCallback cb) {
        n.ShareLink("https://store.example/orbrail", "T", "D", "", cb);
        EXPECT_EQ(n.panel(), SampleSocialNetwork::Panel::Share);
        n.Confirm();
    });
    EXPECT_NE(posted.raw.find("posted"), std::string::npos);

    const auto lines = LogLines();
    ASSERT_EQ(lines.size(), 4u);  // the log-in, two requests and the share
    EXPECT_EQ(lines[1]["kind"], "appRequest");
    EXPECT_EQ(lines[1]["to"], json::array({"f-1", "f_2"}));
    EXPECT_EQ(lines[1]["title"], "title");
    // The refused request has its own line, with the reason and the id that caused it.
    EXPECT_EQ(lines[2]["error"], "not a friend: \"stranger\"");
    EXPECT_EQ(lines[3]["kind"], "share");
    EXPECT_EQ(lines[3]["link"], "https://store.example/orbrail");
}

}  // namespace
}  // namespace orbrail

// The social friends: the friends chosen for the map and where they stand, the invite pages of
// 50 with the 40-tick minimum and the page advance, the one-time share reward, and the graph
// path of a profile picture.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "platform/prefs_store.h"
#include "platform/social_network.h"
#include "platform/wall_clock.h"
#include "progress/c_player_prefs.h"
#include "progress/currency_controller.h"
#include "progress/face_controller.h"
#include "progress/pref_catalogue.h"
#include "services/facebook_controller.h"
#include "services/invite_friends_dialog.h"
#include "services/photo.h"
#include "services/sample_social_view.h"
#include "services/share_reward.h"
#include "support/temp_folder.h"
#include "ui/dialog_controller.h"
#include "ui/job_worker.h"
#include "ui/language.h"
#include "ui/toast.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

// Each test gets its own engine, in-memory store and friends file. LogInWith has to come first in
// a test: it creates `network` and finds `facebook`, which are null until then, and OpenInvite
// uses `facebook` without a check. Frames pass only where a test calls engine.Run, so a check made
// before the next Run sees the state in the middle of a frame.
class SocialTest : public ::testing::Test {
  protected:
    CPlayerPrefs prefs;
    std::shared_ptr<MemoryPrefsStore> store = std::make_shared<MemoryPrefsStore>();
    Engine engine;
    TempFolder temp{"orbrail_social_friends"};
    // Built from `temp`, so it must stay declared below it: members are initialised in the order
    // of their declaration.
    fs::path file = temp / "friends.json";
    std::shared_ptr<SampleSocialNetwork> network;
    FacebookController* facebook = nullptr;

    // The memory store goes in before any controller exists, so that none starts on other
    // preferences. The clock gets a set value, so checks that depend on the day do not change with
    // the date of the run.
    void SetUp() override {
        CPlayerPrefs::Current().SetStore(store);
        WallClock::Set(1'800'000'000.0);
        Node::Create("DialogController")->AddComponent<DialogController>();
        Node::Create("JobWorker")->AddComponent<JobWorker>();
    }
    // The preference store and the clock are global, so both are put back; otherwise the next test
    // in the process would inherit this one's friends, balance and date.
    void TearDown() override {
        CPlayerPrefs::Current().SetStore(nullptr);
        WallClock::UseSystem();
    }
    // The network on a friends file of `count` friends "friend-1" …, logged in, and the
    // friends asked for as after a log-in.
    void LogInWith(int count) {
        nlohmann::json friends = nlohmann::json::array();
        for (int i = 1; i <= count; ++i)
            friends.push_back({{"id", "friend-" + std::to_string(i)},
                               {"name", "Friend " + std::to_string(i)},
                               {"picture", "https://pics.example/f" + std::to_string(i) + ".png"}});
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before its path is handed to the network on the next line.
        std::ofstream(file) << nlohmann::json{{"friends", friends}}.dump();
        network = std::make_shared<SampleSocialNetwork>(fs::path(), file);
        facebook = CreateSocialControllers(network)->GetComponent<FacebookController>();
        engine.Run(30);
        facebook->LoginFacebook();
        // Answers the log-in that LoginFacebook has just started. The frames after it give the
        // log-in and the friends query time to finish, so callers can check the results at once.
        network->Confirm();
        engine.Run(60);
    }
    // The map's level buttons: 50 nodes, level L at x = L, y = 2 L.
    Node* LevelButtons() {
        Node* buttons = Node::Create("LevelButtons");
        for (int level = 1; level <= 50; ++level)
            Node::Create("b", buttons)->SetLocalPosition({float(level), 2.0f * level, 0.0f});
        return buttons;
    }
    // Gives each avatar's level and its sideways shift from that level's button. Because
    // LevelButtons puts level L at x = L, the shift is x minus the level: an avatar at x = 4.95
    // for level 5 gives about -0.05. The height is not looked at.
    std::vector<std::pair<int, float>> Placed(const FriendAvatars& avatars) {
        std::vector<std::pair<int, float>> out;
        for (const auto& p : avatars.placed) {
            const float x = p.avatar->node()->position().x;
            out.emplace_back(p.level, x - static_cast<float>(p.level));
        }
        return out;
    }
    // Opens the list as a player would and lets two frames pass. The cast gives null when the
    // current dialog is of another type, so callers assert on the result before they use its rows.
    InviteFriendsDialog* OpenInvite() {
        facebook->CustomInviteFriends();
        engine.Run(2);
        return dynamic_cast<InviteFriendsDialog*>(DialogController::instance->current.get());
    }
    // Ticks `count` rows starting at index `first`, counted from 0. The range must lie within the
    // rows, as the index is not checked. Rows ticked earlier stay ticked, which lets a test add to
    // its selection step by step.
    static void Tick(InviteFriendsDialog& d, int first, int count) {
        for (int i = first; i < first + count; ++i) d.rows[static_cast<std::size_t>(i)]->toggle->SetIsOnWithoutNotify(true);
    }
};

TEST_F(SocialTest, ThreeFriendsAreAllChosenAndStandAtTheFirstThreeLevels) {
    LogInWith(3);
    ASSERT_TRUE(facebook->HasFriendsData()) << "the event hub asked after the log-in";
    // Compared as a set below, since the order in which the friends were chosen is not part of the
    // promise. The vector itself is kept to show later that nothing changed, order included.
    const auto urls = FaceController::GetFriendAvatarUrls();
    EXPECT_EQ(std::set<std::string>(urls.begin(), urls.end()),
              (std::set<std::string>{"https://pics.example/f1.png", "https://pics.example/f2.png",
                                     "https://pics.example/f3.png"}));
    // Five levels are stored even though there are three friends. The avatars use as many of them
    // as there are addresses, so 12 and 18 stay unused here.
    EXPECT_EQ(CPlayerPrefs::Current().GetString(PrefCatalogue::FACEBOOK_FRIENDS_LEVELS), "3|5|7|12|18");
    // The values themselves are left open; the checks fix their number and their form, multiples
    // of ten from 1000 to 2990.
    const auto scores = FaceController::GetFriendScores(4);
    EXPECT_EQ(scores.size(), 17u);
    for (const int s : scores) {
        EXPECT_EQ(s % 10, 0);
        EXPECT_GE(s, 1000);
        EXPECT_LT(s, 3000);
    }
    Node* map = Node::Create("FriendAvatars");
    auto* avatars = map->AddComponent<FriendAvatars>();
    // The buttons must be known before the first frame runs, as the avatars are placed at their
    // positions by the time that frame is over.
    avatars->levelButtons = LevelButtons();
    engine.Run(1);
    // Exact comparison of floats works here because the button positions are whole numbers and the
    // expected shift is exactly zero. The shifted avatars further down need a tolerance.
    EXPECT_EQ(Placed(*avatars), (std::vector<std::pair<int, float>>{{3, 0.0f}, {5, 0.0f}, {7, 0.0f}}))
        << "not moved on the day they were chosen";

    // Chosen once per installation: a later query leaves them.
    facebook->SaveFriendsForMap(nlohmann::json::array({{{"picture", {{"data", {{"url", "https://x/y.png"}}}}}}}));
    // The query above carried an address that is not among the three, so an overwritten or
    // extended choice would show up here.
    EXPECT_EQ(FaceController::GetFriendAvatarUrls(), urls);

    // Friends sharing a level stand side by side.
    FaceController::SetFriendLevels({5, 5, 7, 7, 7});
    // Places the avatars again from the new levels. Of the five levels the first three are used,
    // 5, 5 and 7, because there are still three addresses.
    avatars->Show();
    const auto placed = Placed(*avatars);
    ASSERT_EQ(placed.size(), 3u) << "as many as there are addresses";
    EXPECT_NEAR(placed[0].second, -0.05f, 1e-4f);
    EXPECT_NEAR(placed[1].second, 0.05f, 1e-4f);
    EXPECT_EQ(placed[2].first, 7);
    // The width of a group comes from the whole list of levels, not from the avatars placed. Level
    // 7 is listed three times, so its group has places at -0.1, 0 and 0.1, and the one avatar
    // standing there takes the first. Level 5, listed twice, has places at -0.05 and 0.05.
    EXPECT_NEAR(placed[2].second, -0.1f, 1e-4f);
}

// A page starts at 50 times the offset and ends 50 later or at the end of the list. With 90
// friends, page 1 is 50 to 90, exactly 40, and is kept; with 85 it would hold 35, so the range
// falls back to page 0. If page 0 is also short of 40, there is no page at all.
TEST(InvitePages, FiftyAPageAndBackToTheFirstWhenFewerThanFortyAreLeft) {
    const struct {
        int count, offset;
        // First index and the index after the last one, or empty when there are too few friends to
        // invite. The pair (50, 95) therefore means 45 friends.
        std::optional<std::pair<int, int>> page;
    } cases[] = {
        {95, 0, std::make_pair(0, 50)},  {95, 1, std::make_pair(50, 95)},
        {85, 1, std::make_pair(0, 50)},  {90, 1, std::make_pair(50, 90)},
        {30, 0, std::nullopt},           {45, 0, std::make_pair(0, 45)},
        {45, 1, std::make_pair(0, 45)},  // back to the first page, which holds only 45
        {35, 1, std::nullopt},
        {95, 2147483647, std::make_pair(0, 50)},  // a damaged page number
    };
    for (const auto& c : cases)
        EXPECT_EQ(FacebookController::PageRange(c.count, c.offset), c.page) << c.count << "/" << c.offset;
}

TEST_F(SocialTest, FortyTickedFriendsAreInvitedAndThePageAdvances) {
    LogInWith(95);
    ASSERT_TRUE(facebook->invitableFriends);
    InviteFriendsDialog* dialog = OpenInvite();
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->rows.size(), 50u);
    // The log-in and the queries may have counted as requests already, so the checks below compare
    // with this number and not with zero.
    const int before = network->requestCount();

    Tick(*dialog, 0, 39);
    dialog->Invite();
    engine.Run(2);
    EXPECT_EQ(Toast::instance->message(), Language::Get("INVITE_MORE"));
    // Guards the check above: if a lookup gave back the key for a missing text, both sides there
    // would be equal and the toast would pass while showing a raw key.
    EXPECT_NE(Language::Get("INVITE_MORE"), "INVITE_MORE") << "the string table has it";
    EXPECT_TRUE(dialog->isShowing) << "39 is refused and the dialog stays";
    EXPECT_EQ(network->requestCount(), before);

    // Index 39 is the fortieth row. The 39 ticks from before are still set because the refused
    // dialog stayed open, so this one tick reaches the minimum.
    Tick(*dialog, 39, 1);
    dialog->Invite();
    engine.Run(60);
    const std::string& to = facebook->DirectRequestTo;
    // Thirty-nine commas separate forty ids, with none trailing. Together with the first two ids
    // and the last one below, this shows that the ticked rows were sent in list order.
    EXPECT_EQ(std::count(to.begin(), to.end(), ','), 39);
    EXPECT_EQ(to.substr(0, 18), "friend-1,friend-2,");
    EXPECT_EQ(to.substr(to.size() - 9), "friend-40");
    EXPECT_EQ(network->requestCount(), before + 1);
    EXPECT_EQ(FaceController::GetInvitableOffset(), 1);
    ASSERT_TRUE(facebook->invitableFriends);
    // After the invitation the offset is 1, and 95 friends leave 45 for that page, enough for the
    // minimum of 40. The list holds just the current page, so its first entry is friend 51.
    EXPECT_EQ(facebook->invitableFriends->size(), 45u);
    EXPECT_EQ(facebook->invitableFriends->front().id, "friend-51");
    EXPECT_EQ(facebook->DirectRequestTitle, Language::Get("REQUEST_TITLE"));
}

TEST_F(SocialTest, TheShareRewardIsPaidOnce) {
    LogInWith(3);
    // The namespace is needed: inside a fixture's test body a plain `Test` names the gtest base
    // class, which is found first.
    auto* share = Node::Create("Share")->AddComponent<orbrail::Test>();
    engine.Run(1);
    const int balance = CurrencyController::GetBalance();
    share->Share();
    network->Cancel();
    engine.Run(30);
    EXPECT_EQ(Toast::instance->message(), "Cancelled");
    EXPECT_EQ(CurrencyController::GetBalance(), balance);
    for (int i = 0; i < 2; ++i) {
        share->Share();
        // Shows that the second round really opens a share panel too. The reward is held back by
        // the stored mark, not by refusing to share again.
        ASSERT_EQ(network->panel(), SampleSocialNetwork::Panel::Share);
        network->Confirm();
        engine.Run(30);
    }
    EXPECT_EQ(CurrencyController::GetBalance(), balance + orbrail::Test::SHARE_REWARD) << "the second pays nothing";
    // Read from the store itself and not through the preferences, so a mark held only in memory by
    // the preferences would not be enough.
    EXPECT_EQ(store->GetInt(PrefCatalogue::FB_SHARE), 1);
}

TEST_F(SocialTest, ARefusedShareRewardKeepsNoMarkAndTheNextSharePays) {
    LogInWith(3);
    auto* share = Node::Create("Share")->AddComponent<orbrail::Test>();
    engine.Run(1);
    const int balance = CurrencyController::GetBalance();
    // Armed after the log-in and directly before the share, since any save in between would use up
    // the single failure.
    store->FailNextSave("disk full");
    share->Share();
    network->Confirm();
    engine.Run(30);
    EXPECT_EQ(CurrencyController::GetBalance(), balance);
    // The mark and the payment stand or fall together. A mark left behind after the failed save
    // would block the reward for good, as the next share would count as already paid.
    EXPECT_FALSE(store->HasKey(PrefCatalogue::FB_SHARE));
    EXPECT_EQ(Toast::instance->message(), "The 3 rubies could not be saved");
    // The failure was for one save, so this one must succeed before the second share can be
    // judged.
    ASSERT_TRUE(CPlayerPrefs::Current().Save());
    share->Share();
    network->Confirm();
    engine.Run(30);
    EXPECT_EQ(CurrencyController::GetBalance(), balance + orbrail::Test::SHARE_REWARD);
    EXPECT_EQ(std::get<int>(store->Committed().at(PrefCatalogue::FB_SHARE)), 1);
}

TEST_F(SocialTest, TheSharePanelKeepsAStoreAddressOnThePanel) {
    LogInWith(3);
    Node* holder = Node::Create("Social");
    // The holder is off while the view is added and given its network, and is switched on
    // afterwards, so the view does not start without one.
    holder->SetActive(false);
    holder->AddComponent<SampleSocialView>()->network = network;
    holder->SetActive(true);
    network->ShareLink("https://play.google.com/store/apps/details?id=org.orbrail.Orbrail",
                       "Orbrail, a marble shooter", "", "", [](const SocialResult&) {});
    engine.Run(1);
    // Counts the texts that were measured; without the check at the end, the loop would also pass
    // on a panel that shows nothing.
    int shown = 0;
    for (const TextRenderer* t : holder->GetComponentsInChildren<TextRenderer>()) {
        if (t->text.empty()) continue;
        ++shown;
        EXPECT_LE(t->PreferredWidth(), 8.0f - 0.3f) << '"' << t->text << "\" on the 8-wide panel";
        // A lower bound on the size, so that a long address cannot be made to fit by shrinking it
        // until nobody can read it.
        EXPECT_GE(t->fontSize, 0.2f) << t->text;
    }
    EXPECT_GE(shown, 4) << "label, title, words and the address";
}

// The list's rows count as shown only inside its view, from the frame the dialog opens in
// (a row reported outside it could be tapped off the screen), and a share panel over the
// dialog leaves none of the dialog pressable, however far down its rows reach.
TEST_F(SocialTest, TheInviteListShowsOnlyRowsInItsViewAndTheSharePanelCoversIt) {
    LogInWith(60);
    const auto listed = [] {
        std::vector<std::string> out;
        for (const Button* b : VisibleButtons())
            out.push_back(b->controlName);
        return out;
    };
    // Returns the names of the pressable invite rows and checks on the way that each lies wholly
    // inside the view, with 0.001 of tolerance for rounding. It uses EXPECT because gtest's ASSERT
    // macros need a function that returns nothing.
    const auto rowsInView = [](const InviteFriendsDialog& d) {
        const ScrollArea& view = *d.scroll;
        const float top = view.node()->position().y + view.size.y * 0.5f;
        const float bottom = view.node()->position().y - view.size.y * 0.5f;
        std::vector<std::string> out;
        for (const Button* b : VisibleButtons()) {
            if (!b->controlName.starts_with("invite.row.")) continue;
            const ControlRect r = RectOf(*b);
            EXPECT_LE(r.centre.y + r.size.y * 0.5f, top + 1e-3f) << b->controlName;
            EXPECT_GE(r.centre.y - r.size.y * 0.5f, bottom - 1e-3f) << b->controlName;
            out.push_back(b->controlName);
        }
        return out;
    };
    // Not through OpenInvite, whose two frames would hide a row that is wrongly shown at the
    // moment of opening.
    facebook->CustomInviteFriends();  // as a tap does, in the middle of a frame
    auto* dialog = dynamic_cast<InviteFriendsDialog*>(DialogController::instance->current.get());
    ASSERT_NE(dialog, nullptr);
    ASSERT_GT(dialog->rows.size(), 40u);
    const std::vector<std::string> first = rowsInView(*dialog);
    EXPECT_FALSE(first.empty());
    for (const SpriteRenderer* r :
         dialog->rows.back()->node()->GetComponentsInChildren<SpriteRenderer>())
        EXPECT_FALSE(r->visible) << "nor drawn";
    EXPECT_LE(first.size(), std::size_t(InviteFriendsDialog::VIEW_ROWS)) << "in its first frame";
    Button* last = dialog->rows.back()->toggle.get();
    ASSERT_NE(last, nullptr);
    // The point is the last row's own centre, so it would be found there if rows outside the view
    // still took presses.
    EXPECT_NE(TopControlAt({RectOf(*last).centre, 0.0f}), last)
        << "a row off the view takes no press";
    engine.Run(30);
    EXPECT_EQ(rowsInView(*dialog), first) << "after its show clip";

    // A share while the list shows: only the panel's buttons are left pressable, on the
    // frame it opens and after.
    network->ShareLink("https://orbrail.example", "Orbrail", "", "", [](const SocialResult&) {});
    engine.Run(1);
    ASSERT_EQ(network->panel(), SampleSocialNetwork::Panel::Share);
    // Compared as a complete list, so a single button of the dialog left pressable fails the
    // check.
    EXPECT_EQ(listed(), (std::vector<std::string>{"social.post", "social.cancel"}));
    EXPECT_NE(TopControlAt({RectOf(*last).centre, 0.0f}), last);
    network->Cancel();
    engine.Run(1);
    // The dialog has to be gone before the opposite order is tried below, with the panel first and
    // the list second.
    dialog->CloseDialog();
    engine.Run(60);

    // The list opened under a share panel already showing (as the soak found it).
    network->ShareLink("https://orbrail.example", "Orbrail", "", "", [](const SocialResult&) {});
    engine.Run(1);
    facebook->CustomInviteFriends();
    // Checked before any frame has run and again after one, so the cover must not depend on a
    // later update.
    EXPECT_EQ(listed(), (std::vector<std::string>{"social.post", "social.cancel"}));
    engine.Run(1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"social.post", "social.cancel"}));
}

TEST(FacePicture, TheGraphPathOfAProfilePicture) {
    EXPECT_EQ(CUtils::GetFacePictureURL("me", 100, 100), "/me/picture?g&width=100&height=100&redirect=false");
    // An empty width is left out of the query rather than sent as zero, and the type comes after
    // the sizes.
    EXPECT_EQ(CUtils::GetFacePictureURL("f-1", {}, 50, std::string("square")),
              "/f-1/picture?g&height=50&type=square&redirect=false");
    // An id becomes one segment of the path, so an empty one, or one with a separator that would
    // change the path or query, gives no address at all.
    for (const char* id : {"", "../me", "a/b", "a?b", "a,b"})
        EXPECT_EQ(CUtils::GetFacePictureURL(id, 100, 100), "") << id;
}

}  // namespace
}  // namespace orbrail

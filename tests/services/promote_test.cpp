/*
 * Drives the promotion and config controllers, and the quit and rate dialogs, against a local web
 * server and a folder of pretend installed apps. Documents and pictures served by the fixture are
 * fetched at Start; a test then marks apps as clicked or installed, runs a check, and reads the
 * balance, flags, toasts or analytics events that result. PromoteQuitTest builds on the same
 * fixture and adds the dialog layer. UseServer must come before Start, as without a configured
 * service nothing is requested, and a changed document on the server counts from the next Start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "progress/c_utils_clock.h"
#include "progress/corvane_utils.h"
#include "progress/currency_controller.h"
#include "services/app_util.h"
#include "services/c_utils_web.h"
#include "services/config_controller.h"
#include "services/document_reader.h"
#include "services/promote_controller.h"
#include "services/promote_quit_dialog.h"
#include "services/rate_dialog.h"
#include "support/services_test.h"
#include "ui/dialog_controller.h"
#include "ui/toast.h"

namespace orbrail {
namespace {

// Installed apps are desktop entries in a folder of the test's own.
class DesktopApps {
  public:
    // Points both XDG variables at the test's home, so a look-up that follows them finds this
    // folder instead of the machine's own applications.
    explicit DesktopApps(const std::filesystem::path& home) : folder_(home / "applications") {
        std::filesystem::create_directories(folder_);
        const char* old = std::getenv("XDG_DATA_HOME");
        if (old != nullptr) saved_ = old;
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        ::setenv("XDG_DATA_DIRS", home.c_str(), 1);
    }
    ~DesktopApps() {
        if (saved_) {
            ::setenv("XDG_DATA_HOME", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        ::unsetenv("XDG_DATA_DIRS");
    }
    // The temporary stream is closed at the end of the statement, so the entry is on disk before
    // the next check looks for it.
    void Install(const std::string& id) { std::ofstream(folder_ / (id + ".desktop")) << "[Desktop Entry]\n"; }
    void Remove(const std::string& id) { std::filesystem::remove(folder_ / (id + ".desktop")); }

  private:
    std::filesystem::path folder_;
    // Empty when XDG_DATA_HOME was unset, which the destructor must tell from a variable set to an
    // empty text: the first is unset again, the second is set back.
    std::optional<std::string> saved_;
};

// Two quit dialog promotions (type 0) with a pop-up one (type 1) between them. Reward type 2 pays
// rubies, here 50, and reward type 1 removes adverts. Later tests find "Try Gems!" and the 50
// rubies text in this document and replace 9 and 29 characters, so a change of either text must be
// made there too.
std::string PromoteDocument(const LocalWebServer& server) {
    return R"({"promotes":[
      {"type":0,"package":"org.example.Gems","featureUrl":")" + server.Url("/pics/gems.png") +
           R"(","featureWidth":8,"featureHeight":6,"message":"Try Gems!","rewardType":2,
       "rewardValue":50,"rewardMessage":"50 rubies for installing Gems"},
      {"type":1,"package":"org.example.Popup","featureUrl":")" + server.Url("/pics/popup.png") +
           R"(","featureWidth":8,"featureHeight":6,"message":"","rewardType":0},
      {"type":0,"package":"org.example.NoAds","featureUrl":")" + server.Url("/pics/noads.png") +
           R"(","featureWidth":8,"featureHeight":6,"message":"","rewardType":1,
       "rewardMessage":"No more adverts"}]})";
}

class PromoteTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        apps = std::make_unique<DesktopApps>(dataDir / "xdg");
        analytics = std::make_shared<MemoryAnalytics>();
        Analytics::Set(analytics);
        const std::string png = PngBytes(8, 6);
        for (const char* path : {"/pics/gems.png", "/pics/popup.png", "/pics/noads.png"})
            server.Serve(path, png, "image/png");
        server.Serve("/config.txt", R"({"adPeriod":45,"rewardedVideoAmount":7,"extra":true})");
        server.Serve("/promote.txt", PromoteDocument(server));
    }
    // The environment is restored and the recorder unhooked before the base fixture goes down.
    // Without the reset, apps would hold on to the XDG variables until the fixture is destroyed.
    void TearDown() override {
        apps.reset();
        Analytics::Set(nullptr);
        ServicesTest::TearDown();
    }

    // A fresh start: the controllers are made, and frames run until both documents and the
    // pictures have come in.
    void Start() {
        CreateServiceControllers();
        ASSERT_TRUE(Settle());
    }
    int Rubies() { return CurrencyController::GetBalance(); }

    LocalWebServer server;
    std::unique_ptr<DesktopApps> apps;
    std::shared_ptr<MemoryAnalytics> analytics;
};

TEST_F(PromoteTest, AFreshStartFetchesBothDocumentsAndCachesThePictures) {
    UseServer(server);
    Start();
    EXPECT_EQ(ConfigController::Config().adPeriod, 45);
    EXPECT_EQ(ConfigController::Config().rewardedVideoAmount, 7);
    EXPECT_EQ(ConfigController::Config().rewardedVideoPeriod, 0);  // missing: zero
    ASSERT_TRUE(PromoteController::instance->promotes);
    EXPECT_EQ(PromoteController::instance->promotes->size(), 3u);
    EXPECT_EQ(DataFiles(), (std::vector<std::string>{"pictures/gems.png", "pictures/noads.png",
                                                      "pictures/popup.png"}));
    // The quit dialog's promotion is never the pop-up one nor an installed app's.
    apps->Install("org.example.NoAds");
    // With NoAds installed and Popup of the wrong type, Gems is the one candidate left. Twenty
    // calls are made so that a choice which varies from call to call would show up.
    for (int i = 0; i < 20; ++i) {
        const auto promote = PromoteController::instance->GetPromote(Promote::PromoteType::QuitDialog);
        ASSERT_TRUE(promote);
        EXPECT_EQ(promote->package, "org.example.Gems");
    }
}

TEST_F(PromoteTest, WithTheServerGoneTheCachedCopiesAreUsed) {
    UseServer(server);
    Start();
    // The server stops before Restart, so the second Start can get its documents from nowhere but
    // the stored copies.
    server.Stop();
    Restart();
    Debug::Capture log;
    Start();
    EXPECT_EQ(ConfigController::Config().adPeriod, 45);
    ASSERT_TRUE(PromoteController::instance->promotes);
    EXPECT_EQ(PromoteController::instance->promotes->size(), 3u);
    EXPECT_TRUE(PromoteController::instance->GetPromote(Promote::PromoteType::QuitDialog));
    EXPECT_FALSE(log.Lines().empty());  // the failed requests
}

TEST_F(PromoteTest, WithNoServiceConfiguredNothingIsRequested) {
    Start();
    // The server is up but UseServer was not called, so a count above zero would mean a request to
    // an address nobody configured.
    EXPECT_EQ(server.requests, 0);
    EXPECT_EQ(ConfigController::Config().adPeriod, GameConfig::Defaults().adPeriod);
    EXPECT_FALSE(PromoteController::instance->promotes);
    EXPECT_EQ(DataFiles(), std::vector<std::string>{});
}

TEST_F(PromoteTest, ADocumentThatDoesNotParseLeavesTheGoodCopy) {
    UseServer(server);
    Start();
    // Two kinds of fault: the config is cut off and is not JSON at all, while the promotion list
    // is sound JSON whose package is a number. Both must lose to the copies kept from the first
    // start.
    server.Serve("/config.txt", "{\"adPeriod\": 1,");
    server.Serve("/promote.txt", R"({"promotes":[{"package":7}]})");
    Restart();
    Debug::Capture log;
    Start();
    EXPECT_EQ(ConfigController::Config().adPeriod, 45);
    EXPECT_EQ(PromoteController::instance->promotes->size(), 3u);
    bool named = false;
    for (const std::string& line : log.Lines())
        named = named || line.find("promotes[0].package") != std::string::npos;
    EXPECT_TRUE(named);
    // A damaged cached copy is not used either, and nothing crashes.
    ConnectServer::StoreCachedDocument(ConfigController::instance->KeyPref(), "not json");
    // The value 3 is in neither the served config nor the damaged copy, so still finding it
    // afterwards shows that GetConfig applied nothing.
    ConfigController::instance->config.adPeriod = 3;
    ConfigController::instance->GetConfig();
    EXPECT_EQ(ConfigController::Config().adPeriod, 3);
}

TEST_F(PromoteTest, AnInstalledClickedAppIsRewardedOnce) {
    UseServer(server);
    Start();
    PromoteController& controller = *PromoteController::instance;
    const int before = Rubies();
    controller.OnInstallClick("org.example.Gems");
    controller.OnApplicationPause(false);
    EXPECT_EQ(Rubies(), before);  // clicked, not yet installed
    apps->Install("org.example.Gems");
    controller.OnApplicationPause(true);
    EXPECT_EQ(Rubies(), before);  // pausing checks nothing
    controller.OnApplicationPause(false);
    EXPECT_EQ(Rubies(), before + 50);
    ASSERT_TRUE(Toast::instance);
    std::vector<std::string> toasts;
    // The toast may be on screen or still waiting behind another, so the queue and the shown
    // message are both searched.
    for (const auto& queued : Toast::instance->queue)
        toasts.push_back(queued.msg);
    toasts.push_back(Toast::instance->message());
    EXPECT_THAT(toasts, ::testing::Contains("50 rubies for installing Gems"));
    EXPECT_TRUE(PromoteController::IsRewarded("org.example.Gems"));
    controller.UpdatePromotion();
    EXPECT_EQ(Rubies(), before + 50);
    EXPECT_EQ(analytics->events.back(),
              (Analytics::Event{"Promotion", "Install app", "org.example.Gems", 0}));
}

// A document cannot farm rubies: a package is paid once however often it is listed, and a
// value outside 1..1000 pays nothing, with a log line naming the member.
TEST_F(PromoteTest, APackageIsPaidOnceAndOnlyAValueInRange) {
    UseServer(server);
    Start();
    PromoteController& controller = *PromoteController::instance;
    std::string list;
    // Each entry ends in a comma, and the last comma is taken off before the list is wrapped,
    // since JSON allows none there.
    const auto entry = [](const std::string& package, int value) {
        return R"({"type":0,"package":")" + package +
               R"(","featureUrl":"","rewardType":2,"rewardValue":)" + std::to_string(value) +
               R"(,"rewardMessage":"paid"},)";
    };
    // The copies take indexes 0 to 99, so the first of the cases below, Neg, is promotes[100]; the
    // log check relies on that number.
    for (int i = 0; i < 100; ++i)
        list += entry("org.example.Dup", 50);
    // The values sit on both sides of the range: 0 and 1001 just miss it, 1 and 1000 just fall
    // inside.
    const struct {
        const char* package;
        int value;
        bool paid;
    } cases[] = {{"org.example.Neg", -999990, false},
                 {"org.example.Zero", 0, false},
                 {"org.example.Big", 1001, false},
                 {"org.example.One", 1, true},
                 {"org.example.Max", 1000, true}};
    for (const auto& c : cases)
        list += entry(c.package, c.value);
    list.pop_back();
    // The list goes straight to the controller, past the server. The log is captured after this
    // call, so the refused value must be named by UpdatePromotion and not while the list is
    // applied.
    controller.ApplyPromotion(R"({"promotes":[)" + list + "]}");
    apps->Install("org.example.Dup");
    controller.OnInstallClick("org.example.Dup");
    for (const auto& c : cases) {
        apps->Install(c.package);
        controller.OnInstallClick(c.package);
    }
    const int before = Rubies();
    Debug::Capture log;
    controller.UpdatePromotion();
    // Dup pays 50 once despite its 100 entries, One pays 1 and Max pays 1000: 1051 in total. The
    // other three add nothing.
    EXPECT_EQ(Rubies(), before + 50 + 1 + 1000);
    EXPECT_TRUE(PromoteController::IsRewarded("org.example.Dup"));
    for (const auto& c : cases)
        EXPECT_EQ(PromoteController::IsRewarded(c.package), c.paid) << c.package;
    bool named = false;
    for (const std::string& line : log.Lines())
        named = named || (line.find("promotes[100].rewardValue") != std::string::npos &&
                          line.find("-999990") != std::string::npos &&
                          line.find("/promote.txt") != std::string::npos);
    EXPECT_TRUE(named);

    // A refused commit pays nothing and leaves the package to be paid at the next check.
    apps->Install("org.example.Gems");
    controller.ApplyPromotion(PromoteDocument(server));
    controller.OnInstallClick("org.example.Gems");
    // One save fails, so the first check leaves the balance at before + 1051 and Gems unrewarded.
    // The second check can save and adds the 50, giving before + 1101.
    store->FailNextSave("disk full");
    controller.UpdatePromotion();
    EXPECT_EQ(Rubies(), before + 1051);
    EXPECT_FALSE(PromoteController::IsRewarded("org.example.Gems"));
    controller.UpdatePromotion();
    EXPECT_EQ(Rubies(), before + 1101);
}

TEST_F(PromoteTest, TheRemoveAdsRewardFollowsItsApp) {
    UseServer(server);
    Start();
    PromoteController& controller = *PromoteController::instance;
    // The flag is set by hand with no matching app installed, so a check that merely left it alone
    // would be caught.
    CUtils::SetRemoveAds(true);
    controller.UpdatePromotion();
    EXPECT_FALSE(CUtils::IsAdsRemoved());  // no RemoveAds app installed
    controller.OnInstallClick("org.example.NoAds");
    apps->Install("org.example.NoAds");
    controller.UpdatePromotion();
    EXPECT_TRUE(CUtils::IsAdsRemoved());
    apps->Remove("org.example.NoAds");
    controller.UpdatePromotion();
    EXPECT_FALSE(CUtils::IsAdsRemoved());
    EXPECT_FALSE(PromoteController::IsRewarded("org.example.NoAds"));  // can be earned again
}

TEST_F(PromoteTest, WithNoListNothingChanges) {
    Start();
    // The same call on a list whose NoAds app is not installed clears this flag. With no list at
    // all it must stay set, so the lack of a document does not bring adverts back.
    CUtils::SetRemoveAds(true);
    PromoteController::instance->UpdatePromotion();
    EXPECT_TRUE(CUtils::IsAdsRemoved());
    EXPECT_FALSE(PromoteController::instance->GetPromote(Promote::PromoteType::QuitDialog));
}

TEST(PromoteParseTest, DocumentsAndTheirFaults) {
    // ok tells whether the text was accepted, hasList whether a list came out of it. They differ
    // for an object with no promotes member, which is accepted but gives no list.
    struct Case {
        std::string text;
        bool ok;
        bool hasList;
        const char* error;
    };
    // The two out-of-range numbers are 2^64 - 1 and one below the smallest 32-bit int. The outer
    // object counts as a level, so 63 nested arrays make 64 and pass, while 64 make 65 and are
    // refused. A fault in a field is reported with its full path, such as
    // promotes[0].featureWidth.
    const Case cases[] = {
        {R"({"promotes":[]})", true, true, ""},
        {R"({"other":1})", true, false, ""},
        {R"({"promotes":[{"package":"a","unknown":[1]}]})", true, true, ""},
        {R"({"promotes":{}})", false, false, "field \"promotes\": not an array"},
        {R"({"promotes":[{"featureWidth":"wide"}]})", false, false,
         "field \"promotes[0].featureWidth\": not an integer"},
        {R"({"promotes":[1]})", false, false, "field \"promotes[0]\": not an object"},
        {R"({"promotes":[{"rewardValue":18446744073709551615}]})", false, false,
         "field \"promotes[0].rewardValue\": out of range"},
        {R"({"promotes":[{"rewardValue":-2147483649}]})", false, false,
         "field \"promotes[0].rewardValue\": out of range"},
        {R"([1,2])", false, false, "not a JSON object"},
        {(R"({"promotes":[], "x":)" + std::string(63, '[') + std::string(63, ']') + "}"), true,
         true, ""},
        {(R"({"promotes":[], "x":)" + std::string(64, '[') + std::string(64, ']') + "}"), false,
         false, "nested deeper than 64 levels"},
        // Refused before it is parsed: the parser never sees the 120,000 levels.
        {std::string(120000, '[') + "x", false, false, "nested deeper than 64 levels"},
        {"", false, false, "not valid JSON"},
    };
    for (const Case& c : cases) {
        std::optional<std::vector<Promote>> list;
        std::string error;
        EXPECT_EQ(Promotes::Parse(c.text, list, error), c.ok) << c.text;
        EXPECT_EQ(list.has_value(), c.hasList) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    std::string error;
    const auto config = GameConfig::Parse(R"({"adUnitIds":{"iosBanner":"b"},"adPeriod":9})", error);
    ASSERT_TRUE(config) << error;
    EXPECT_EQ(config->adUnitIds.iosBanner, "b");
    EXPECT_EQ(config->rewardedVideoAmount, 0);
    EXPECT_FALSE(GameConfig::Parse(R"({"adUnitIds":{"iosBanner":3}})", error));
    EXPECT_EQ(error, "field \"adUnitIds.iosBanner\": not a text");
}

}  // namespace
}  // namespace orbrail

namespace orbrail {
namespace {

class PromoteQuitTest : public PromoteTest {
  protected:
    // Promotions and pictures in, the dialog layer up, and the quit dialog asked for.
    Dialog* AskToQuit() {
        SetUpOnlineServices(dataDir);
        UseServer(server);
        Start();
        // The controller must exist and the templates be registered before ShowDialog, which is
        // called through the controller's instance.
        Node::Create("DialogController")->AddComponent<DialogController>();
        RegisterServiceDialogTemplates();
        DialogController::instance->ShowDialog(DialogType::QuitGame, DialogShow::REPLACE_CURRENT);
        engine->Run(3);
        // The cached picture is decoded off the frame and arrives a few frames later.
        EXPECT_TRUE(Settle());
        return DialogController::instance->current.get();
    }
};

TEST_F(PromoteQuitTest, AnEligiblePromotionTakesTheQuitDialog) {
    // The cast gives null for another kind of dialog, such as the plain one, so it doubles as the
    // test that a promotion was chosen. Either type 0 entry may come, hence the two branches
    // below.
    auto* dialog = dynamic_cast<PromoteQuitDialog*>(AskToQuit());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->promote);
    // NoAds has an empty message; Gems has one. Either way the picture is delivered.
    EXPECT_EQ(dialog->featureSprite.width, 8);
    EXPECT_FLOAT_EQ(dialog->feature->size.x, 0.08f);
    const std::string package = dialog->promote->package;
    Node* box = dialog->promoteMessage->node()->parent();
    if (dialog->promote->message.empty()) {
        EXPECT_FALSE(box->activeSelf());
        // -0.85 is the height of the hidden box; Install goes 0.1 above it, to -0.75.
        EXPECT_FLOAT_EQ(dialog->installBtn->localPosition().y, -0.85f + 0.1f);
    } else {
        EXPECT_TRUE(box->activeSelf());
        EXPECT_EQ(dialog->promoteMessage->text, "Try Gems!");
        EXPECT_FLOAT_EQ(box->GetComponent<SpriteRenderer>()->size.x,
                        dialog->promoteMessage->PreferredWidth() + PromoteQuitDialog::MESSAGE_PADDING);
    }
    dialog->OnInstallClick();
    EXPECT_EQ(opener->TakeOpened(),
              std::vector<std::string>{ServiceSettings::Current().storeDetailsUrlPrefix + package});
    EXPECT_TRUE(CPlayerPrefs::Current().GetBool(package + "_clicked_install", false));
    const auto& events = analytics->events;
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2],
              (Analytics::Event{"Promotion", "Show promote quit dialog", package, 0}));
    EXPECT_EQ(events.back(), (Analytics::Event{"Promotion", "Click install app", package, 0}));
}

TEST_F(PromoteQuitTest, AnEmptyMessageHidesItsBoxAndLiftsTheInstallButton) {
    apps->Install("org.example.Gems");  // only the NoAds promotion, with no message, is left
    auto* dialog = dynamic_cast<PromoteQuitDialog*>(AskToQuit());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->promote->package, "org.example.NoAds");
    Node* box = dialog->promoteMessage->node()->parent();
    EXPECT_FALSE(box->activeSelf());
    // The button takes the message's place, 0.1 higher.
    EXPECT_FLOAT_EQ(dialog->installBtn->localPosition().y, box->localPosition().y + 0.1f);

    // Below it, the dialog is laid out as with a message (the template as built): Quit and
    // Stay as far under Install, the panel's lower edge as far under them, its top in place.
    struct Layout {
        float install, yes, no, panelTop, panelBottom;
    };
    const auto layout = [](Node* root) {
        const auto y = [root](const char* name) { return root->FindChild(name)->localPosition().y; };
        Node* panel = root->FindChild("panel");
        const float half = panel->GetComponent<SpriteRenderer>()->size.y / 2.0f;
        EXPECT_FLOAT_EQ(panel->GetComponent<Control>()->size.y, 2.0f * half) << "presses follow the picture";
        return Layout{y("promote.install"), y("promote.yes"), y("promote.no"),
                      panel->localPosition().y + half, panel->localPosition().y - half};
    };
    const Layout lifted = layout(dialog->node());
    // A new copy of the template gives the reference heights, so the checks compare distances and
    // hold whatever numbers the template uses. Since Install rises and its distances to the parts
    // below stay the same, the lower edge rises by the same amount; with the top fixed, the panel
    // gets shorter.
    const Layout full = layout(engine->Instantiate("dialog/PromoteQuit"));
    EXPECT_GT(lifted.install, full.install) << "Install rose";
    EXPECT_NEAR(lifted.install - lifted.yes, full.install - full.yes, 1e-4f);
    EXPECT_NEAR(lifted.install - lifted.no, full.install - full.no, 1e-4f);
    EXPECT_NEAR(lifted.yes - lifted.panelBottom, full.yes - full.panelBottom, 1e-4f);
    EXPECT_NEAR(lifted.panelTop, full.panelTop, 1e-4f);
}

TEST_F(PromoteQuitTest, ALongMessageOfTheDocumentIsShrunkToStayInsideThePanel) {
    std::string document = PromoteDocument(server);
    const std::string longMessage =
        "Try Gems, the jewel puzzle with a hundred levels to play!";
    document.replace(document.find("Try Gems!"), 9, longMessage);
    server.Serve("/promote.txt", document);
    apps->Install("org.example.NoAds");  // only Gems, with its message, is left
    auto* dialog = dynamic_cast<PromoteQuitDialog*>(AskToQuit());
    ASSERT_NE(dialog, nullptr);
    // The message is kept whole here; it is the font that gives way, between the 8 unit limit on
    // the box and the 0.2 limit on the letters.
    ASSERT_EQ(dialog->promoteMessage->text, longMessage);
    const float box = dialog->promoteMessage->node()->parent()->GetComponent<SpriteRenderer>()->size.x;
    EXPECT_LE(box, 8.0f) << "the dialog's panel is 8 wide";
    EXPECT_GE(dialog->promoteMessage->fontSize, 0.2f) << "still readable";
    // White words need a dark box (a white one hid them).
    const glm::vec4 back = dialog->promoteMessage->node()->parent()->GetComponent<SpriteRenderer>()->color;
    const glm::vec4 words = dialog->promoteMessage->color;
    // A weighted brightness from 0 for black to 1 for white, since the weights add up to 1. The
    // two colours must lie more than half that scale apart, whichever is the lighter.
    const auto light = [](glm::vec4 c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; };
    EXPECT_GT(std::abs(light(words) - light(back)), 0.5f);
}

TEST_F(PromoteQuitTest, ADocumentsTextsAreShortenedBeforeTheyAreShown) {
    // A message and a reward text of 120 KB, under the document's size cap.
    std::string words;
    while (words.size() < 120 * 1024) words += "Gems rubies marbles ";
    std::string document = PromoteDocument(server);
    // The words contain neither of the two searched texts, so the second find still lands on the
    // reward message after the first replacement has grown the document by 120 KB.
    document.replace(document.find("Try Gems!"), 9, words);
    document.replace(document.find("50 rubies for installing Gems"), 29, words);
    server.Serve("/promote.txt", document);
    apps->Install("org.example.NoAds");  // only Gems, with its message, is left
    auto* dialog = dynamic_cast<PromoteQuitDialog*>(AskToQuit());
    ASSERT_NE(dialog, nullptr);
    const std::string ellipsis = "\u2026";
    // The shown text must end in a whole word followed directly by the ellipsis, and must begin
    // like the original, so neither a cut inside a word nor other text passes. Sizes count bytes,
    // and the ellipsis takes 3 of them in UTF-8.
    const auto shortened = [&](const std::string& shown) {
        return shown.size() <= MAX_SHOWN_CHARACTERS + ellipsis.size() &&
               shown.ends_with("marbles" + ellipsis) && words.starts_with(shown.substr(0, 100));
    };
    EXPECT_TRUE(shortened(dialog->promoteMessage->text)) << dialog->promoteMessage->text;
    dialog->OnInstallClick();
    apps->Install("org.example.Gems");
    PromoteController::instance->UpdatePromotion();
    ASSERT_TRUE(Toast::instance);
    std::vector<std::string> toasts{Toast::instance->message()};
    for (const auto& queued : Toast::instance->queue)
        toasts.push_back(queued.msg);
    EXPECT_THAT(toasts, ::testing::Contains(::testing::Truly(shortened)));
}

TEST_F(PromoteQuitTest, WithNothingEligibleThePlainQuitDialogShows) {
    apps->Install("org.example.Gems");
    apps->Install("org.example.NoAds");
    // Both type 0 promotions are out because their apps are installed, and the third is for the
    // pop-up, so the choice falls back to the plain dialog.
    Dialog* dialog = AskToQuit();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dynamic_cast<PromoteQuitDialog*>(dialog), nullptr);
    EXPECT_NE(dynamic_cast<QuitGameDialog*>(dialog), nullptr);
}

TEST_F(PromoteQuitTest, TheRateDialogsAnswers) {
    ServiceSettings::Current().serviceRootUrl = "https://svc.example";
    Node::Create("DialogController")->AddComponent<DialogController>();
    RegisterServiceDialogTemplates();
    const auto ask = [&] {
        DialogController::instance->ShowDialog(DialogType::Rate, DialogShow::REPLACE_CURRENT);
        engine->Run(3);
        auto* rate = dynamic_cast<RateDialog*>(DialogController::instance->current.get());
        EXPECT_NE(rate, nullptr);
        return rate;
    };
    ask()->OnNoClick();
    EXPECT_EQ(Corvane::Utils::GetAskRateTime(), CUtils::GetCurrentTime());
    EXPECT_FALSE(CUtils::IsGameRated());
    EXPECT_TRUE(opener->TakeOpened().empty());
    engine->Run(60);
    ask()->GoToFeedback();
    // The vectors are compared in order, so the store page must be opened before the feedback
    // address.
    EXPECT_EQ(opener->TakeOpened(),
              (std::vector<std::string>{ServiceSettings::Current().GameStorePage(),
                                        AppUtil::GetFeedbackAddress(-1)}));
    EXPECT_TRUE(CUtils::IsGameRated());
    engine->Run(60);
    // GoToFeedback has already marked the game as rated. The key is deleted so that the last check
    // depends on OnYesClick marking it again.
    store->DeleteKey("rate_game");
    ask()->OnYesClick();
    EXPECT_EQ(opener->TakeOpened(),
              std::vector<std::string>{ServiceSettings::Current().GameStorePage()});
    EXPECT_TRUE(CUtils::IsGameRated());
}

}  // namespace
}  // namespace orbrail

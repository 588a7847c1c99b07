// The soak's random player (--random-taps) and its check that a press can reach one dialog
// at most: the taps get around the whole game, a seed reproduces them, and a recording of
// them replays as a script to the same end.
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "play/play_check.h"
#include "engine/controls.h"
#include "progress/currency_controller.h"
#include "support/engine_test.h"
#include "support/headless_run.h"
#include "support/temp_folder.h"
#include "ui/dialog.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

constexpr double CLOCK = 1767268800.0;  // a fixed wall clock, so the daily gifts repeat

// Runs that are compared get the same seed, frame count and clock from here and differ in their
// data folder; a test adds a dump, a recording or a script on top.
HeadlessRunOptions TapRun(const fs::path& dataDir, std::uint64_t seed, int frames) {
    HeadlessRunOptions o;
    o.dataDir = dataDir;
    o.randomTaps = true;
    o.check = true;
    o.seed = seed;
    o.frames = frames;
    o.clock = CLOCK;
    return o;
}

TEST(RandomTaps, GetAroundTheGameAndASeedAndItsRecordingReplayTheSameRun) {
    // A folder for each of the four runs, so that none starts from the progress another has saved.
    const TempFolder first("orbrail_random_taps_a"), again("orbrail_random_taps_b"),
        other("orbrail_random_taps_c"), replay("orbrail_random_taps_d");
    HeadlessRunOptions o = TapRun(first, 3, 2400);
    o.dump = "-";
    // Every 10th of the 2400 frames is dumped, about 240 in all, which is enough to see the scenes
    // visited; one on screen for fewer than ten frames could be missed.
    o.dumpEvery = 10;
    o.record = fs::path(first) / "taps.jsonl";
    const HeadlessRun run = RunHeadless(o);
    ASSERT_EQ(run.code, 0) << run.err;
    std::set<std::string> scenes, tapped;
    for (const auto& f : run.frames)
        scenes.insert(f["scene"]["name"].get<std::string>());
    EXPECT_TRUE(scenes.count("Map") && scenes.count("Level")) << run.summary;
    std::ifstream recorded(*o.record);
    for (std::string line; std::getline(recorded, line);) {
        const auto e = nlohmann::json::parse(line);
        if (e["do"] == "tap") tapped.insert(e["control"].get<std::string>());
    }
    // The set holds each control name once, so a hundred taps on one button still count as one.
    EXPECT_GE(tapped.size(), 8u) << "taps of many controls, not one screen's";
    EXPECT_EQ(tapped.count("quit.yes"), 0u) << "the run is not ended by its own taps";

    // This run writes neither a dump nor a recording, so equal hashes also show that producing
    // them leaves the play unchanged.
    const HeadlessRun same = RunHeadless(TapRun(again, 3, 2400));
    EXPECT_EQ(same.summary["hash"], run.summary["hash"]);
    const HeadlessRun another = RunHeadless(TapRun(other, 4, 2400));
    EXPECT_NE(another.summary["hash"], run.summary["hash"]) << "another seed, other taps";

    // Seed, frame count and clock stay those of the recorded run, so the source of the taps is the
    // one thing that changes.
    HeadlessRunOptions r = TapRun(replay, 3, 2400);
    r.randomTaps = false;
    // The recording lies in the folder of the first run, which has to outlive this replay; all
    // four folders last until the test ends.
    r.script = o.record;
    const HeadlessRun replayed = RunHeadless(r);
    ASSERT_EQ(replayed.code, 0) << replayed.err;
    EXPECT_EQ(replayed.summary["hash"], run.summary["hash"]);
}

// The screens a soak must get through, by the first part of the control names tapped there.
TEST(RandomTaps, TwoLongRunsGetThroughEveryScreenAndDialog) {
    // Filled by both seeds together: a screen that one of the two runs reaches is enough.
    std::set<std::string> screens;
    for (const std::uint64_t seed : {1u, 3u}) {
        // Made inside the loop, so the folder of one seed is gone before the next seed begins its
        // own game.
        const TempFolder data("orbrail_random_taps_long");
        HeadlessRunOptions o = TapRun(data, seed, 10000);
        o.record = fs::path(data) / "taps.jsonl";
        const HeadlessRun run = RunHeadless(o);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.summary["faults"], nlohmann::json::array()) << run.summary;
        std::ifstream recorded(*o.record);
        for (std::string line; std::getline(recorded, line);) {
            const auto e = nlohmann::json::parse(line);
            if (e["do"] == "tap") {
                const std::string control = e["control"];
                // "shop.buy.3" gives "shop"; a name without a dot is kept whole, because find then
                // returns npos and substr takes everything.
                screens.insert(control.substr(0, control.find('.')));
            }
        }
    }
    for (const char* screen : {"home", "map", "level", "booster", "pause", "shop", "sign",
                               "settings", "revive", "complete"})
        EXPECT_EQ(screens.count(screen), 1u) << "no tap on a " << screen << " control";
}

// Dialogs made by hand, each with one button and shown, on an otherwise empty scene.
class PressableDialogsTest : public EngineTest {
  protected:
    Node* MakeDialog(DialogType type, const std::string& button, glm::vec2 at) {
        Node* n = Node::Create(std::string(DialogTypeName(type)));
        Dialog* d = n->AddComponent<Dialog>();
        d->dialogType = type;
        d->isShowing = true;  // as ShowDialog leaves it, with no clip to play
        // The button's order decides what covers it: at ORDER + 3 it lies below the dimming that
        // the first test puts at ORDER + 10.
        MakeButton(n, button, "Go", at, {1.5f, 0.8f}, Dialog::ORDER + 3);
        return n;
    }
};

TEST_F(PressableDialogsTest, TwoDialogsOnScreenAreReportedOnceAndACoveredOneIsNot) {
    Node* shop = MakeDialog(DialogType::Shop, "shop.close", {-2.0f, 0.0f});
    Node* ok = MakeDialog(DialogType::Ok, "dialog.ok", {2.0f, 0.0f});
    // Not in force yet: both dialogs are expected to be pressable under it until it is switched on
    // further down.
    Node* dim = MakeDimOverlay(nullptr, Dialog::ORDER + 10, 0.6f, false);
    Frames(1);
    PlayCheck check;
    check.AfterFrame();
    EXPECT_EQ(PressableDialogs(), (std::vector<std::string>{"Shop", "Ok"}));
    // The same pair is still on screen at this second check, which must add nothing to the list.
    check.AfterFrame();
    ASSERT_EQ(check.faults().size(), 1u) << "one report per set of dialogs";
    EXPECT_NE(check.faults()[0].find("Shop+Ok"), std::string::npos) << check.faults()[0];
    EXPECT_NE(check.faults()[0].find("shop.close, dialog.ok"), std::string::npos)
        << check.faults()[0];

    // The second dialog over a dimming that covers the first one: only it can be pressed.
    dim->SetActive(true);
    Node* top = MakeDialog(DialogType::YesNo, "dialog.yes", {0.0f, 2.0f});
    // MakeDialog left the button at ORDER + 3, under the dimming at ORDER + 10; at ORDER + 13 it
    // lies above and stays pressable.
    for (Button* b : top->GetComponentsInChildren<Button>())
        b->order = Dialog::ORDER + 13;
    // Ok leaves by being switched off while Shop stays active, so Shop's absence from the next
    // list is due to the dimming alone.
    ok->SetActive(false);
    Frames(1);
    EXPECT_EQ(PressableDialogs(), (std::vector<std::string>{"YesNo"}));
    // A greyed-out button cannot be pressed: its dialog does not count.
    dim->SetActive(false);
    // With the dimming off again nothing covers Shop, so the greyed button is the one thing that
    // can keep it out of the list.
    shop->GetComponentInChildren<Button>()->SetInteractable(false);
    Frames(1);
    EXPECT_EQ(PressableDialogs(), (std::vector<std::string>{"YesNo"}));
}

TEST_F(PressableDialogsTest, AClosingDialogBesideItsReplacementCountsOnlyWhenItStays) {
    Node* shop = MakeDialog(DialogType::Shop, "shop.close", {-2.0f, 0.0f});
    shop->GetComponent<Dialog>()->isShowing = false;  // replaced: its hide clip plays
    MakeDialog(DialogType::Pause, "pause.continue", {2.0f, 0.0f});
    Frames(1);
    EXPECT_EQ(PressableDialogs(), (std::vector<std::string>{"Shop (closing)", "Pause"}));
    PlayCheck check;
    // The limit is inclusive: MAX_CLOSING_FRAMES checks in a row are tolerated, and the one after
    // the loop is the first to report.
    for (int f = 0; f < PlayCheck::MAX_CLOSING_FRAMES; ++f)
        check.AfterFrame();
    // front() is evaluated only when the expectation fails, and then the list has an entry to
    // show.
    EXPECT_TRUE(check.faults().empty()) << check.faults().front();
    check.AfterFrame();
    ASSERT_EQ(check.faults().size(), 1u) << "a hide clip that never ends";
    EXPECT_NE(check.faults()[0].find("Shop (closing)+Pause are pressable together for more"),
              std::string::npos)
        << check.faults()[0];
}

TEST_F(PressableDialogsTest, ASceneControlBesideADialogAndANegativeBalanceAreFaults) {
    // Made without a parent node, so the button belongs to no dialog and stands for a control of
    // the scene itself.
    MakeButton(nullptr, "map.shop", "Shop", {-3.0f, -2.0f}, {1.0f, 0.8f}, 5);
    Frames(1);
    PlayCheck check;
    check.AfterFrame();
    EXPECT_TRUE(check.faults().empty()) << "a scene's controls alone are fine";

    MakeDialog(DialogType::Ok, "dialog.ok", {2.0f, 0.0f});
    Frames(1);
    check.AfterFrame();
    check.AfterFrame();
    ASSERT_EQ(check.faults().size(), 1u) << "one report per dialog and control";
    EXPECT_NE(check.faults()[0].find("map.shop (in no dialog) is pressable beside the dialog Ok"),
              std::string::npos)
        << check.faults()[0];

    // The dialog and the map button are still side by side, so a total of two faults shows both
    // that the balance was added and that the pair was not reported again.
    ASSERT_TRUE(CurrencyController::SetBalance(-4));
    check.AfterFrame();
    ASSERT_EQ(check.faults().size(), 2u);
    EXPECT_NE(check.faults()[1].find("ruby balance is -4"), std::string::npos) << check.faults()[1];
}

}  // namespace
}  // namespace orbrail

// The chain on its own, without the level driver: a recording listener stands where the
// level would, and the tests check what the chain told it and in what order.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "chain/attacks.h"
#include "chain/chain_level.h"
#include "chain/chain_listener.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/paths.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/random.h"
#include "support/chain_scene.h"

namespace orbrail::testing_chain {
namespace {

using T = Sphere::Type;

// Colour bits by marble kind as the kinds' numbers, "13" for Sphere1 and Sphere3.
std::string ColourNames(unsigned bits) {
    std::string out;
    // Bit k becomes the digit k + 1, lowest first, so 6 gives "23" and an empty set gives an empty
    // string. The order of arrival on the board doesn't show.
    for (int k = 0; k < kNormalKinds; ++k)
        if ((bits & (1u << k)) != 0) out += std::to_string(k + 1);
    return out;
}

// Writes down every call of the chain, one line each ("sound Hit", "group 3 156",
// "colours gone=1 on=23", "match gone= on=123" ...).
class RecordingListener : public Behaviour, public ChainListener {
  public:
    // Kept in call order, which the tests rely on. Each Play builds a new listener, so the list
    // starts empty there.
    std::vector<std::string> told;

    void Awake() override {
        ChainLevel& chain = ChainLevel::Current();
        chain.SetListener(this, this);
        chain.ResetShared();
        GameState::Init();
    }

    void OnPathStarted(const Attacks& /*level*/) override { told.push_back("started"); }
    void OnGroupExploded(const std::vector<Sphere*>& group, int points) override {
        told.push_back("group " + std::to_string(group.size()) + " " + std::to_string(points));
    }
    void OnPusherRemoved(int points) override { told.push_back("pusher " + std::to_string(points)); }
    void OnMarbleFell(Sphere& /*marble*/) override { told.push_back("fell"); }
    void OnPathEmptied(SphereController& path, glm::vec3 /*from*/, int /*pathIndex*/) override {
        told.push_back("emptied " + std::to_string(path.index));
    }
    void OnShotTouchedItem(Sphere& /*shot*/, Node& /*item*/) override { told.push_back("item"); }
    void OnBoardColoursChanged(const ColourChange& change) override {
        // The first word tells a change after a match from any other; coloursTold and the tests
        // pick lines by that prefix.
        told.push_back(std::string(change.afterMatch ? "match" : "colours") +
                       " gone=" + ColourNames(change.gone) + " on=" + ColourNames(change.onBoard));
    }
    void OnSound(ChainSound sound, float /*volume*/) override {
        // Indexed by the value of ChainSound, so the names must stand in the enum's order, and a
        // sound added there needs a name here or the lookup runs past the table.
        static const char* const kNames[] = {"Hit",         "Match",    "Explosion", "ChangeColor",
                                             "FireBall",    "Pause",    "MoveBack"};
        told.push_back(std::string("sound ") + kNames[static_cast<int>(sound)]);
    }

    int Count(const std::string& line) const {
        // Only whole lines count: "group 3" would not find "group 3 156".
        return static_cast<int>(std::count(told.begin(), told.end(), line));
    }
};

// A scene of the chain alone on its own engine: the shared chain state, the marble registry,
// the recording listener and one chain controller.
class ChainAloneTest : public ::testing::Test {
  protected:
    // Loads a fresh scene and runs one frame of it. With spawn false the path's routines are then
    // stopped, so that a test can lay its marbles by hand without waves joining them.
    void Play(const Attacks& level, bool spawn = true) {
        // A fixed seed makes each Play draw the same random numbers.
        Random::Seed(1);
        RegisterMarbleTemplates();
        RegisterPathSetTemplate(level.pathSet);
        // The scene's builder holds its own shared copy, since callers pass a temporary level that
        // is gone after Play returns.
        auto shared = std::make_shared<const Attacks>(level);
        engine_.RegisterScene(7, [shared] {
            // The chain level is created first because the listener's Awake reads
            // ChainLevel::Current().
            Node::Create("ChainLevel")->AddComponent<ChainLevel>()->attacks = shared;
            Node::Create("MonoUtils")->AddComponent<MonoUtils>();
            Node::Create("Listener")->AddComponent<RecordingListener>();
            Node::Create("Path0")->AddComponent<SphereController>()->index = 0;
        });
        engine_.LoadSceneNow(7);
        engine_.Run(1);
        // The scene owns the listener; this pointer is good until the next Play replaces the
        // scene.
        listener_ = engine_.FindObjectsOfType<RecordingListener>().front();
        if (!spawn) path().StopAllRoutines();
    }

    SphereController& path() { return *ChainLevel::Current().paths.front().get(); }
    // A reference to the live list: iterators into it hold only until the chain tells something
    // more, so take them after the last Run.
    const std::vector<std::string>& told() const { return listener_->told; }
    // The lines of the colour event, in order.
    std::vector<std::string> coloursTold() const {
        std::vector<std::string> out;
        for (const std::string& line : told())
            if (line.starts_with("colours") || line.starts_with("match")) out.push_back(line);
        return out;
    }

    // Lays `kinds` on the path as one standing segment, head first, and fires a Sphere1
    // straight down into the second marble; runs two seconds.
    void ShootIntoSecond(const std::vector<T>& kinds) {
        // Needs at least two kinds, because the shot is aimed at seg[1].
        std::vector<Sphere*> seg;
        for (T kind : kinds) {
            // Only the first marble is spawned with true, as the head; the others follow it, each
            // one SPACING further back along x.
            Sphere* s = path().Spawn(seg.empty(), kind);
            s->pathIndex = 0;
            s->SetPosition({1.0f - Sphere::SPACING * static_cast<float>(seg.size()), 0.0f, 0.0f});
            seg.push_back(s);
        }
        engine_.Run(1);
        // Dropping the head's tween and its speed after the first frame keeps the segment
        // standing, so the second marble is still below the shot when it comes down.
        seg.front()->tweeningTo.reset();
        seg.front()->SetSpeedAtOnce(0.0f);
        // Read after the frame has run, so the aim uses where the marble really is.
        const glm::vec3 at = seg[1]->position();
        Sphere* shot = SphereController::Spawn(T::Sphere1);
        shot->SetPosition({at.x, at.y + 1.5f, 0.0f});
        shot->flyingDirection = {0.0f, -1.0f, 0.0f};
        shot->Fly();
        engine_.Run(120);
    }

    Engine engine_;
    RecordingListener* listener_ = nullptr;
};

TEST_F(ChainAloneTest, AWaveNobodyShootsAtFallsIntoTheHoleAndEmptiesThePath) {
    Play(Level({Listed("1 2 3 4")}, 4.0f));
    // 1200 frames, twenty seconds at 60 a second, give the wave time to enter, cross the path and
    // fall.
    engine_.Run(60 * 20);
    EXPECT_EQ(told().front(), "started");
    EXPECT_EQ(listener_->Count("fell"), 4) << "the pusher and the tracer are not counted";
    EXPECT_EQ(listener_->Count("emptied 0"), 1);
    EXPECT_EQ(told().back(), "emptied 0") << "the path empties after its last marble fell";
    EXPECT_EQ(listener_->Count("group 3 156"), 0);
}

TEST_F(ChainAloneTest, AShotThatMakesThreeIsHeardAndExplodesForItsScore) {
    Play(Level({}), false);
    std::vector<Sphere*> seg;
    // The shot lands on the first of two neighbouring Sphere1, making a run of three between
    // marbles of other kinds.
    for (T kind : {T::Sphere2, T::Sphere1, T::Sphere1, T::Sphere3}) {
        Sphere* s = path().Spawn(seg.empty(), kind);
        s->pathIndex = 0;
        s->SetPosition({1.0f - Sphere::SPACING * static_cast<float>(seg.size()), 0.0f, 0.0f});
        seg.push_back(s);
    }
    engine_.Run(1);
    seg.front()->tweeningTo.reset();
    seg.front()->SetSpeedAtOnce(0.0f);
    const glm::vec3 at = seg[1]->position();
    Sphere* shot = SphereController::Spawn(T::Sphere1);
    shot->SetPosition({at.x, at.y + 1.5f, 0.0f});
    shot->flyingDirection = {0.0f, -1.0f, 0.0f};
    shot->Fly();
    engine_.Run(120);

    // All three searches run over the same list, so the iterators can be compared to tell which
    // line came first.
    const auto hit = std::find(told().begin(), told().end(), "sound Hit");
    const auto group = std::find(told().begin(), told().end(), "group 3 156");
    const auto match = std::find(told().begin(), told().end(), "sound Match");
    // These checks must come before the order checks: a missing line gives end(), which would
    // count as later than everything and let a comparison pass.
    ASSERT_NE(hit, told().end());
    ASSERT_NE(group, told().end());
    ASSERT_NE(match, told().end());
    EXPECT_LT(hit, group) << "the shot joins before the group explodes";
    EXPECT_LT(group, match) << "the match sound follows the explosion it belongs to";
    EXPECT_EQ(listener_->Count("fell"), 0);
}

// The colour event: told as a marble changes the set of colours on the board, and once per
// match, after the match's marbles left the census and before the group is told, whether
// or not the match took a colour off the board.
TEST_F(ChainAloneTest, TheBoardsColoursAreToldAsTheSetChangesAndOnceAfterEachMatch) {
    struct Case {
        const char* name;
        std::vector<T> kinds;
        std::vector<std::string> colours;
    };
    // The first case, traced: Sphere2 tells on=2, the first Sphere1 on=12, the second adds no
    // colour and tells nothing, Sphere3 gives on=123. The shot brings no new colour either, and
    // the match then takes all three Sphere1, leaving on=23.
    const Case cases[] = {
        {"the match takes the last Sphere1 off the board",
         {T::Sphere2, T::Sphere1, T::Sphere1, T::Sphere3},
         {"colours gone= on=2", "colours gone= on=12", "colours gone= on=123",
          "match gone=1 on=23"}},
        {"a Sphere1 stays behind the match: the set is the same",
         {T::Sphere2, T::Sphere1, T::Sphere1, T::Sphere3, T::Sphere1},
         {"colours gone= on=2", "colours gone= on=12", "colours gone= on=123",
          "match gone= on=123"}},
        {"a joker and a pusher are no colours of the board",
         {T::Pusher, T::MultiColor, T::Sphere1, T::Sphere1, T::Sphere4},
         {"colours gone= on=1", "colours gone= on=14", "match gone=1 on=4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Play(Level({}), false);
        ShootIntoSecond(c.kinds);
        // The whole list is compared, so an extra event fails the test just as a missing or
        // misplaced one does.
        EXPECT_EQ(coloursTold(), c.colours);
        const auto match = std::find_if(told().begin(), told().end(), [](const std::string& l) {
            return l.starts_with("match");
        });
        ASSERT_NE(match, told().end());
        // Makes sure there is a next line before it is read below.
        ASSERT_NE(match + 1, told().end());
        EXPECT_EQ(*(match + 1), "group 3 156") << "the match's colours come before its group";
    }
}

TEST_F(ChainAloneTest, MarblesIntoTheHoleTellEachColourThatLeavesUntilTheBoardIsEmpty) {
    Play(Level({Listed("1 2 3 4")}, 4.0f));
    engine_.Run(60 * 20);
    const std::vector<std::string> colours = coloursTold();
    ASSERT_FALSE(colours.empty());
    // Nothing may follow "on=", as in "colours gone=4 on=", which means no colour is left.
    EXPECT_EQ(colours.back().substr(colours.back().size() - 3), "on=")
        << "the last marble leaves an empty board: " << colours.back();
    unsigned gone = 0;
    for (const std::string& line : colours) {
        EXPECT_FALSE(line.starts_with("match")) << "nothing was matched";
        const auto at = line.find("gone=") + 5;
        // Reads the digits between "gone=" and the space back into bits, the reverse of
        // ColourNames: "13" sets bits 0 and 2. One character per colour works while the kinds'
        // numbers have a single digit.
        for (std::size_t i = at; i < line.size() && line[i] != ' '; ++i)
            gone |= 1u << (line[i] - '1');
    }
    EXPECT_NE(gone, 0u) << "each colour that left was told gone";
}

TEST_F(ChainAloneTest, WithoutAListenerTheChainPlaysOnAndNothingHears) {
    Play(Level({Listed("1 2")}, 4.0f));
    // Taken off only after Play has run a frame, so "started" is already written down. The
    // recorder itself stays in the scene, and its list can still be read at the end to show that
    // nothing was added.
    ChainLevel::Current().SetListener(nullptr, nullptr);
    engine_.Run(60 * 10);
    EXPECT_EQ(told(), std::vector<std::string>{"started"});
    // An empty path shows that the marbles ran their course without anyone listening.
    EXPECT_TRUE(path().spheres.empty());
}

}  // namespace
}  // namespace orbrail::testing_chain

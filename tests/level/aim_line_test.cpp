// The aim line's forecast against what a fired shot really does, its group mark, and its
// drawing and switch.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "chain/game_state.h"
#include "chain/sphere.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "level/ball_shooter.h"
#include "level/hover_aim.h"
#include "level/shot_forecast.h"
#include "progress/c_player_prefs.h"
#include "support/chain_scene.h"
#include "ui/settings_dialog.h"

namespace orbrail {
namespace {

using testing_chain::Level;
using testing_chain::Listed;
using testing_chain::Straight;

// What a fired shot did: the marble it joined beside and on which side, and where its
// centre stood at the fixed step that found the touch; or that it left the board.
struct Outcome {
    bool joined = false;
    // The neighbours it slides in between: the marble hit is the follower when the shot
    // took the place ahead of it, the leader when it took the place behind.
    Sphere* leader = nullptr;
    Sphere* follower = nullptr;
    glm::vec3 touch{0.0f};
};

class AimLineTest : public testing_chain::ChainTest {
  protected:
    BallShooter& shooter() { return *BallShooter::instance; }
    Sphere* loaded() { return shooter().slots[0].sphere.get(); }

    // Runs until the cannon may fire (a marble loaded, nothing in flight or joining).
    bool UntilReady() {
        return RunUntil(
            [&] {
                return loaded() != nullptr && !shooter().isReplacing && !shooter().isExchanging &&
                       GameState::IsNormal() && GameState::states().size() == 1;
            },
            5.0f);
    }

    ShotForecast Forecast(glm::vec3 point) {
        shooter().AimAt(point);
        return ForecastShot(*loaded(), CurrentLineOfFire(shooter()), main());
    }

    // Fires at `point` and follows the shot frame by frame. The trigger system tests the
    // volumes where the last frame left them, so the touch is the shot's place at the end
    // of the frame before the one in which it began joining.
    Outcome Fire(glm::vec3 point) {
        Outcome out;
        shooter().Shoot(point);
        const Handle<Sphere> shot = shooter().flyingBall;
        EXPECT_TRUE(shot);
        glm::vec3 last = shot->position();
        for (int f = 0; f < 240 && shot; ++f) {
            Frames(1);
            if (!shot) break;
            if (shot->status != Sphere::Status::Flying) {
                out.joined = shot->status == Sphere::Status::Joining;
                out.touch = last;
                out.leader = shot->join().leader.get();
                out.follower = shot->join().follower.get();
                break;
            }
            last = shot->position();
        }
        return out;
    }
};

// One flight step (0.24 units) of rounding, since the fired shot's steps start wherever the
// frame's phase against the fixed steps puts them.
constexpr float kStep = Sphere::FLYING_SPEED * 0.02f;

TEST_F(AimLineTest, TheLineEndsWhereAFiredShotFirstTouchesOnTheFirstLevel) {
    struct Case {
        std::uint64_t seed;
        float at;  // seconds into the level
        glm::vec3 aim;
    };
    // Aims across the first level's winding track while its chain enters fast and slows
    // down, and later at the level's speed, hitting the head, the tail and the middle.
    const Case cases[] = {
        {3, 4.0f, {1.2f, 5.0f, 0.0f}},  {3, 4.0f, {0.2f, 6.0f, 0.0f}},
        {5, 7.0f, {-2.0f, 3.0f, 0.0f}}, {5, 9.0f, {2.5f, 2.0f, 0.0f}},
        {7, 12.0f, {0.0f, 4.0f, 0.0f}}, {7, 14.0f, {-3.0f, 1.0f, 0.0f}},
        {9, 10.0f, {3.5f, 0.5f, 0.0f}}, {9, 16.0f, {-1.0f, 6.5f, 0.0f}},
    };
    int hits = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed) + " at " + std::to_string(c.at) + " aim (" +
                     std::to_string(c.aim.x) + ", " + std::to_string(c.aim.y) + ")");
        Play(LoadLevel(1), c.seed);
        Seconds(c.at);
        ASSERT_TRUE(UntilReady());
        const ShotForecast f = Forecast(c.aim);
        const Outcome o = Fire(c.aim);
        ASSERT_EQ(o.joined, f.marble || f.entering);
        if (!o.joined) continue;
        ++hits;
        EXPECT_LE(glm::distance(f.end, o.touch), kStep + 0.02f);
        if (f.entering) continue;
        // The forecast's marble is the one the shot joined beside, on the side it chose.
        EXPECT_EQ(f.marble.get(), f.ahead ? o.follower : o.leader);
    }
    EXPECT_GE(hits, 6);  // the cases are mostly hits
}

// A board at rest but for a slow roll: tail to head 4 4 2 1 1 3 on a straight track above
// the cannon.
class GroupMarkTest : public AimLineTest {
  protected:
    void SetUp() override {
        Play(Level({Listed("3 1 1 2 4 4")}, 0.2f, {Straight(-12, 4, 3)}), 2);
        ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 20.0f));
        Seconds(5.0f);  // the wave's entry has slowed to the level's speed
        ASSERT_TRUE(UntilReady());
        shooter().SpawnBalls(Sphere::Type::Sphere1);
        ASSERT_EQ(loaded()->type, Sphere::Type::Sphere1);
        marbles_ = Marbles();
        ASSERT_EQ(Kinds(), (std::vector<Sphere::Type>{Sphere::Type::Sphere3, Sphere::Type::Sphere1,
                                                      Sphere::Type::Sphere1, Sphere::Type::Sphere2,
                                                      Sphere::Type::Sphere4, Sphere::Type::Sphere4,
                                                      Sphere::Type::Pusher}));
    }
    std::vector<Sphere*> marbles_;
};

TEST_F(GroupMarkTest, AShotBesideTwoOfItsColourMarksThemAndTheyExplode) {
    const ShotForecast f = Forecast(marbles_[1]->position());
    EXPECT_EQ(f.marble.get(), marbles_[1]);
    EXPECT_EQ(f.groupSize, 3);
    ASSERT_EQ(f.group.size(), 2u);
    EXPECT_EQ(f.group[0].get(), marbles_[1]);
    EXPECT_EQ(f.group[1].get(), marbles_[2]);
    // The forecast is what happens: the three explode.
    const Handle<Sphere> a(marbles_[1]), b(marbles_[2]);
    Fire(marbles_[1]->position());
    Seconds(1.0f);
    EXPECT_EQ(Kinds(), (std::vector<Sphere::Type>{Sphere::Type::Sphere3, Sphere::Type::Sphere2,
                                                  Sphere::Type::Sphere4, Sphere::Type::Sphere4,
                                                  Sphere::Type::Pusher}));
    EXPECT_TRUE(!a || a->status == Sphere::Status::Exploding);
    EXPECT_TRUE(!b || b->status == Sphere::Status::Exploding);
}

TEST_F(GroupMarkTest, AShotAmongOtherColoursMarksNothing) {
    const ShotForecast f = Forecast(marbles_[5]->position());
    EXPECT_EQ(f.marble.get(), marbles_[5]);
    EXPECT_EQ(f.groupSize, 1);
    EXPECT_TRUE(f.group.empty());
    // One of its colour beside the place makes a pair, which is no group to mark.
    shooter().SpawnBalls(Sphere::Type::Sphere2);
    const ShotForecast pair = Forecast(marbles_[3]->position());
    EXPECT_EQ(pair.marble.get(), marbles_[3]);
    EXPECT_EQ(pair.groupSize, 2);
    EXPECT_TRUE(pair.group.empty());
}

// The drawing: with a mouse over the board, dots in the loaded marble's colour up to the
// ring where the shot will touch, rings on the group; nothing with the switch off.
TEST_F(GroupMarkTest, TheLineIsDrawnToTheTouchAndTheSwitchTurnsItOff) {
    auto* line = Node::Create("HoverAim")->AddComponent<HoverAim>();
    HoverAim::MouseInside() = true;
    const glm::vec3 target = marbles_[1]->position();
    Input::SetPointerPosition(Camera::main().WorldToScreen(target));
    Frames(1);
    ASSERT_TRUE(line->shown());
    const ShotForecast& f = line->forecast();
    EXPECT_EQ(f.marble.get(), marbles_[1]);
    // The dots are the marble's colour, lightened towards white.
    const glm::vec3 tint = glm::mix(MarbleTint(Sphere::Type::Sphere1), glm::vec3(1.0f), 0.3f);
    int dots = 0, rings = 0;
    bool endRing = false;
    for (Node* n : line->node()->children()) {
        const auto* s = n->GetComponent<SpriteRenderer>();
        if (s == nullptr || !s->visible) continue;
        if (n->name == "AimDot") {
            ++dots;
            EXPECT_EQ(glm::vec3(s->color), tint);
            // No dot past the touch.
            EXPECT_LT(glm::distance(n->position(), shooter().pivot()->position()),
                      glm::distance(f.end, shooter().pivot()->position()));
        } else if (n->name == "AimEnd") {
            endRing = true;
            EXPECT_LT(glm::distance(glm::vec2(n->position()), glm::vec2(f.end)), 1e-4f);
        } else if (n->name == "AimGroup") {
            ++rings;
        }
    }
    EXPECT_GT(dots, 5);
    EXPECT_TRUE(endRing);
    EXPECT_EQ(rings, 2);

    CPlayerPrefs::Current().SetBool(SettingsDialog::AIM_LINE_KEY, false);
    Frames(1);
    EXPECT_FALSE(line->shown());
    for (Node* n : line->node()->children())
        EXPECT_FALSE(n->GetComponent<SpriteRenderer>()->visible) << n->name;
    HoverAim::MouseInside() = false;
}

}  // namespace
}  // namespace orbrail

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "level/ball_shooter.h"
#include "level/main_controller.h"
#include "support/chain_scene.h"
#include "support/pointer.h"
#include "ui/dialog_controller.h"

namespace orbrail {
namespace {

using T = Sphere::Type;
using testing_chain::Level;
using testing_chain::Straight;

// A level scene with an empty path far above the cannon, so shots fly out of the play area.
class ShooterTest : public testing_chain::ChainTest {
  protected:
    void SetUp() override { Start(); }

    void Start(ShooterType type = ShooterType::Rotate) {
        Attacks level = Level({}, 1.0f, {Straight(-4, 4, 7)});
        level.shooterType = type;
        Play(level, 3);
        Frames(1);  // the cannon's first frame fills its slots
    }

    BallShooter& shooter() { return *BallShooter::instance; }
    Sphere* slot(int i) { return shooter().slots[static_cast<std::size_t>(i)].sphere.get(); }
    void Press(glm::vec3 world) {
        Input::SetPointerPosition(Camera::main().WorldToScreen(world));
        Input::PressPointer();
    }
    void MoveTo(glm::vec3 world) { Input::SetPointerPosition(Camera::main().WorldToScreen(world)); }
    // Fires once at `at` (pressed for one frame).
    void Tap(glm::vec3 at) {
        TapWorld([this](int n) { Frames(n); }, at);
    }
    // Marbles waiting in the cannon, wherever they are.
    int Waiting() {
        int n = 0;
        for (Sphere* s : FindObjectsOfType<Sphere>())
            n += s->status == Sphere::Status::Preparing ? 1 : 0;
        return n;
    }
    glm::vec3 pivotAt() { return shooter().pivot()->position(); }
};

TEST_F(ShooterTest, HeldPointerFiresAgainAsSoonAsFlightAndReplaceHaveEnded) {
    ASSERT_NE(slot(0), nullptr);
    ASSERT_NE(slot(1), nullptr);
    Sphere* next = slot(1);
    Press({0.0f, 2.0f, 0.0f});
    Frames(1);
    const Handle<Sphere> first = shooter().flyingBall;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, Sphere::Status::Flying);
    EXPECT_TRUE(shooter().isReplacing);
    EXPECT_EQ(slot(0), nullptr);
    // The next marble moves up in 0.2 s and a new next marble is drawn.
    ASSERT_TRUE(RunUntil([&] { return !shooter().isReplacing; }, 0.3f));
    EXPECT_EQ(slot(0), next);
    EXPECT_EQ(glm::distance(next->position(), shooter().slots[0].anchor->position()), 0.0f);
    ASSERT_NE(slot(1), nullptr);

    // The flight ends when the marble leaves the play area; the next shot goes that frame.
    ASSERT_TRUE(RunUntil([&] { return !first; }, 2.0f));
    EXPECT_NE(shooter().flyingBall, first);
    EXPECT_EQ(shooter().flyingBall.get(), next);

    // A flight that ends at once leaves the shot waiting for the 0.2-s replace.
    const Handle<Sphere> second = shooter().flyingBall;
    const float fired = Time::time();
    Destroy(second->node());
    GameState::EndFlying();
    ASSERT_TRUE(RunUntil([&] { return shooter().flyingBall != second; }, 1.0f));
    EXPECT_GE(Time::time() - fired, BallShooter::MOVE_TIME - 1e-4f);
    EXPECT_LE(Time::time() - fired, BallShooter::MOVE_TIME + 2.0f / 60.0f);
}

TEST_F(ShooterTest, PressOnTheCannonSwapsAndNeverFires) {
    Sphere* current = slot(0);
    Sphere* next = slot(1);
    Press(pivotAt());
    Frames(1);
    EXPECT_TRUE(shooter().isCannonPointerDown);
    EXPECT_EQ(slot(0), next);
    EXPECT_EQ(slot(1), current);
    Frames(60);
    MoveTo({0.0f, 2.0f, 0.0f});  // dragged off the cannon, still held
    Frames(60);
    EXPECT_FALSE(shooter().flyingBall);
    EXPECT_TRUE(GameState::IsNormal());
    // Both marbles arrived at the other place.
    EXPECT_EQ(next->position(), shooter().slots[0].anchor->position());
    EXPECT_EQ(current->position(), shooter().slots[1].anchor->position());

    Input::ReleasePointer();
    Frames(1);
    EXPECT_FALSE(shooter().isCannonPointerDown);
    Tap({0.0f, 2.0f, 0.0f});
    EXPECT_EQ(shooter().flyingBall.get(), next);

    // The keyboard's Space swaps them as well.
    Frames(30);  // the replace after that shot
    Sphere* a = slot(0);
    Sphere* b = slot(1);
    Input::PressKey("Space");
    Frames(1);
    EXPECT_EQ(slot(0), b);
    EXPECT_EQ(slot(1), a);
}

// A sliding cannon comes to lie under a press held at its own height after the first shot;
// its own touch area must not stop the held press from firing on.
TEST_F(ShooterTest, HeldPressAtASlidingCannonsHeightKeepsFiring) {
    Start(ShooterType::Up);
    int shots = 0;
    Handle<Sphere> last;
    Press({2.0f, pivotAt().y, 0.0f});
    for (int f = 0; f < 60 * 4; ++f) {
        Frames(1);
        if (shooter().flyingBall && shooter().flyingBall != last) {
            last = shooter().flyingBall;
            ++shots;
        }
    }
    EXPECT_GE(shots, 3);
    EXPECT_EQ(pivotAt().x, 2.0f);
}

// A shot fired while a swap is still moving the marbles leaves the muzzle on the aimed line,
// with a turning cannon and with a sliding one.
TEST_F(ShooterTest, AShotRightAfterASwapLeavesTheMuzzleOnTheAimedLine) {
    for (const ShooterType type : {ShooterType::Rotate, ShooterType::Up}) {
        SCOPED_TRACE(static_cast<int>(type));
        Start(type);
        const glm::vec3 touch = pivotAt() + glm::vec3(2.0f, 4.0f, 0.0f);
        Input::PressKey("Space");
        Frames(3);  // the swap is under way
        ASSERT_TRUE(shooter().isExchanging);
        Press(touch);
        Frames(1);
        Input::ReleasePointer();
        const Handle<Sphere> shot = shooter().flyingBall;
        ASSERT_TRUE(shot);
        Frames(10);
        ASSERT_TRUE(shot);
        const glm::vec3 from = pivotAt();
        const glm::vec3 d = shot->flyingDirection;
        const glm::vec3 off = shot->position() - from;
        EXPECT_NEAR(off.x * d.y - off.y * d.x, 0.0f, 1e-3f) << "off the line of fire";
        EXPECT_GT(glm::dot(off, d), 0.0f);
    }
}

TEST_F(ShooterTest, NothingFiresWhileSomethingBlocksTheCannon) {
    const glm::vec3 aim{1.0f, 2.0f, 0.0f};
    const struct {
        const char* name;
        void (*block)(glm::vec3 aim);
    } cases[] = {
        {"dialog",
         [](glm::vec3) {
             DialogController::instance->ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
         }},
        {"control under the pointer",
         [](glm::vec3 at) {
             Node* button = Node::Create("Button");
             button->SetPosition(at);
             button->AddComponent<Control>(glm::vec2(1.0f));
         }},
        {"level over",
         [](glm::vec3) { MainController::instance->status = MainController::Status::Completed; }},
        {"rain of bombs", [](glm::vec3) { MonoUtils::instance->numDroppingBomb = 1; }},
        {"marble joining", [](glm::vec3) { GameState::BeginJoining(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        c.block(aim);
        Frames(1);
        Press(aim);
        Frames(30);
        EXPECT_FALSE(shooter().flyingBall);
        EXPECT_NE(slot(0), nullptr);
    }
}

// A press belongs to what lay under it when it began: one that began on a control stays
// the control's when the pointer slides off it onto the board, or when the control goes.
TEST_F(ShooterTest, APressThatBeganOnAControlNeverFires) {
    const glm::vec3 aim{1.0f, 2.0f, 0.0f}, onButton{-2.0f, 1.0f, 0.0f};
    const struct {
        const char* name;
        bool slides;  // the pointer slides off the control; else the control goes
    } cases[] = {{"slid off a button", true}, {"the button went", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Node* button = Node::Create("Button");
        button->SetPosition(onButton);
        button->AddComponent<Control>(glm::vec2(1.0f));
        Frames(1);
        Press(onButton);
        Frames(1);
        if (c.slides)
            MoveTo(aim);
        else
            button->SetActive(false);
        Frames(30);
        EXPECT_FALSE(shooter().flyingBall);
        Input::ReleasePointer();
        Frames(1);
        Press(c.slides ? aim : onButton);
        Frames(2);
        EXPECT_TRUE(shooter().flyingBall) << "a press that began on the board fires";
        Input::ReleasePointer();
        Frames(1);
    }
}

TEST_F(ShooterTest, RequestDuringAReplaceRunsAfterItAndOnlyTheLastOne) {
    const struct {
        const char* name;
        void (BallShooter::*first)();
        void (BallShooter::*last)();
        T want;
    } cases[] = {
        {"bomb", &BallShooter::CreateBomb, nullptr, T::Bomb},
        {"bomb then colour", &BallShooter::CreateBomb, &BallShooter::CreateColor, T::Color},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Tap({0.0f, 2.0f, 0.0f});
        ASSERT_TRUE(shooter().isReplacing);
        (shooter().*c.first)();
        if (c.last != nullptr) (shooter().*c.last)();
        Frames(1);
        EXPECT_TRUE(shooter().applyUpdate);
        EXPECT_TRUE(IsNormalKind(slot(1)->type));  // nothing changed yet
        ASSERT_TRUE(RunUntil([&] { return !shooter().isReplacing; }, 0.3f));
        const Sphere* drawn = slot(1);
        Frames(1);
        EXPECT_EQ(slot(0)->type, c.want);  // the new current marble only
        EXPECT_EQ(slot(1), drawn);
        EXPECT_TRUE(IsNormalKind(slot(1)->type));
        EXPECT_FALSE(shooter().applyUpdate);
        EXPECT_EQ(Waiting(), 2);
    }
}

TEST_F(ShooterTest, ShotRightAfterARequestLeavesNoMarbleBehind) {
    shooter().CreateBomb();               // carried out on the next frame ...
    shooter().Shoot({0.0f, 2.0f, 0.0f});  // ... but a shot starts the replace first
    ASSERT_TRUE(RunUntil([&] { return !shooter().isReplacing && !shooter().applyUpdate; }, 0.5f));
    Frames(1);
    EXPECT_EQ(slot(0)->type, T::Bomb);
    EXPECT_EQ(Waiting(), 2);
}

TEST_F(ShooterTest, SpecialRequestsTurnTheirMarbles) {
    const struct {
        const char* name;
        void (BallShooter::*request)();
        T current;
        bool nextKept;
    } cases[] = {
        {"jokers", &BallShooter::CreateMultiColors, T::MultiColor, false},
        {"bomb", &BallShooter::CreateBomb, T::Bomb, true},
        {"colour", &BallShooter::CreateColor, T::Color, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        const Sphere* next = slot(1);
        (shooter().*c.request)();
        Frames(1);
        EXPECT_EQ(slot(0)->type, c.current);
        if (c.nextKept) {
            EXPECT_EQ(slot(1), next);
        } else {
            EXPECT_EQ(slot(1)->type, c.current);
        }
        EXPECT_EQ(slot(0)->status, Sphere::Status::Preparing);
        EXPECT_EQ(slot(0)->node()->parent(), shooter().pivot());
        EXPECT_EQ(Waiting(), 2);
        // Asking again for what the marble already is keeps it.
        const Sphere* special = slot(0);
        (shooter().*c.request)();
        Frames(1);
        EXPECT_EQ(slot(0), special);
    }
}

TEST_F(ShooterTest, RefreshDropsColoursThatLeftTheBoardAndKeepsSpecialMarbles) {
    shooter().SpawnBalls(T::Bomb);
    shooter().SpawnBalls(T::Sphere1, 1);
    const Sphere* bomb = slot(1);
    ChainLevel::Current().currentTypes = {{T::Sphere2, 3}};
    shooter().UpdateBalls();
    EXPECT_EQ(slot(0)->type, T::Sphere2);  // the only colour left
    EXPECT_EQ(slot(1), bomb);
    EXPECT_FALSE(shooter().applyUpdate);

    // With the board empty, any colour of the templates.
    ChainLevel::Current().currentTypes.clear();
    std::set<T> drawn;
    for (int i = 0; i < 30; ++i) {
        shooter().UpdateBalls();
        drawn.insert(slot(0)->type);
    }
    EXPECT_GE(drawn.size(), 3u);
    for (const T t : drawn)
        EXPECT_TRUE(IsNormalKind(t));
    Frames(1);
    EXPECT_EQ(Waiting(), 2);
}

// The cannon learns the board's colours only from the chain's colour event (through the
// level driver): a colour told gone is given up at the first frame without a move, a match
// refreshes at once, and a colour missing from the board but never told gone stays.
TEST_F(ShooterTest, TheCannonGivesUpColoursTheChainTellsGone) {
    ChainLevel& chain = ChainLevel::Current();
    chain.CountIn(T::Sphere1);
    chain.CountIn(T::Sphere2);
    shooter().SpawnBalls(T::Sphere1);
    shooter().ExchangeBalls();
    chain.CountOut(T::Sphere1);  // told: Sphere1 left the board
    EXPECT_EQ(slot(0)->type, T::Sphere1) << "not while the swap runs";
    ASSERT_TRUE(RunUntil([&] { return !shooter().isExchanging; }, 1.0f));
    Frames(1);
    EXPECT_EQ(slot(0)->type, T::Sphere2);
    EXPECT_EQ(slot(1)->type, T::Sphere2);

    // A Sphere3 that never was on the board is nothing the chain told gone.
    shooter().SpawnBalls(T::Sphere3, 1);
    Frames(3);
    EXPECT_EQ(slot(0)->type, T::Sphere3);
    // A match checks both marbles against the board, even when it took no colour off it.
    chain.BeginMatch();
    chain.EndMatch();
    EXPECT_EQ(slot(0)->type, T::Sphere2);
    EXPECT_EQ(Waiting(), 2);
}

TEST_F(ShooterTest, AimingTurnsOrSlidesTheCannon) {
    // A turning cannon points at the touch.
    const glm::vec3 pivot = pivotAt();
    const glm::vec3 touch = pivot + glm::vec3(3.0f, 3.0f, 0.0f);
    Tap(touch);
    const glm::vec3 d = glm::normalize(touch - pivot);
    ASSERT_TRUE(shooter().flyingBall);
    EXPECT_NEAR(glm::distance(shooter().flyingBall->flyingDirection, d), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(shooter().currentDirection, d), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(shooter().pivot()->rotation() * glm::vec3(0, 1, 0), d), 0.0f, 1e-5f);
    EXPECT_EQ(pivotAt(), pivot);

    for (const ShooterType type : {ShooterType::Up, ShooterType::Down}) {
        SCOPED_TRACE(static_cast<int>(type));
        Start(type);
        const glm::vec3 at = pivotAt();
        Tap({2.0f, 1.0f, 0.0f});
        ASSERT_TRUE(shooter().flyingBall);
        EXPECT_EQ(shooter().flyingBall->flyingDirection, glm::vec3(0, 1, 0));
        EXPECT_EQ(shooter().currentDirection, glm::vec3(0, 1, 0));
        EXPECT_EQ(pivotAt(), glm::vec3(2.0f, at.y, at.z));
        EXPECT_EQ(shooter().pivot()->rotation(), glm::quat(1, 0, 0, 0));
        // At the edges it slides only as far as its picture stays on the board.
        for (const float edge : {-4.4f, 4.4f}) {
            Frames(120);
            Tap({edge, 1.0f, 0.0f});
            ASSERT_TRUE(shooter().flyingBall);
            EXPECT_LE(std::abs(pivotAt().x) + cannon_scene::PICTURE_SIZE / 2.0f,
                      Camera::DESIGN_HALF_WIDTH + 1e-5f);
            EXPECT_GT(std::abs(pivotAt().x), 3.5f);
        }
    }
}

// The cannon's aim in degrees (0: along +x, 90: straight up).
float AimDegrees(const BallShooter& b) {
    return glm::degrees(std::atan2(b.currentDirection.y, b.currentDirection.x));
}

// Held Left/Right turn a turning cannon at the base rate, faster once held a moment; the
// picture turns with the aim, the other key turns it back, and a key pressed anew starts
// slow again.
TEST_F(ShooterTest, HeldArrowKeysTurnTheCannonFasterAfterAMoment) {
    constexpr float kFrame = 1.0f / 60.0f;
    const float start = AimDegrees(shooter());
    ASSERT_NEAR(start, 90.0f, 1e-4f);
    Input::PressKey("Left");
    Frames(12);  // 0.2 s: all of it at the base rate
    const float slow = AimDegrees(shooter()) - start;
    EXPECT_NEAR(slow, BallShooter::KEY_TURN_RATE * 12 * kFrame, 0.01f);
    Frames(30);  // past KEY_FAST_AFTER
    float before = AimDegrees(shooter());
    Frames(6);
    EXPECT_NEAR(AimDegrees(shooter()) - before, BallShooter::KEY_TURN_FAST_RATE * 6 * kFrame,
                0.01f);
    EXPECT_NEAR(glm::distance(shooter().pivot()->rotation() * glm::vec3(0, 1, 0),
                              shooter().currentDirection),
                0.0f, 1e-5f);
    EXPECT_FALSE(shooter().flyingBall) << "turning never fires";

    // Let go: the aim stays; Right turns the other way, slow again at first.
    Input::ReleaseKey("Left");
    Frames(10);
    before = AimDegrees(shooter());
    EXPECT_GT(before, start + 40.0f);
    Input::PressKey("Right");
    Frames(6);
    EXPECT_NEAR(AimDegrees(shooter()) - before, -BallShooter::KEY_TURN_RATE * 6 * kFrame, 0.01f);
    // Both held: neither wins and the aim stands still.
    Input::PressKey("Left");
    before = AimDegrees(shooter());
    Frames(6);
    EXPECT_EQ(AimDegrees(shooter()), before);
    Input::ReleaseAllKeys();

    // The step itself: degrees for a turning cannon, units for a sliding one.
    EXPECT_FLOAT_EQ(BallShooter::KeyAimStep(ShooterType::Rotate, 0.39f, 0.5f),
                    BallShooter::KEY_TURN_RATE * 0.5f);
    EXPECT_FLOAT_EQ(BallShooter::KeyAimStep(ShooterType::Rotate, 0.4f, 0.5f),
                    BallShooter::KEY_TURN_FAST_RATE * 0.5f);
    EXPECT_FLOAT_EQ(BallShooter::KeyAimStep(ShooterType::Up, 0.0f, 1.0f),
                    BallShooter::KEY_SLIDE_SPEED);
    EXPECT_FLOAT_EQ(BallShooter::KeyAimStep(ShooterType::Down, 1.0f, 1.0f),
                    BallShooter::KEY_SLIDE_FAST_SPEED);
}

// Up and Return fire along the aim the keys gave; Down swaps like Space; a whole notch of
// the wheel swaps, half notches add up to one.
TEST_F(ShooterTest, UpOrReturnFireAlongTheAimAndDownOrTheWheelSwap) {
    Input::PressKey("Right");
    Frames(30);
    Input::ReleaseKey("Right");
    Frames(1);
    const glm::vec3 aim = shooter().currentDirection;
    ASSERT_GT(aim.x, 0.3f);
    Sphere* current = slot(0);
    Input::PressKey("Up");
    Frames(1);
    ASSERT_EQ(shooter().flyingBall.get(), current);
    EXPECT_NEAR(glm::distance(current->flyingDirection, aim), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(shooter().currentDirection, aim), 0.0f, 1e-5f);
    Frames(40);  // the replace after the shot

    current = slot(0);
    Input::PressKey("Return");
    Frames(1);
    ASSERT_EQ(shooter().flyingBall.get(), current);
    EXPECT_NEAR(glm::distance(current->flyingDirection, aim), 0.0f, 1e-5f);
    Frames(40);

    for (const int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        Sphere* a = slot(0);
        Sphere* b = slot(1);
        if (way == 0) Input::PressKey("Down");
        if (way == 1) Input::ScrollWheel(-1.0f);
        if (way == 2) {
            Input::ScrollWheel(0.5f);
            Frames(1);
            EXPECT_EQ(slot(0), a) << "half a notch swaps nothing yet";
            Input::ScrollWheel(0.5f);
        }
        Frames(1);
        EXPECT_EQ(slot(0), b);
        EXPECT_EQ(slot(1), a);
        Frames(30);
    }
}

// A sliding cannon slides under held Left/Right instead of turning, within its limit, and
// Up fires straight up from where it stands.
TEST_F(ShooterTest, ArrowKeysSlideASlidingCannon) {
    constexpr float kFrame = 1.0f / 60.0f;
    for (const ShooterType type : {ShooterType::Up, ShooterType::Down}) {
        SCOPED_TRACE(static_cast<int>(type));
        Input::ReleaseAllKeys();
        Start(type);
        const glm::vec3 at = pivotAt();
        Input::PressKey("Right");
        Frames(12);
        EXPECT_NEAR(pivotAt().x - at.x, BallShooter::KEY_SLIDE_SPEED * 12 * kFrame, 1e-4f);
        EXPECT_EQ(pivotAt().y, at.y);
        EXPECT_EQ(shooter().currentDirection, glm::vec3(0, 1, 0));
        EXPECT_EQ(shooter().pivot()->rotation(), glm::quat(1, 0, 0, 0));
        Frames(90);  // past the edge
        EXPECT_FLOAT_EQ(pivotAt().x, cannon_scene::SLIDE_LIMIT);
        Input::ReleaseKey("Right");
        Input::PressKey("Left");
        Frames(30);
        Input::ReleaseKey("Left");
        const float x = pivotAt().x;
        EXPECT_LT(x, cannon_scene::SLIDE_LIMIT - 0.5f);
        Sphere* current = slot(0);
        ASSERT_NE(current, nullptr);
        ASSERT_TRUE(GameState::IsNormal());
        Input::PressKey("Up");
        Frames(1);
        ASSERT_EQ(shooter().flyingBall.get(), current);
        EXPECT_EQ(current->flyingDirection, glm::vec3(0, 1, 0));
        EXPECT_FLOAT_EQ(pivotAt().x, x) << "the shot leaves from where the keys put it";
    }
}

}  // namespace
}  // namespace orbrail

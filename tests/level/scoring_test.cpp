/*
 * Exercises scoring from the compliment table up to the progress bar. The table is checked on its
 * own; the other tests play the default level and call the level driver directly, so group sizes
 * and the order of shots and explosions are exact. An explosion raises the combo count and may
 * start a banner, while its bonus reaches the score later, when a trail arrives. Tests therefore
 * let game time pass before they read the score, and wait out one banner before expecting the
 * next.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "chain/mono_utils.h"
#include "chain/sphere.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "level/bonus_text.h"
#include "level/c_progress.h"
#include "level/compliment.h"
#include "level/score_number.h"
#include "support/level_scene.h"

namespace orbrail::testing_level {
namespace {

TEST(ComplimentTable, FirstMatchingRowDecides) {
    using T = Compliment::Type;
    // A row without a type expects no award at all, which differs from an award whose bonus is 0,
    // such as three marbles at combo 3.
    const struct {
        int exploded, combo;
        std::optional<T> type;
        int bonus;
    } cases[] = {
        {3, 1, std::nullopt, 0},
        {3, 2, std::nullopt, 0},
        {4, 2, std::nullopt, 0},
        {3, 3, T::Threehit, 0},
        {3, 4, T::Fourhit, 0},
        {3, 5, T::GoodJob, 500},
        {5, 1, T::GoodJob, 500},
        {6, 1, T::Welldone, 1000},
        {3, 6, T::Welldone, 1000},
        {7, 2, T::Great, 2000},
        {8, 1, T::Excellent, 4000},
        {9, 1, T::Awesome, 8000},
        {12, 1, T::Awesome, 8000},
        {3, 9, T::Awesome, 8000},
        {3, 14, T::Awesome, 8000},
        // The size rows come before the combo rows of the same bonus only by order:
        // 6 marbles as the fifth in a row give GoodJob, the first matching row.
        {6, 5, T::GoodJob, 500},
        {4, 4, T::Fourhit, 0},
    };
    for (const auto& c : cases) {
        const auto award = ComplimentFor(c.exploded, c.combo);
        SCOPED_TRACE(testing::Message() << c.exploded << " marbles, combo " << c.combo);
        // Stops the test on a mismatch, so past the next line both optionals hold a value and can
        // be dereferenced.
        ASSERT_EQ(award.has_value(), c.type.has_value());
        if (!award) continue;
        EXPECT_EQ(award->type, *c.type);
        EXPECT_EQ(award->bonus, c.bonus);
    }
}

// Group explosions and shots through the level driver, with game time passing between
// them as it does in play.
class ComboTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        PlayDefault();
        Seconds(4.5f);  // the wave is on the path
    }
    // Takes marbles from the front of the list. The size is capped because resize would otherwise
    // pad the vector with null pointers: asking for 6 when 4 exist gives 4. A test that depends on
    // an exact size has to assert it.
    std::vector<Sphere*> Group(int n) {
        std::vector<Sphere*> g = Marbles();
        g.resize(static_cast<std::size_t>(std::min<int>(n, static_cast<int>(g.size()))));
        return g;
    }
    // Tells the controller directly that a shot was fired. This is the point where a combo can
    // end: the count drops to 0 if nothing has exploded since the shot before.
    void Shot() {
        main().OnCannonShoot();
        Seconds(0.3f);
    }
    // Reports a group as exploded, which raises the combo count by one whether or not a shot came
    // first. That lets a test stand in for a chain reaction by calling it without Shot().
    void Explode(int n = 3) {
        main().GiveCompliment(Group(n));
        Seconds(0.3f);
    }
    // The banner's picture names of every show, in order.
    std::vector<std::string> Shown() { return shown_; }
    // Notes the banner's current picture if the animator has fired a trigger since the last call.
    // It adds at most one name per call, so call it after each explosion that may show a banner
    // and before the next one changes the picture.
    void Watch() {
        Compliment* c = main().compliment.get();
        const auto* a = c->anim.get();
        if (a->firedTriggers.size() > triggers_) {
            triggers_ = a->firedTriggers.size();
            shown_.push_back(c->sRenderer->sprite);
        }
    }
    // Outlasts the banner by a tenth of a second. Without this wait the next compliment would
    // arrive while one is showing and be dropped.
    void Idle() { Seconds(Compliment::SHOW_TIME + 0.1f); }

    std::size_t triggers_ = 0;
    std::vector<std::string> shown_;
};

// Rounds 1 and 2 earn no banner, rounds 3 and 4 earn banners worth 0, and round 5 earns GoodJob
// with 500. The final score is therefore the fifth bonus alone.
TEST_F(ComboTest, ThreeFourAndFiveInARowShowTheirBannersAndFiveGivesFiveHundred) {
    ASSERT_GE(Marbles().size(), 3u);
    for (int i = 0; i < 5; ++i) {
        Shot();
        Explode();
        Watch();
        Idle();
    }
    EXPECT_EQ(main().numContinuousExplode, 5);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"compliment/Threehit", "compliment/Fourhit",
                                                 "compliment/GoodJob"}));
    Seconds(3.0f);  // the trail has arrived
    EXPECT_EQ(ScoreNumber::instance->number(), 500);
}

TEST_F(ComboTest, NineMarblesAreAwesomeWhateverTheCombo) {
    // Only the count and the middle marble matter here.
    std::vector<Sphere*> nine;
    // Each pass starts again at the front of the list, so the nine entries are three marbles
    // repeated. The level then needs just three marbles on the path.
    for (int i = 0; i < 3; ++i)
        for (Sphere* s : Group(3))
            nine.push_back(s);
    ASSERT_EQ(nine.size(), 9u);
    Shot();
    main().GiveCompliment(nine);
    Watch();
    EXPECT_EQ(main().numContinuousExplode, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"compliment/Awesome"});
    Seconds(3.0f);
    EXPECT_EQ(ScoreNumber::instance->number(), 8000);
}

// The count goes 1, 2, stays 2 through the third shot, and becomes 3 with the late explosion. The
// fourth shot keeps 3 because of that explosion; the fifth finds none since the fourth and resets
// to 0.
TEST_F(ComboTest, AShotThatExplodesNothingBreaksTheComboAtTheNextShotOnly) {
    Shot();
    Explode();
    Shot();
    Explode();
    Shot();  // explodes nothing itself ...
    EXPECT_EQ(main().numContinuousExplode, 2) << "the combo is not broken at once";
    Explode();  // ... but the gap it left closes and explodes: still a combo
    Watch();
    EXPECT_EQ(main().numContinuousExplode, 3);
    EXPECT_EQ(Shown(), std::vector<std::string>{"compliment/Threehit"});
    Shot();  // the chain reaction counted as a success: no break
    EXPECT_EQ(main().numContinuousExplode, 3);
    Shot();  // nothing exploded since the previous shot
    EXPECT_EQ(main().numContinuousExplode, 0);
}

// Five marbles at combo 1 give 500 and six at combo 2 give 1000. The second call comes two frames
// later, while the first banner is up, so a single trigger is fired but the score still ends at
// 1500.
TEST_F(ComboTest, AComplimentDuringAnotherIsDroppedButBothBonusesArePaid) {
    const std::vector<Sphere*> five = Group(5);
    ASSERT_EQ(five.size(), 5u);
    main().GiveCompliment(five);
    Frames(2);
    main().GiveCompliment(Group(6));
    EXPECT_EQ(main().compliment->anim->firedTriggers.size(), 1u);
    Seconds(3.0f);
    EXPECT_EQ(ScoreNumber::instance->number(), 500 + 1000);
    Idle();
    EXPECT_TRUE(main().compliment->IsAvailable2Show()) << "the banner returns to Idle";
}

TEST_F(ComboTest, TheBonusReachesTheScoreOnlyAfterItsTrail) {
    const glm::vec3 from{0.0f, -6.0f, 0.0f};
    const glm::vec3 target = MonoUtils::instance->scoreMoveTarget->position();
    // Travel time is distance over trail speed. The score is read 0.05 s before and 0.05 s after
    // that moment, which pins the payment to the trail's arrival.
    const float travel = glm::distance(from, target) / MainController::BONUS_TRAIL_SPEED;
    ASSERT_GT(travel, 1.0f);
    main().GiveCompliment(from, 1000);
    Seconds(travel - 0.05f);
    EXPECT_EQ(ScoreNumber::instance->number(), 0);
    Seconds(0.1f);
    EXPECT_EQ(ScoreNumber::instance->number(), 1000);
}

TEST_F(ComboTest, TheBonusTextShowsPlusTheAmountAndFadesAway) {
    main().GiveCompliment(glm::vec3(1.0f, 0.0f, 0.0f), 500);
    Frames(2);
    std::vector<BonusText*> texts = FindObjectsOfType<BonusText>();
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(texts[0]->textMeshs.size(), 2u);
    for (const auto& t : texts[0]->textMeshs)
        EXPECT_EQ(t->text, "+500");
    Seconds(1.2f);
    EXPECT_TRUE(FindObjectsOfType<BonusText>().empty());
}

// A large bonus won at the edge of the board shows its whole text inside the play area, in
// the counter's number form; the counter shows the same form.
TEST_F(ComboTest, ABonusTextAtTheEdgeStaysInsideThePlayArea) {
    // Tries both sides, since the text has to be pushed right at one edge and left at the other.
    // The 1.2 s wait at the end of a pass lets the old text vanish, or the second pass would find
    // two texts.
    for (const float x : {-4.4f, 4.4f}) {
        main().GiveCompliment(glm::vec3(x, 7.9f, 0.0f), 8000);
        Frames(2);
        std::vector<BonusText*> texts = FindObjectsOfType<BonusText>();
        ASSERT_EQ(texts.size(), 1u);
        const TextRenderer& face = *texts[0]->textMeshs[1];
        EXPECT_EQ(face.text, "+8 000");
        // The text is centred on its node, so half the estimated width is taken to either side of
        // the position.
        const float half = BonusText::EstimatedWidth(face.text.size(), face.fontSize) / 2.0f;
        const glm::vec3 at = texts[0]->node()->position();
        EXPECT_GE(at.x - half, -Camera::DESIGN_HALF_WIDTH) << x;
        EXPECT_LE(at.x + half, Camera::DESIGN_HALF_WIDTH) << x;
        EXPECT_LE(at.y + face.fontSize / 2.0f, Camera::DESIGN_HALF_HEIGHT) << x;
        Seconds(1.2f);
    }
    ScoreNumber::instance->AddScore(22558);
    // Two passes paid 8000 each, so 16000 + 22558 = 38558, long enough to show the space between
    // thousands.
    ASSERT_EQ(ScoreNumber::instance->number(), 16000 + 22558);
    EXPECT_EQ(ScoreNumber::instance->GetComponent<TextRenderer>()->text, "38 558");
}

class ProgressTest : public LevelTest {
  protected:
    void SetUp() override {
        LevelTest::SetUp();
        PlayDefault();
    }
    CProgress& bar() { return *main().progress; }
};

// With a full score of 3000, 999 reaches no mark. Adding 1500 makes 2499 and passes two marks in
// one call, so the bar has to catch up on both stars. The last addition goes far beyond 3000,
// where the width must stop at maxWidth.
TEST_F(ProgressTest, ABigBonusPassesSeveralMarksAtOnceAndShowsTheirStars) {
    bar().maxProgress = 3000.0f;
    ScoreNumber::instance->AddScore(999);
    EXPECT_EQ(bar().GetReachedTarget(), 0);
    ScoreNumber::instance->AddScore(1500);
    EXPECT_EQ(bar().GetReachedTarget(), 2);
    EXPECT_TRUE(bar().stars[0]->activeSelf());
    EXPECT_TRUE(bar().stars[1]->activeSelf());
    EXPECT_FALSE(bar().stars[2]->activeSelf());
    ScoreNumber::instance->AddScore(100000);
    EXPECT_EQ(bar().GetReachedTarget(), 3);
    EXPECT_FLOAT_EQ(bar().GetComponent<SpriteRenderer>()->size.x, bar().maxWidth);
}

// A full score of 0 cannot serve as a divisor. The bar must stay at width 0 with no marks reached,
// while the score itself still rises to 5000.
TEST_F(ProgressTest, WithNoFullScoreTheBarStandsStillButTheScoreCounts) {
    bar().maxProgress = 0.0f;
    ScoreNumber::instance->AddScore(5000);
    EXPECT_EQ(ScoreNumber::instance->number(), 5000);
    EXPECT_FLOAT_EQ(bar().Current(), 5000.0f);
    EXPECT_EQ(bar().GetReachedTarget(), 0);
    EXPECT_FLOAT_EQ(bar().GetComponent<SpriteRenderer>()->size.x, 0.0f);
}

// Checks the value the level start gives the bar; the tests above replace it with their own.
TEST_F(ProgressTest, TheLevelScoreFillsTheBar) {
    EXPECT_FLOAT_EQ(bar().maxProgress, static_cast<float>(SphereController::attacks()->score));
}

}  // namespace
}  // namespace orbrail::testing_level

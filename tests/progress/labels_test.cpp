/*
 * Checks how counts and durations become label text, and how two label components count down over
 * frames. The plain formatters are called directly, while the components sit on a real label node
 * and are driven by running engine frames. Two clocks are in play: engine frames pace the ticks,
 * and the wall clock decides whether a stamped action is available. The saved game and the wall
 * clock are replaced before the label is built and put back afterwards.
 */
#include <string>
#include <utility>
#include <vector>

#include "engine/node.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "platform/wall_clock.h"
#include "progress/c_extension.h"
#include "progress/c_utils_clock.h"
#include "progress/clock_text.h"
#include "progress/number_text.h"
#include "progress/time_text.h"
#include "progress/timer_text.h"
#include "support/engine_test.h"
#include "support/prefs_test.h"

namespace orbrail {
namespace {

// A label node with its text, in a fresh engine and a fresh saved game.
class LabelTest : public EngineTest {
  protected:
    void SetUp() override {
        prefs = std::make_shared<MemoryPrefsStore>();
        CPlayerPrefs::Current().SetStore(prefs);
        WallClock::Set(1'800'000'000.0);
        label = Node::Create("label");
        text = label->AddComponent<TextRenderer>();
    }
    void TearDown() override {
        CPlayerPrefs::Current().SetStore(nullptr);
        WallClock::UseSystem();
    }

    // Runs frames until `frames` have passed, recording each change of the text with the
    // frame in which it was seen.
    void Record(int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            // The comparison is with the last recorded text, so a second call carries on from the
            // first and adds an entry only when the text differs.
            if (changes.empty() || changes.back().second != text->text) {
                changes.push_back({Time::frameCount(), text->text});
            }
        }
    }

    std::shared_ptr<MemoryPrefsStore> prefs;
    Node* label = nullptr;
    TextRenderer* text = nullptr;
    std::vector<std::pair<std::int64_t, std::string>> changes;
};

TEST(NumberTextTest, CountsShowInGroupsOfThree) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0"},         {999, "999"},         {1000, "1 000"},         {22558, "22 558"},
        {100000, "100 000"}, {1234567, "1 234 567"}, {-1000, "-1 000"}, {-999, "-999"}};
    // The minus sign does not count as a digit: -999 stays whole and -1000 gets a single space.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(NumberText::Grouped(value), text) << value;
}

TEST(TimeTextTest, SplitsSecondsAsADuration) {
    EXPECT_EQ(TimeText::HoursMinutesSeconds(3725), "01:02:05");
    EXPECT_EQ(TimeText::HoursMinutesSeconds(25 * 3600), "01:00:00");  // days are not shown
    EXPECT_EQ(TimeText::HoursMinutesSeconds(-4), "00:00:00");
    // 3725 s is 1 h 2 min 5 s. Hours with seconds but no minutes, and no field at all, both fall
    // back to minutes and seconds, so the hour is lost and "02:05" comes out.
    EXPECT_EQ(TimeText::Fields(3725, true, true, true), "01:02:05");
    EXPECT_EQ(TimeText::Fields(3725, true, true, false), "01:02");
    EXPECT_EQ(TimeText::Fields(3725, false, true, true), "02:05");
    EXPECT_EQ(TimeText::Fields(3725, true, false, true), "02:05");
    EXPECT_EQ(TimeText::Fields(3725, false, false, false), "02:05");
    EXPECT_EQ(TimeText::MinutesSeconds("Next in ", 125), "Next in 02:05");
}

TEST_F(LabelTest, CExtensionSetsTextOnlyWhereThereIsOne) {
    CExtension::SetText(label, "hello");
    EXPECT_EQ(text->text, "hello");
    Node* bare = Node::Create("bare");
    CExtension::SetText(bare, "ignored");  // no text component: nothing happens
    CExtension::SetText(nullptr, "ignored");
    CExtension::SetTimeText(*text, "T-", 61);
    EXPECT_EQ(text->text, "T-01:01");
}

TEST_F(LabelTest, TimerCountsDownFromThreeThenCompletesOnce) {
    auto* timer = label->AddComponent<TimerText>();
    timer->countUp = false;
    timer->runOnStart = true;
    timer->timeValue = 3;
    int completed = 0;
    timer->onCountDownComplete = [&] { ++completed; };

    // At 60 frames a second this covers the four texts from 3 down to 0. Completion does not come
    // with the text "00:00" but a tick later, which is why the timer still runs here and the next
    // 60 frames finish it.
    Record(60 * 4);
    ASSERT_EQ(changes.size(), 4u);
    const std::vector<std::string> texts = {"00:03", "00:02", "00:01", "00:00"};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        EXPECT_EQ(changes[i].second, texts[i]);
        if (i > 0) {
            EXPECT_EQ(changes[i].first - changes[i - 1].first, 60) << i;  // one second apart
        }
    }
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(timer->isRunning);
    Record(60);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(timer->isRunning);
    Record(180);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(text->text, "00:00");
}

TEST_F(LabelTest, TimerSetTimeStopAndRestartCountOnce) {
    auto* timer = label->AddComponent<TimerText>();
    Frames(1);
    EXPECT_EQ(text->text, "00:00");  // shown before the first frame, not running
    timer->SetTime(-5);
    EXPECT_EQ(timer->timeValue, 0);
    timer->SetTime(3725);
    // The timer shows minutes and seconds only, so the hour in 3725 s does not appear, while
    // timeValue keeps the full number.
    EXPECT_EQ(text->text, "02:05");

    timer->Run();
    Frames(60);
    EXPECT_EQ(timer->timeValue, 3726);
    timer->Stop();
    timer->Run();  // a restart right after a stop must not leave two counts running
    Frames(120);
    // Two seconds add 2 to 3726. Had the count from before Stop survived beside the new one, the
    // value would be 3730.
    EXPECT_EQ(timer->timeValue, 3728);
}

TEST_F(LabelTest, ClockShowsTimeLeftWithoutDays) {
    auto* clock = label->AddComponent<ClockText>();
    clock->action = "gift";
    CUtils::SetActionTime("gift");
    clock->duration = 3725;
    clock->UpdateTimeClockText();
    EXPECT_EQ(text->text, "01:02:05");
    clock->duration = 25 * 3600;
    clock->UpdateTimeClockText();
    EXPECT_EQ(text->text, "01:00:00");
    // Only the text drops the whole day: remainingTime keeps all 90000 seconds.
    EXPECT_EQ(clock->remainingTime, 25 * 3600);
}

TEST_F(LabelTest, ClockCountsDownToCompletion) {
    auto* clock = label->AddComponent<ClockText>();
    clock->action = "spin";
    clock->duration = 3;
    clock->availableFirstTime = false;  // never stamped: the period starts now
    clock->contentWhenComplete = "Spin!";
    int completed = 0;
    clock->onClockComplete = [&] { ++completed; };

    clock->ShowClockText();
    clock->ShowClockText();  // shown again: still one count-down
    EXPECT_EQ(CUtils::GetActionTime("spin"), 1'800'000'000.0);
    EXPECT_EQ(text->text, "00:00:03");
    Record(60 * 3 + 1);
    ASSERT_EQ(changes.size(), 4u);
    const std::vector<std::string> texts = {"00:00:03", "00:00:02", "00:00:01", "Spin!"};
    for (std::size_t i = 0; i < changes.size(); ++i)
        EXPECT_EQ(changes[i].second, texts[i]);
    // The gap is measured from the second entry because the first text was already on the label
    // before recording began, so its frame does not mark a change. From "00:00:02" to the
    // completion text is two ticks, or 120 frames.
    EXPECT_EQ(changes[3].first - changes[1].first, 120);
    EXPECT_EQ(completed, 1);

    // Available: completes at once.
    WallClock::Advance(3.0);
    clock->ShowClockText();
    EXPECT_EQ(completed, 2);
    EXPECT_EQ(text->text, "Spin!");
}

}  // namespace
}  // namespace orbrail

/*
 * Checks the scripts that drive a play without a player: reading and writing their events, and
 * feeding them to the input service and the wall clock. Text goes through ParseScript into events
 * sorted by time, and ScriptPlayer then plays those that are due when it is told the tick at which
 * a frame ends. The player tests step it by hand, so they choose the frames and must call
 * Input::EndFrame between them, or a press or release would still look new in the next frame.
 * Tests that move the wall clock put the system clock back at their end.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "app/headless_runner.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/time.h"
#include "platform/wall_clock.h"
#include "play/script.h"
#include "play/script_player.h"

namespace orbrail {
namespace {

using Kind = ScriptEvent::Kind;

// The name given here is no file on disk; it is the prefix that the tests of error messages look
// for.
std::vector<ScriptEvent> Parse(const std::string& text) {
    std::istringstream in(text);
    return ParseScript(in, "play.jsonl");
}

TEST(Script, ReadsLinesOrAnArrayInTimeOrderAndWritesBackTheSameEvents) {
    const std::string lines = R"(# a comment, then a blank line

{"t":2.5,"do":"key","key":"Escape"}
{"t":1.5,"do":"press","x":0.25,"y":-2,"device":"touch"}
{"t":1.5,"do":"release"}
{"t":0,"do":"setCannon","current":"Sphere2","next":"Bomb"}
{"t":2.0,"do":"tapCannon"}
{"t":3.0,"do":"tap","control":"shop.buy.3"}
{"t":4.0,"do":"advanceClock","seconds":-90061.5}
{"t":5.0,"do":"hover","x":1.5,"y":3}
{"t":6.0,"do":"keyDown","key":"Left"}
{"t":6.5,"do":"keyUp","key":"Left"})";
    const auto events = Parse(lines);
    ASSERT_EQ(events.size(), 10u);
    // The text is out of order on purpose: the key at 2.5 s comes first and setCannon at 0 s
    // fourth. Press and release share 1.5 s and must keep the order they were written in, or the
    // release would come before its press.
    const std::vector<Kind> order = {
        Kind::SetCannon, Kind::Press,        Kind::Release, Kind::TapCannon, Kind::Key,
        Kind::Tap,       Kind::AdvanceClock, Kind::Hover,   Kind::KeyDown,   Kind::KeyUp};
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(events[i].kind, order[i]) << i;
    EXPECT_DOUBLE_EQ(events[1].x, 0.25);
    EXPECT_DOUBLE_EQ(events[1].y, -2.0);
    EXPECT_EQ(events[1].device, "touch");
    EXPECT_EQ(events[2].device, "") << "no device given";
    EXPECT_EQ(events[4].key, "Escape");
    EXPECT_EQ(events[0].next, "Bomb");
    EXPECT_EQ(events[5].control, "shop.buy.3");
    EXPECT_DOUBLE_EQ(events[6].seconds, -90061.5);
    EXPECT_DOUBLE_EQ(events[7].x, 1.5);
    EXPECT_DOUBLE_EQ(events[7].y, 3.0);

    // The size is 1 while only the bracket is there, so the first event gets no comma. Comparing
    // whole events afterwards means every field has to survive the trip through ScriptLine.
    std::string array = "[";
    for (const ScriptEvent& e : events)
        array += (array.size() > 1 ? "," : "") + ScriptLine(e);
    EXPECT_EQ(Parse(array + "]"), events);
}

TEST(Script, RecordedFrameTimesReadBackAsTheSameTicks) {
    // Most frame ends, such as 1/60 s, have no exact decimal form. The values lie around one
    // second (59 to 61), just before one minute (3599) and at one hour (216000 / 60 = 3600 s),
    // where the written time needs more digits.
    for (const std::int64_t frame : {1, 7, 59, 60, 61, 3599, 216000}) {
        ScriptEvent e;
        e.kind = Kind::Release;
        // Multiplied as integers and divided once as doubles, so the time carries a single
        // rounding.
        e.t = static_cast<double>(frame * Time::HEADLESS_FRAME_TICKS) /
              static_cast<double>(Time::TICKS_PER_SECOND);
        const auto back = Parse(ScriptLine(e));
        ASSERT_EQ(back.size(), 1u);
        // Compared exactly, since one tick too many would put the event past the end of its frame
        // and play it a frame late.
        EXPECT_EQ(back[0].Tick(), frame * Time::HEADLESS_FRAME_TICKS) << frame;
    }
}

TEST(Script, BrokenEventsNameTheFileTheLineAndTheMember) {
    // A line is named by its number from 1, with comment and blank lines counted; an array entry
    // by its index from 0. The number 1e400 does not fit a double, so reading fails before any
    // member is known and only the line or the list is named; 1e300 does fit and is refused as the
    // value of its member.
    const struct {
        const char* text;
        const char* where;
    } cases[] = {
        {R"({"do":"release"})", "line 1.t"},
        {R"({"t":-1,"do":"release"})", "line 1.t"},
        {R"({"t":"soon","do":"release"})", "line 1.t"},
        {R"({"t":1})", "line 1.do"},
        {R"({"t":1,"do":"jump"})", "line 1.do"},
        {R"({"t":1,"do":"press","y":2})", "line 1.x"},
        {R"({"t":1,"do":"hover","x":2})", "line 1.y"},
        {R"({"t":1,"do":"key"})", "line 1.key"},
        {R"({"t":1,"do":"key","key":""})", "line 1.key"},
        {R"({"t":1,"do":"key","key":"Esc"})", "line 1.key"},
        {"{\"t\":0,\"do\":\"release\"}\n{\"t\":1,\"do\":\"keyDown\",\"key\":\"left\"}",
         "line 2.key"},
        {R"({"t":1,"do":"keyUp","key":"F13"})", "line 1.key"},
        {R"({"t":1,"do":"keyUp"})", "line 1.key"},
        {R"({"t":1,"do":"tap"})", "line 1.control"},
        {R"({"t":1,"do":"tap","control":7})", "line 1.control"},
        {R"({"t":1,"do":"setCannon","current":"Sphere9","next":"Bomb"})", "line 1.current"},
        {"# first\n\n{\"t\":1,\"do\":", "line 3"},
        {"[1]", "event[0]"},
        {R"({"t":1,"do":"press","x":1e400,"y":2})", "line 1"},
        {R"([{"t":1e400,"do":"release"}])", "the event list"},
        {R"({"t":1,"do":"press","x":1e300,"y":2})", "line 1.x"},
        {"[{\"t\":1,\"do\":\"release\"},{\"t\":1}]", "event[1].do"},
        {R"({"t":1,"do":"advanceClock"})", "line 1.seconds"},
        {R"({"t":1,"do":"release","device":"joystick"})", "line 1.device"},
        {R"({"t":1,"do":"release","device":2})", "line 1.device"},
        {R"({"t":1,"do":"advanceClock","seconds":"1d"})", "line 1.seconds"},
        {R"({"t":1,"do":"advanceClock","seconds":1e300})", "line 1.seconds"},
    };
    for (const auto& c : cases) {
        try {
            Parse(c.text);
            // Reached only when Parse did not throw; it records the failure without throwing, so
            // the remaining rows are still tried.
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const ScriptError& e) {
            // Only the file and the place are matched, which leaves the wording after them free to
            // change.
            EXPECT_NE(std::string(e.what()).find(std::string("play.jsonl: ") + c.where),
                      std::string::npos)
                << e.what();
        }
    }
    // Only a regular file is read: a folder is not an empty script, a device is not read on.
    for (const char* file : {"/nonexistent/play.jsonl", "/tmp", "/dev/zero"}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(LoadScript(file), ScriptError);
    }
}

// The player feeds the input service the way a pointer would.
TEST(ScriptPlayer, FeedsEventsAtTheFrameThatReachesTheirTime) {
    Engine engine;
    std::vector<ScriptEvent> events = Parse(R"({"t":0.02,"do":"press","x":1,"y":2}
{"t":0.05,"do":"press","x":-1,"y":3}
{"t":0.05,"do":"key","key":"Space"}
{"t":0.1,"do":"release"}
{"t":0.2,"do":"tapCannon"})");
    ScriptPlayer player(std::move(events));
    std::vector<double> played;
    // The event handed over carries the time of the frame it ran in, not the one in the script:
    // the press written at 0.02 s arrives as 2/60 s.
    player.onPlayed = [&played](const ScriptEvent& e) { played.push_back(e.t); };
    // Passes the tick at which frame n ends. It does not end the input frame, so the test does
    // that itself once it has looked at the state.
    const auto frame = [&](int n) {
        player.BeforeFrame(static_cast<std::int64_t>(n) * Time::HEADLESS_FRAME_TICKS);
    };
    frame(1);  // ends at 0.0167 s: nothing due
    EXPECT_FALSE(Input::PointerHeld());
    frame(2);  // ends at 0.0333 s: the first press
    EXPECT_TRUE(Input::PointerDown());
    EXPECT_NEAR(Input::PointerWorld().x, 1.0f, 1e-3f);
    EXPECT_NEAR(Input::PointerWorld().y, 2.0f, 1e-3f);
    Input::EndFrame();
    frame(3);  // ends at 0.05 s: a press while held only moves the pointer
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_FALSE(Input::PointerDown());
    EXPECT_NEAR(Input::PointerWorld().x, -1.0f, 1e-3f);
    EXPECT_TRUE(Input::KeyDown("Space"));
    Input::EndFrame();
    // Frames 4 and 5 can be left out because the player goes by the tick alone; the release at 0.1
    // s is due exactly at the end of frame 6.
    frame(6);
    EXPECT_TRUE(Input::PointerUp());
    Input::EndFrame();
    // 0.2 s is the end of frame 12. This one event spans two frames, so the player has to keep the
    // release for its next call.
    frame(12);  // the tap: down this frame ...
    EXPECT_TRUE(Input::PointerDown());
    Input::EndFrame();
    frame(13);  // ... and up the next
    EXPECT_TRUE(Input::PointerUp());
    EXPECT_TRUE(player.Finished());
    // The release that ends the tap is not reported as an event of its own, so five lines give
    // five calls.
    ASSERT_EQ(played.size(), 5u);
    EXPECT_NEAR(played[0], 2.0 / 60.0, 1e-12) << "recorded at the frame it ran in";
    EXPECT_NEAR(played[4], 12.0 / 60.0, 1e-12);
}

// Each event tells the device it was made with: the one given, else the keyboard for a key
// and the mouse for the rest.
TEST(ScriptPlayer, EventsSayWhichDeviceThePlayerUsed) {
    Engine engine;
    ScriptPlayer player(Parse(R"({"t":0.02,"do":"press","x":1,"y":2,"device":"touch"}
{"t":0.05,"do":"key","key":"Space"}
{"t":0.1,"do":"release"}
{"t":0.15,"do":"advanceClock","seconds":1}
{"t":0.2,"do":"advanceClock","seconds":1,"device":"pad"})"));
    // Event times map to the first frame that ends at or after them: 0.02 s to frame 2, 0.05 to 3,
    // 0.1 to 6, 0.15 to 9 and 0.2 to 12.
    const auto deviceAfter = [&](int frame) {
        player.BeforeFrame(static_cast<std::int64_t>(frame) * Time::HEADLESS_FRAME_TICKS);
        return Input::LastDevice();
    };
    EXPECT_EQ(deviceAfter(1), InputDevice::Mouse) << "the mouse until told otherwise";
    EXPECT_EQ(deviceAfter(2), InputDevice::Touch);
    EXPECT_EQ(deviceAfter(3), InputDevice::Keyboard);
    // The release names no device and counts as the mouse, even though the press before it was a
    // touch.
    EXPECT_EQ(deviceAfter(6), InputDevice::Mouse);
    EXPECT_EQ(deviceAfter(9), InputDevice::Mouse) << "a clock step uses no device";
    // A clock step leaves the device alone only when it names none; this one says "pad".
    EXPECT_EQ(deviceAfter(12), InputDevice::Pad);
    // The two clock steps moved the wall clock, which would otherwise stay moved for the tests
    // that follow.
    WallClock::UseSystem();
}

// "key" presses a key for one frame; keyDown holds it until its keyUp. Every key name
// the game reads is accepted, and the message of an unknown one names it and the line.
TEST(ScriptPlayer, KeysArePressedForAFrameOrHeldUntilTheirKeyUp) {
    Engine engine;
    ScriptPlayer player(Parse(R"({"t":0.02,"do":"key","key":"Up"}
{"t":0.02,"do":"keyDown","key":"Left"}
{"t":0.1,"do":"keyUp","key":"Left"})"));
    // Unlike the helper of the first player test, this one ends the previous input frame itself,
    // so the state can be read right after each call.
    const auto frame = [&](int n) {
        Input::EndFrame();
        player.BeforeFrame(static_cast<std::int64_t>(n) * Time::HEADLESS_FRAME_TICKS);
    };
    frame(2);
    EXPECT_TRUE(Input::KeyDown("Up"));
    EXPECT_TRUE(Input::KeyDown("Left"));
    EXPECT_TRUE(Input::KeyHeld("Left"));
    EXPECT_EQ(Input::LastDevice(), InputDevice::Keyboard);
    frame(3);
    EXPECT_FALSE(Input::KeyHeld("Up")) << "a key event is up again a frame later";
    // KeyDown is true only in the frame the key goes down, while KeyHeld stays true until the
    // keyUp at 0.1 s, the end of frame 6.
    EXPECT_FALSE(Input::KeyDown("Left"));
    EXPECT_TRUE(Input::KeyHeld("Left"));
    frame(5);
    EXPECT_TRUE(Input::KeyHeld("Left"));
    frame(6);
    EXPECT_FALSE(Input::KeyHeld("Left"));
    EXPECT_TRUE(player.Finished());

    for (const char* name : {"Left", "Right", "Up", "Down", "Return", "Space", "Escape", "P", "1",
                             "5", "F1", "F11", "F12", "PageUp", "Home"})
        EXPECT_TRUE(IsKeyName(name)) << name;
    // Names must match exactly: case counts, function keys run from F1 to F12 without a leading
    // zero, and "11" is not a key although "1" is.
    for (const char* name : {"", "p", "F0", "F13", "F01", "Enter", "Esc", "LEFT", "11"})
        EXPECT_FALSE(IsKeyName(name)) << name;
    try {
        Parse("{\"t\":1,\"do\":\"keyDown\",\"key\":\"Enter\"}");
        ADD_FAILURE() << "Enter was accepted";
    } catch (const ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("play.jsonl: line 1.key \"Enter\" is not a key name"),
                  std::string::npos)
            << e.what();
    }
}

TEST(ScriptPlayer, AdvanceClockMovesTheWallClockAtItsFrame) {
    Engine engine;
    // A fixed start makes the sums below exact and independent of the real time.
    WallClock::Set(1000.0);
    ScriptPlayer player(Parse(R"({"t":0.05,"do":"advanceClock","seconds":172800}
{"t":0.05,"do":"advanceClock","seconds":-0.5})"));
    player.BeforeFrame(2 * Time::HEADLESS_FRAME_TICKS);
    EXPECT_DOUBLE_EQ(WallClock::Now(), 1000.0);
    player.BeforeFrame(3 * Time::HEADLESS_FRAME_TICKS);
    // Both steps fall due in frame 3 and add up: two days forward and half a second back give
    // 173799.5.
    EXPECT_DOUBLE_EQ(WallClock::Now(), 1000.0 + 172800.0 - 0.5);
    WallClock::UseSystem();
}

TEST(ScriptPlayer, ClockOptionTakesSecondsSince1970Only) {
    EXPECT_EQ(ParseClock("1798761600"), 1798761600.0);
    EXPECT_EQ(ParseClock("0.25"), 0.25);
    // The whole text has to be a plain number: strtod would take "nan", "inf" and "0x10", and
    // would stop quietly before the blank in "12 ".
    for (const char* bad : {"", "-1", "1e11", "nan", "inf", "12 ", "0x10", "noon"})
        EXPECT_FALSE(ParseClock(bad)) << bad;
}

}  // namespace
}  // namespace orbrail

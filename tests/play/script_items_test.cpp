/*
 * Checks how script lines for the spawnItem and setCannon events are read and written. Text goes
 * through ParseScript under the name s.jsonl, which error messages then carry. Good lines are
 * parsed, written back and parsed again, while lines with one bad member must throw a ScriptError
 * that names it.
 */
#include <sstream>

#include <gtest/gtest.h>

#include "play/script.h"

namespace orbrail {
namespace {

std::vector<ScriptEvent> ParseText(const std::string& text) {
    std::istringstream in(text);
    return ParseScript(in, "s.jsonl");
}

TEST(ScriptItems, SpawnItemAndColourShotsReadAndWriteBack) {
    const auto events = ParseText(R"({"t":1,"do":"spawnItem","kind":"ItemRainBomb","x":-1.5,"y":2})"
                                  "\n"
                                  R"({"t":2,"do":"setCannon","current":"Color3","next":"Bomb"})");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, ScriptEvent::Kind::SpawnItem);
    EXPECT_EQ(events[0].item, "ItemRainBomb");
    EXPECT_DOUBLE_EQ(events[0].x, -1.5);
    EXPECT_DOUBLE_EQ(events[0].y, 2.0);
    EXPECT_EQ(events[1].current, "Color3");
    // Each event must survive writing and reading, so a member dropped on either side shows as a
    // difference.
    for (const ScriptEvent& e : events)
        EXPECT_EQ(ParseText(ScriptLine(e)), std::vector<ScriptEvent>{e});
    EXPECT_EQ(ColourShotIndex("Color1"), 0);
    EXPECT_EQ(ColourShotIndex("Color5"), 4);
    // Only the exact names Color1 to Color5 count: a missing digit, 0, 6, a second digit and a
    // small c are refused.
    for (const char* no : {"Color", "Color0", "Color6", "Color12", "color1"})
        EXPECT_FALSE(ColourShotIndex(no)) << no;
}

TEST(ScriptItems, BadEventsNameTheMember) {
    const struct {
        const char* line;
        const char* where;
    } cases[] = {
        {R"({"t":1,"do":"spawnItem","kind":"ItemGold","x":0,"y":0})", "line 1.kind"},
        {R"({"t":1,"do":"spawnItem","x":0,"y":0})", "line 1.kind"},
        {R"({"t":1,"do":"spawnItem","kind":"ItemPause","y":0})", "line 1.x"},
        {R"({"t":1,"do":"spawnItem","kind":"ItemPause","x":0,"y":"up"})", "line 1.y"},
        {R"({"t":1,"do":"setCannon","current":"Color6","next":"Bomb"})", "line 1.current"},
        {R"({"t":1,"do":"setCannon","current":"Bomb","next":"Pusher"})", "line 1.next"},
    };
    for (const auto& c : cases) {
        try {
            ParseText(c.line);
            ADD_FAILURE() << c.line << " was accepted";
        } catch (const ScriptError& e) {
            // Only the start of the message is fixed: file, line and member.
            EXPECT_NE(std::string(e.what()).find(std::string("s.jsonl: ") + c.where),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace orbrail

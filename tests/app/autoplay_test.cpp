#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"

namespace orbrail {
namespace {

using nlohmann::json;

const std::filesystem::path kLevels = ORBRAIL_SOURCE_DIR "/assets/levels";

json Play(const std::string& level, std::uint64_t seed) {
    HeadlessRunOptions o;
    o.levelFile = kLevels / level;
    o.seed = seed;
    o.frames = 60 * 60 * 10;
    o.untilEnd = true;
    o.autoplay = true;
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadlessLevel(o, out, err), 0) << err.str();
    return json::parse(out.str());
}

// The bot wins the opening levels, with a turning cannon and with a sliding one, and a
// seed replays the same game to the last frame.
TEST(Autoplay, WinsOpeningLevelsAndReplaysASeed) {
    for (const char* level : {"Level_1.json", "Level_5.json"}) {
        SCOPED_TRACE(level);
        const json first = Play(level, 7);
        EXPECT_EQ(first["result"], "won") << first.dump();
        EXPECT_GT(first["score"].get<int>(), 0);
        const json again = Play(level, 7);
        EXPECT_EQ(again.dump(), first.dump());
        EXPECT_NE(Play(level, 8)["hash"], first["hash"]);
    }
}

}  // namespace
}  // namespace orbrail

#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"

namespace orbrail {
namespace {

using nlohmann::json;

const std::filesystem::path kLevels = ORBRAIL_SOURCE_DIR "/assets/levels";

json Play(const std::string& level, std::uint64_t seed, int frames = 60 * 60 * 10) {
    HeadlessRunOptions o;
    o.levelFile = kLevels / level;
    o.seed = seed;
    o.frames = frames;
    o.untilEnd = true;
    o.autoplay = true;
    std::ostringstream out, err;
    EXPECT_EQ(RunHeadlessLevel(o, out, err), 0) << err.str();
    return json::parse(out.str());
}

// The bot wins the opening levels, with a turning cannon and with a sliding one, and a
// seed replays the same game to the last frame while another seed plays another game.
TEST(Autoplay, WinsOpeningLevelsAndReplaysASeed) {
    const json first = Play("Level_1.json", 7);
    EXPECT_EQ(first["result"], "won") << first.dump();
    EXPECT_GT(first["score"].get<int>(), 0);
    EXPECT_EQ(Play("Level_1.json", 7).dump(), first.dump());
    EXPECT_NE(Play("Level_1.json", 8, 1800)["hash"], Play("Level_1.json", 7, 1800)["hash"]);

    const json sliding = Play("Level_5.json", 7);
    EXPECT_EQ(sliding["result"], "won") << sliding.dump();
}

}  // namespace
}  // namespace orbrail

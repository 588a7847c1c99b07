#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "engine/camera.h"
#include "platform/log.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

using nlohmann::json;

const std::filesystem::path kLevels = ORBRAIL_SOURCE_DIR "/assets/levels";
// Levels whose chains enter from beyond the screen's edges, where the bot finds targets.
const char* const LEVELS_ENTERING_FROM_OFF_SCREEN[] = {"Level_3.json", "Level_4.json",
                                                       "Level_10.json"};

json Play(const std::string& level, std::uint64_t seed, int frames = 60 * 60 * 10,
          const std::optional<std::filesystem::path>& record = std::nullopt,
          const std::optional<std::filesystem::path>& script = std::nullopt) {
    HeadlessRunOptions o;
    o.record = record;
    o.script = script;
    o.levelFile = kLevels / level;
    o.seed = seed;
    o.frames = frames;
    o.untilEnd = true;
    o.autoplay = !script;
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

// A bot's game is recorded as a player's would be, presses, releases and swaps: the
// recording played as a script ends in the same state.
TEST(Autoplay, RecordingReplaysTheBotsGame) {
    const TempFolder dir("orbrail_bot_record");
    const auto record = dir / "bot.jsonl";
    const json played = Play("Level_5.json", 4, 60 * 60 * 10, record);
    int presses = 0;
    for (const json& line : ReadJsonLines(record))
        presses += line["do"] == "press" ? 1 : 0;
    EXPECT_GT(presses, 20);
    const json replayed = Play("Level_5.json", 4, 60 * 60 * 10, std::nullopt, record);
    EXPECT_EQ(replayed.dump(), played.dump());
}

// The bot presses only where a player could: on the screen, even when the marble it fires
// at is still outside it (chains enter from beyond the edges).
TEST(Autoplay, PressesOnlyOnTheScreen) {
    for (const char* level : LEVELS_ENTERING_FROM_OFF_SCREEN) {
        Debug::Capture log;
        Play(level, 3, 60 * 60);
        int shots = 0;
        for (const std::string& line : log.Lines()) {
            float x = 0, y = 0;
            const auto at = line.find(" at (");
            if (line.rfind("Autoplay: shoot", 0) != 0 || at == std::string::npos) continue;
            ASSERT_EQ(std::sscanf(line.c_str() + at, " at (%f, %f)", &x, &y), 2) << line;
            ++shots;
            EXPECT_LE(std::abs(x), Camera::DESIGN_HALF_WIDTH) << level << ": " << line;
            EXPECT_LE(std::abs(y), Camera::DESIGN_HALF_HEIGHT) << level << ": " << line;
        }
        EXPECT_GT(shots, 10) << level;
    }
}

}  // namespace
}  // namespace orbrail

// The screenshot option of the orbrail program, run as a separate process.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "art/marble_shader.h"
#include "backend/sdl/png_file.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

using Result = ProgramRun;

// Runs the orbrail program with `args` after the `env` command prefix, keeping what it wrote
// to stdout and stderr together.
Result RunOrbrail(const std::string& args, const std::string& env = "") {
    return RunShell(env + OrbrailCommand(args + " 2>&1"));
}

// A file of the test program's own folder, which goes when the program ends.
fs::path Temp(const std::string& name) {
    static const TempFolder dir("orbrail_shot");
    return dir / name;
}

// Which of the five colours the saturated pixels around a point are nearest to; -1 if none.
int ColourAround(const art::Image& image, int cx, int cy) {
    std::array<int, 5> votes{};
    // The window is 13 x 13, 169 pixels, and is not clipped, so the centre must lie at least 6
    // pixels inside the image.
    for (int y = cy - 6; y <= cy + 6; ++y) {
        for (int x = cx - 6; x <= cx + 6; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            // The spread must reach two fifths of the brightest channel: with hi at 200 the limit
            // is 80, so a lo of 120 counts and 121 is skipped.
            if (hi < 60 || hi - lo < hi * 2 / 5) continue;  // grey, white or dark
            int best = 0;
            float bestDistance = 1e9f;
            for (int c = 0; c < 5; ++c) {
                const art::Color k = art::MarbleColour(c);
                // Compare chromaticity, so shading does not matter.
                const float s = static_cast<float>(p[0] + p[1] + p[2]) + 1.0f;
                const float ks = k.r + k.g + k.b;
                // Each channel is taken as a share of the sum: (200, 40, 40) and (100, 20, 20)
                // have red shares of about 0.71 both, so they vote alike.
                const float d = std::abs(p[0] / s - k.r / ks) + std::abs(p[1] / s - k.g / ks) +
                                std::abs(p[2] / s - k.b / ks);
                if (d < bestDistance) bestDistance = d, best = c;
            }
            ++votes[static_cast<std::size_t>(best)];
        }
    }
    const auto most = std::max_element(votes.begin(), votes.end());
    // Fewer than 10 votes for the winner counts as no marble; on a tie the lowest colour index
    // wins.
    return *most < 10 ? -1 : static_cast<int>(most - votes.begin());
}

// Both runs get the same level, seed and script, and 360 frames stand for 6 seconds at 60 per
// second; change --at and the frame counts together or the positions no longer correspond.
TEST(Screenshot, ShowsTheMarblesWhereTheHeadlessDumpPutsThem) {
    const fs::path shot = Temp("level1.png");
    // One shot fired on the way, so the input script plays the same in both runs.
    const fs::path script = Temp("shot.jsonl");
    // The temporary stream closes at the end of this statement, so the script is fully written
    // before the program reads it.
    std::ofstream(script) << "{\"t\":3.0,\"do\":\"press\",\"x\":0.5,\"y\":3.0}\n"
                          << "{\"t\":3.1,\"do\":\"release\"}\n";
    const std::string played = " --script " + script.string();
    const Result made =
        RunOrbrail("--screenshot " + shot.string() + " --level 1 --at 6 --seed 5" + played);
    ASSERT_EQ(made.code, 0) << made.out;
    const art::Image image = sdl::LoadPicture(shot.string());
    ASSERT_EQ(image.width, 540);
    ASSERT_EQ(image.height, 960);

    const Result dump =
        RunOrbrail("--headless --level 1 --seed 5 --frames 360 --dump - --dump-every 360" + played);
    ASSERT_EQ(dump.code, 0) << dump.out;
    nlohmann::json frame;
    std::istringstream lines(dump.out);
    for (std::string line; std::getline(lines, line);) {
        // Other output is mixed in, so only lines with this prefix are parsed, and the last one
        // wins. With none, frame stays null and the assertion below fails.
        if (line.rfind("{\"frame\"", 0) == 0) frame = nlohmann::json::parse(line);
    }
    ASSERT_TRUE(frame.is_object()) << dump.out;
    int checked = 0;
    for (const auto& path : frame["paths"]) {
        for (const auto& m : path["marbles"]) {
            const std::string type = m["type"];
            if (type.rfind("Sphere", 0) != 0) continue;
            const float x = m["x"], y = m["y"];
            // 540 x 960 shows the 9 x 16 design area at 60 pixels per unit.
            const int sx = static_cast<int>(270.0f + x * 60.0f),
                      sy = static_cast<int>(480.0f - y * 60.0f);
            // The margin of 10 exceeds the 6 pixels ColourAround reaches, so its window stays
            // inside the image.
            if (sx < 10 || sy < 10 || sx > 530 || sy > 950) continue;
            // Type names count from 1 and colours from 0, so "Sphere3" must give 2.
            EXPECT_EQ(ColourAround(image, sx, sy), type.back() - '1')
                << type << " at " << x << ", " << y;
            ++checked;
        }
    }
    // Without this the test would pass when every marble was skipped.
    EXPECT_GE(checked, 5);
}

TEST(Screenshot, RefusesBadInputNamingIt) {
    const fs::path shot = Temp("bad.png");
    const fs::path level = Temp("broken.json");
    std::ofstream(level) << "{\"speed\": \"fast\"}";
    const fs::path script = Temp("script.jsonl");
    std::ofstream(script)
        << "{\"t\":0.5,\"do\":\"press\",\"x\":1,\"y\":2}\n{\"t\":1.0,\"do\":\"jump\"}\n";
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {"--level-file " + level.string() + " --at 1", 2, level.filename().string()},
        {"--level 1 --at 1 --script " + script.string(), 2, script.filename().string()},
        {"--level 1 --at 1 --size 12by9", 2, "--size"},
        {"--level 1", 107, "--at"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Result r = RunOrbrail("--screenshot " + shot.string() + " " + c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    // All cases share this one path, so a picture written by any of them fails here.
    EXPECT_FALSE(fs::exists(shot));
}

TEST(Screenshot, ShowsTheWholeGameOnASavedGame) {
    // Without a level the picture is the whole game on the data folder's saved game, on
    // the home screen or, with --scene 1, on the map.
    for (const std::string scene : {"", " --scene 1"}) {
        SCOPED_TRACE(scene);
        // The length of the scene text, 0 or 10, gives each run its own file, so the second cannot
        // pass on the first one's picture.
        const fs::path shot = Temp("whole" + std::to_string(scene.size()) + ".png");
        const Result r = RunOrbrail("--screenshot " + shot.string() + " --at 1 --data-dir " +
                                    Temp("saved").string() + scene);
        EXPECT_EQ(r.code, 0) << r.out;
        EXPECT_GT(fs::file_size(shot), 1000u);
    }
}

TEST(Window, WithoutADisplayItSaysSoAndSuggestsHeadless) {
    // Under ctest SDL_VIDEODRIVER is "dummy", which counts as asked for; clear it too.
    const Result r =
        RunOrbrail("--level 1 --frames 1", "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("needs a display"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("--headless"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace orbrail

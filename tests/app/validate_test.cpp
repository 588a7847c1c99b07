/*
 * Feeds levels and path sets to the validator and checks which problems come back, each by its
 * file, its member path and a piece of its message. The fixture's tests write JSON into a
 * temporary folder and start from one clean level, so a reported problem traces back to the edit
 * under test. Most tests call ValidateFile directly. One runs the program through a shell to check
 * its exit code and output, and the last calls RunValidate in-process on the repository's own
 * assets.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/validate_command.h"
#include "support/files.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The two parts join as adjacent string literals, so ORBRAIL_SOURCE_DIR has to expand to a quoted
// string.
const fs::path kAssets = ORBRAIL_SOURCE_DIR "/assets";

// A folder with a clean path set "good" (a straight run across the upper half).
class ValidateTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so a TempFolder is made per test, not
    // shared between them.
    const TempFolder dir{"orbrail_validate_test"};

    // The paths folder has to exist before the first Write into it, because an ofstream creates no
    // directories. The set's one track runs from x = -3 to x = 3 at y = 5; the geometry cases
    // below are measured against it.
    void SetUp() override {
        fs::create_directories(dir / "paths");
        Write("paths/good.json", R"({"paths": [[[-3, 5], [3, 5]]]})");
    }

    // The stream is a temporary, closed at the end of its statement, so the text is on disk before
    // the path is returned. Writing the same name again replaces the old content, which the tests
    // below use to reuse one file name.
    fs::path Write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }

    // Returned by value, so a test can edit its copy without touching another case. It must stay
    // free of problems: the other tests change one thing in it and blame what is reported on that
    // change.
    static json Base() {
        return json::parse(R"({"speed": 0.6, "quad": "1", "paths": "good",
            "shooterType": "Rotate", "cannonPosition": [0, -5],
            "attacks": [{"ballFrom": 5, "ballTo": 8, "numHidden": 1}, {"listBalls": "1 2 h b n i1 ni2"}]})");
    }
};

TEST_F(ValidateTest, CleanLevelHasNoProblem) {
    const auto problems = ValidateFile(Write("Level_1.json", Base().dump()), dir / "paths");
    // Each problem is reported as its own failure, so a broken run shows the lines and not just a
    // count.
    for (const auto& p : problems)
        ADD_FAILURE() << p.Line();
    EXPECT_TRUE(ValidateFile(dir / "paths/good.json", dir / "paths").empty());
}

// Tracks in rows across the whole board, a sliding cannon's row under them: no tip can
// stand anywhere without covering a track or the cannon.
TEST_F(ValidateTest, ALevelWithNoFreePlaceForATipIsRefused) {
    json rows = json::array();
    // One winding track of 90 nodes: ten rows from y = 6.4 down to -3.5, each 1.1 under the last.
    // Even rows run from x = -4 to 4 and odd rows back, so row 0 ends at x = 4 where row 1 begins
    // and the joins are short vertical steps.
    for (int r = 0; r < 10; ++r) {
        const float y = 6.4f - 1.1f * static_cast<float>(r);
        for (int k = 0; k <= 8; ++k) {
            const float x = (r % 2 == 0 ? -4.0f + k : 4.0f - k);
            rows.push_back({x, y});
        }
    }
    Write("paths/rows.json", json{{"paths", json::array({rows})}}.dump());
    json doc = Base();
    doc["paths"] = "rows";
    doc["shooterType"] = "Up";
    doc.erase("cannonPosition");
    bool refused = false;
    // Only the tip message counts here; other problems this crowded track may raise are skipped.
    for (const auto& p : ValidateFile(Write("Level_3.json", doc.dump()), dir / "paths")) {
        if (p.message.find("no place for the tip") == std::string::npos) continue;
        refused = true;
        EXPECT_EQ(p.member, "paths");
        // The problem is filed under the level that uses the track, not under rows.json, which
        // holds it.
        EXPECT_NE(p.file.find("Level_3.json"), std::string::npos);
    }
    EXPECT_TRUE(refused);
    // The same level with its track on the upper half only leaves room.
    Write("paths/rows.json",
          json{{"paths", json::array({json::array({json::array({-3, 5}), json::array({3, 5})})})}}
              .dump());
    // The level document is unchanged and only rows.json was rewritten, so the track alone decides
    // the result.
    for (const auto& p : ValidateFile(Write("Level_3.json", doc.dump()), dir / "paths"))
        EXPECT_EQ(p.message.find("no place for the tip"), std::string::npos) << p.Line();
}

TEST_F(ValidateTest, BrokenLevelsReportTheirProblem) {
    struct Case {
        const char* patch;  // merged into the clean level; null members are removed
        const char* member;
        const char* says;
    };
    // Geometry cases work against the base level: a cannon at y = 5.8 is 0.8 from the track at y =
    // 5, under the 1.40 required, and a second path at y = 5.3 is 0.3 from the first, under 0.60.
    // A path set given inside the level is reported as "paths.paths[0]".
    const Case cases[] = {
        {R"({"speeed": 1})", "speeed", "unknown member"},
        {R"({"itemConfig": {"gap": 3}})", "itemConfig.gap", "unknown member"},
        {R"({"attacks": [{"ballFrom": 3, "ballsTo": 4}]})", "attacks[0].ballsTo", "unknown"},
        {R"({"speed": "fast"})", "speed", "expected a number"},
        {R"({"speed": 0})", "speed", "must be from 0.01 to 20.0, found 0"},
        // The loader's bounds, reported in the loader's words.
        {R"({"speed": 1e-45})", "speed", "must be from 0.01"},
        {R"({"attacks": [{"ballFrom": 1, "ballTo": 2000000000}]})", "attacks[0].ballTo",
         "must be from 0 to 1000"},
        {R"({"quad": "../../etc/passwd"})", "quad", "plain name"},
        {R"({"paths": {"paths": [[[1, 1], [1, 1]]]}})", "paths.paths[0]", "at least 0.5"},
        {R"({"paths": {"paths": [[[3e38, 0], [0, 0]]]}})", "paths.paths[0][0]",
         "coordinates must be from -32.0 to 32.0"},
        {R"({"paths": ")" "pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp"
         "pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp"
         "pppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppppp"
         "pppppppppppppppppppppppppppppppp" R"("})", "paths", "at most 64 characters"},
        {R"({"numPaths": 3})", "numPaths", "from 1 to 2"},
        {R"({"numPaths": 2})", "numPaths", "path set \"good\" has 1"},
        {R"({"attacks": [{"listBalls": "1 x 2"}]})", "attacks[0].listBalls", "token \"x\""},
        {R"({"attacks": [{"listBalls": "1  2"}]})", "attacks[0].listBalls", "empty token"},
        {"{\"attacks\": [{\"listBalls\": \"1\u00a02 3\"}]}", "attacks[0].listBalls",
         "holds U+00A0, a white space outside ASCII"},
        {"{\"attacks\": [{\"listBalls\": \"4\u30002\"}]}", "attacks[0].listBalls", "U+3000"},
        {R"({"attacks": [{"listBalls": "3i1"}]})", "attacks[0].listBalls", "does not keep \"3\""},
        {R"({"attacks": [{"listBalls": "2 i"}]})", "attacks[0].listBalls", "one digit"},
        {R"({"attacks": [{"listBalls": "i0"}]})", "attacks[0].listBalls", "0 ice layers"},
        {R"({"attacks": [{"listBalls": "1 i4"}]})", "attacks[0].listBalls", "4 ice layers"},
        {R"({"attacks": [{"ballFrom": 0, "ballTo": 4}]})", "attacks[0].ballFrom", "at least one"},
        {R"({"attacks": [{"ballFrom": 6, "ballTo": 4}]})", "attacks[0].ballFrom", "greater"},
        {R"({"attacks": [{"ballFrom": 5, "ballTo": 9, "numHidden": 3, "numBlack": 2}]})",
         "attacks[0].numHidden", "exceed the 4 marbles"},
        {R"({"attacks": [{"ballFrom": 5, "ballTo": 9, "delay": -1}]})", "attacks[0].delay",
         "must be from 0.0"},
        {R"({"attacks": []})", "attacks", "at least one wave"},
        {R"({"quad": null})", "quad", "background"},
        {R"({"paths": "nowhere"})", "paths", "no path set \"nowhere\""},
        {R"({"paths": {"paths": [[[-30, 0], [30, 0]]]}})", "paths.paths[0]", "2.0 units or more"},
        {R"({"paths": {"paths": [[[-3, 5], [5, 5]]]}})", "paths.paths[0]", "outside the visible"},
        {R"({"paths": {"paths": [[[-3, 4], [3, 0], [3, 4], [-3, 0]]]}})", "paths.paths[0]",
         "runs over itself"},
        {R"({"numPaths": 2, "paths": {"paths": [[[-3, 5], [3, 5]], [[-3, 5.3], [3, 5.3]]]}})",
         "paths.paths[1]", "closer than 0.60 to path 0"},
        {R"({"cannonPosition": null})", "cannonPosition", "missing"},
        {R"({"cannonPosition": [0, 5.8]})", "cannonPosition", "closer than 1.40"},
        {R"({"cannonPosition": [4.2, -3]})", "cannonPosition", "does not fit"},
        {R"({"shooterType": "Up", "paths": {"paths": [[[-3, -4.5], [3, -4.5]]]}})", "shooterType",
         "sliding cannon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patch);
        json doc = Base();
        // A merge patch replaces arrays whole, so a patch with "attacks" drops both base waves and
        // attacks[0] is the patch's own wave.
        doc.merge_patch(json::parse(c.patch));
        const auto problems = ValidateFile(Write("Level_2.json", doc.dump()), dir / "paths");
        bool found = false;
        for (const auto& p : problems) {
            EXPECT_EQ(p.file, (dir / "Level_2.json").string());
            // One edit may raise several problems, so a match anywhere in the list will do, but
            // member and text must match on the same problem.
            if (p.member == c.member && p.message.find(c.says) != std::string::npos) found = true;
        }
        if (!found) {
            std::string all;
            for (const auto& p : problems)
                all += "\n  " + p.Line();
            ADD_FAILURE() << "expected " << c.member << ": ..." << c.says << "; got" << all;
        }
    }
}

TEST_F(ValidateTest, BrokenFilesAndPathSets) {
    struct Case {
        const char* name;
        const char* text;
        const char* member;
        const char* says;
    };
    // These are validated as files of their own, so members read "paths[0]" without the outer
    // "paths." of an inline set. "(file)" stands for a problem with the whole file.
    const Case cases[] = {
        {"broken.json", "{\"speed\": ", "(file)", "not valid JSON"},
        {"three.json", R"({"paths": [[[0,0],[1,0]], [[0,1],[1,1]], [[0,2],[1,2]]]})", "paths",
         "one or two paths"},
        {"short.json", R"({"paths": [[[0, 0]]]})", "paths[0]", "at least two nodes"},
        {"extra.json", R"({"paths": [[[-3, 5], [3, 5]]], "hole": 1})", "hole", "unknown member"},
        {"wide.json", R"({"paths": [[[-3, 5], [3, 5]], [[-5, 3], [3, 3]]]})", "paths[1]",
         "outside the visible area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto problems = ValidateFile(Write(c.name, c.text), dir / "paths");
        // Stops the test here, since problems[0] below must not be read from an empty list.
        ASSERT_FALSE(problems.empty());
        // Stricter than the level cases: the expected problem has to come first.
        EXPECT_EQ(problems[0].member, c.member) << problems[0].Line();
        EXPECT_NE(problems[0].message.find(c.says), std::string::npos) << problems[0].Line();
    }
    const auto missing = ValidateFile(dir / "absent.json", dir / "paths");
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].Line(), (dir / "absent.json").string() +
                                     ": (file): cannot be read: No such file or directory");
}

TEST_F(ValidateTest, CommandPrintsOneLinePerProblemAndFails) {
    json bad = Base();
    // Two unknown tokens and a null quad in one level; three lines are expected from it.
    bad["attacks"] = json::parse(R"([{"listBalls": "x y"}])");
    bad["quad"] = nullptr;
    const fs::path good = Write("good_level.json", Base().dump());
    const fs::path broken = Write("bad_level.json", bad.dump());
    // The temporary folder serves as the asset folder, so "good" resolves to its paths/good.json.
    // Dropping stderr leaves only standard output to count.
    const ProgramRun run =
        RunShell(OrbrailCommand("validate --asset-dir " + dir.string() + " " + good.string() + " " +
                                broken.string() + " 2>/dev/null"));
    const std::string& out = run.out;
    EXPECT_NE(run.code, 0);
    const std::vector<std::string> got = Lines(out);
    ASSERT_EQ(got.size(), 3u) << out;
    // rfind with position 0 tests for a prefix: each line must begin with the broken file's path,
    // so the good level printed nothing.
    for (const auto& line : got)
        EXPECT_EQ(line.rfind(broken.string() + ": ", 0), 0u) << line;
}

// Every shipped level and path set passes, and the fifty campaign levels all exist.
TEST(ValidateAssets, EveryAssetIsClean) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunValidate({}, kAssets, out, err), 0) << out.str();
    EXPECT_EQ(out.str(), "");
    // An empty report does not by itself show that no level is absent, so each is looked up by
    // name.
    for (int level = 1; level <= 50; ++level) {
        EXPECT_TRUE(fs::exists(kAssets / "levels" / ("Level_" + std::to_string(level) + ".json")))
            << level;
    }
}

}  // namespace
}  // namespace orbrail

/*
 * Exercises the reading of level files, from parsed JSON through ParseAttacks and from disk
 * through LoadAttacksFile. Good input is compared field by field, including defaults for members
 * left out. Bad input has to raise LevelFileError, whose file and member say where the fault lies,
 * and the tables pair each bad document with the place expected. Tests that need files build them
 * in a temporary folder, which also serves as the folder where named paths are looked up.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "chain/attacks.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

using nlohmann::json;

TEST(Attacks, MissingMembersTakeDefaults) {
    // Only the path name is given, so each value checked below is a default.
    const Attacks a = ParseAttacks(json::parse(R"({"paths": "straight"})"), "Level_9.json");
    EXPECT_FLOAT_EQ(a.speed, 0.5f);
    EXPECT_EQ(a.numPaths, 1);
    EXPECT_EQ(a.maxSameBalls, 4);
    EXPECT_EQ(a.sameBallCoef, 200);
    EXPECT_EQ(a.score, 2000);
    EXPECT_EQ(a.itemConfig.maxItems, 5);
    EXPECT_FLOAT_EQ(a.itemConfig.randomCoef, 30.0f);
    EXPECT_EQ(a.itemConfig.minExplodeBalls, 4);
    EXPECT_FLOAT_EQ(a.itemConfig.gapTime, 11.0f);
    EXPECT_EQ(a.shooterType, ShooterType::Rotate);
    EXPECT_FALSE(a.cannonPosition.has_value());

    // Defaults apply member by member inside nested objects as well: setting maxItems alone leaves
    // minExplodeBalls at 4, and a wave with only ballTo starts from 0. A cannon position of two
    // numbers gets z = 0.
    const Attacks b = ParseAttacks(json::parse(R"({"paths": "straight",
        "itemConfig": {"maxItems": 2}, "attacks": [{"ballTo": 3}], "shooterType": "Down",
        "cannonPosition": [1, 2]})"),
                                   "f");
    EXPECT_EQ(b.itemConfig.maxItems, 2);
    EXPECT_EQ(b.itemConfig.minExplodeBalls, 4);
    // Fatal on a wrong size, because the next lines index the first wave.
    ASSERT_EQ(b.attacks.size(), 1u);
    EXPECT_EQ(b.attacks[0].ballFrom, 0);
    EXPECT_EQ(b.attacks[0].ballTo, 3);
    EXPECT_EQ(b.shooterType, ShooterType::Down);
    EXPECT_EQ(*b.cannonPosition, glm::vec3(1, 2, 0));
}

TEST(Attacks, BrokenFilesNameTheMember) {
    // The member is written as a route from the top of the document, with dots for nesting and
    // zero-based brackets for list entries.
    struct Case {
        const char* doc;
        const char* member;
    };
    // Each row should have one fault, since only one member is compared. In the row expecting
    // attacks[1].ballFrom the empty first wave is accepted, so the index shows that the second was
    // reached. A range of 5 to 3 is blamed on ballFrom, not ballTo. Being finite is not enough for
    // speed: 1e38 fits a float and is still refused, as is 1e-45, which is above zero.
    const Case cases[] = {
        {R"([1, 2])", "(top)"},
        {R"({"paths": "straight", "speed": "fast"})", "speed"},
        {R"({"paths": "straight", "numPaths": 3})", "numPaths"},
        {R"({"paths": "straight", "numPaths": 0})", "numPaths"},
        {R"({"paths": "straight", "numPaths": 1.5})", "numPaths"},
        {R"({"paths": "straight", "attacks": [{}, {"ballFrom": -1}]})", "attacks[1].ballFrom"},
        {R"({"paths": "straight", "attacks": [{"ballFrom": 5, "ballTo": 3}]})",
         "attacks[0].ballFrom"},
        {R"({"paths": "straight", "attacks": [{"numBlack": -2}]})", "attacks[0].numBlack"},
        {R"({"paths": "straight", "attacks": [{"listBalls": 3}]})", "attacks[0].listBalls"},
        {R"({"paths": "straight", "attacks": [{"listBalls": "1 i7"}]})", "attacks[0].listBalls"},
        {R"({"paths": "straight", "attacks": {}})", "attacks"},
        {R"({"paths": "straight", "attacks": [7]})", "attacks[0]"},
        {R"({"paths": "straight", "itemConfig": {"gapTime": true}})", "itemConfig.gapTime"},
        {R"({"paths": "straight", "shooterType": "Sideways"})", "shooterType"},
        {R"({"paths": "straight", "cannonPosition": [1]})", "cannonPosition"},
        {R"({"paths": "straight", "sameBallCoef": -1})", "sameBallCoef"},
        {R"({})", "paths"},
        {R"({"paths": "../secret"})", "paths"},
        {R"({"paths": {"paths": [[[0, 0]]]}})", "paths.paths[0]"},
        {R"({"paths": {"paths": [[[0,0],[1,0]], [[0,0],[1,0]], [[0,0],[1,0]]]}})", "paths.paths"},
        {R"({"paths": {"paths": [[[0, 0], ["a", 1]]]}})", "paths.paths[0][1]"},
        {R"({"numPaths": 2, "paths": {"paths": [[[0, 0], [1, 0]]]}})", "numPaths"},
        // Level data outside the bounds the game plays: numbers that are not finite as a
        // float, counts that overflow, names that leave their folder, a path of no length.
        {R"({"paths": {"paths": [[[4e20, 0], [0, 0]]]}})", "paths.paths[0][0]"},
        {R"({"paths": {"paths": [[[0, 0, 1e30], [1, 0]]]}})", "paths.paths[0][0]"},
        {R"({"paths": {"paths": [[[0, 0], [3e38, 0]]]}})", "paths.paths[0][1]"},
        {R"({"paths": {"paths": [[[1, 1], [1, 1], [1, 1]]]}})", "paths.paths[0]"},
        {R"({"paths": "straight", "cannonPosition": [0, -1e9]})", "cannonPosition"},
        {R"({"paths": "straight", "attacks": [{"ballTo": 2147483647}]})", "attacks[0].ballTo"},
        {R"({"paths": "straight", "attacks": [{"ballTo": 2000000000}]})", "attacks[0].ballTo"},
        {R"({"paths": "straight", "sameBallCoef": 18446744073709551615})", "sameBallCoef"},
        {R"({"paths": "straight", "score": 18446744073709551615})", "score"},
        {R"({"paths": "straight", "speed": 1e38})", "speed"},
        {R"({"paths": "straight", "speed": 3.5e38})", "speed"},
        {R"({"paths": "straight", "speed": 1e-45})", "speed"},
        {R"({"paths": "straight", "speed": 0})", "speed"},
        {R"({"paths": "straight", "maxSameBalls": 0})", "maxSameBalls"},
        {R"({"paths": "straight", "attacks": [{"delay": -1}]})", "attacks[0].delay"},
        {R"({"paths": "straight", "itemConfig": {"gapTime": 1e300}})", "itemConfig.gapTime"},
        {R"({"paths": "straight", "quad": "../../etc/passwd"})", "quad"},
        {R"({"paths": "straight", "quad": ""})", "quad"},
        {R"({"paths": "a/b"})", "paths"},
        {R"({"paths": ".hidden"})", "paths"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        try {
            // The documents must be well-formed JSON: a syntax error would throw from json::parse
            // as another exception type, which the handler below does not catch.
            ParseAttacks(json::parse(c.doc), "Level_4.json");
            // Reached only when nothing was thrown. It is a non-fatal failure, so the remaining
            // rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const LevelFileError& e) {
            EXPECT_EQ(e.file(), "Level_4.json");
            EXPECT_EQ(e.member(), c.member) << e.what();
        }
    }
}

TEST(Attacks, FilesOnDisk) {
    const std::filesystem::path assets = ORBRAIL_SOURCE_DIR "/assets";
    // The second argument is the folder in which the level's path name is looked up.
    const Attacks level = LoadAttacksFile(assets / "levels/test_two_paths.json", assets / "paths");
    EXPECT_EQ(level.numPaths, 2);
    ASSERT_EQ(level.pathSet.paths.size(), 2u);
    EXPECT_EQ(level.pathSet.name, "two_lanes");

    const TempFolder dir("orbrail_attacks_test");
    const auto write = [&](const char* name, const char* text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(dir / name) << text;
        return dir / name;
    };
    // The file opened and the file blamed are separate parameters, because a fault may lie in the
    // path file that a level names.
    const auto expectError = [&](const std::filesystem::path& file, const std::string& errFile,
                                 const std::string& member) {
        try {
            LoadAttacksFile(file, dir);
            ADD_FAILURE() << file << " accepted";
        } catch (const LevelFileError& e) {
            EXPECT_EQ(e.file(), errFile);
            EXPECT_EQ(e.member(), member) << e.what();
        }
    };
    // Truncated JSON has no member to blame, so the error carries "(file)" instead, as it does for
    // a file that is absent.
    expectError(write("bad.json", "{\"speed\": 1,"), (dir / "bad.json").string(), "(file)");
    expectError(dir / "absent.json", (dir / "absent.json").string(), "(file)");
    // The level itself is well formed here; the blame falls on nowhere.json, the path file derived
    // from its name.
    expectError(write("nopaths.json", R"({"paths": "nowhere"})"), (dir / "nowhere.json").string(),
                "(file)");
    // The path file is valid alone. Its one path disagrees with numPaths = 2, and the level file
    // that made the claim is the one reported.
    write("one.json", R"({"paths": [[[0, 0], [1, 0]]]})");
    expectError(write("two.json", R"({"numPaths": 2, "paths": "one"})"),
                (dir / "two.json").string(), "numPaths");
    // The second path has a single point. Inside a path file the route starts at that file's own
    // top, giving paths[1] where an inline set would give paths.paths[1].
    write("short.json", R"({"paths": [[[0, 0], [1, 0]], [[0, 0]]]})");
    expectError(write("useshort.json", R"({"paths": "short"})"), (dir / "short.json").string(),
                "paths[1]");
}

TEST(Attacks, LargeListsAndLongNamesAreRefused) {
    std::string tokens;
    for (int i = 0; i < 1001; ++i)
        tokens += "1 ";
    std::string nodes;
    // The remainder keeps x between 0 and 19 and makes neighbouring points differ, even at the
    // wrap from 19 to 0, so the number of points is the only thing left to refuse.
    for (int i = 0; i < 1001; ++i)
        nodes += (i ? ",[" : "[") + std::to_string(i % 20) + ", 0]";
    std::string waves;
    // An empty wave is acceptable by itself, so these 101 are refused for their number.
    for (int i = 0; i < 101; ++i)
        waves += i ? ",{}" : "{}";
    // The long name consists of plain letters, leaving its length as the only ground for refusal.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"paths": "straight", "attacks": [{"listBalls": ")" + tokens + R"("}]})",
         "attacks[0].listBalls"},
        {R"({"paths": {"paths": [[)" + nodes + "]]}}", "paths.paths[0]"},
        {R"({"paths": "straight", "attacks": [)" + waves + "]}", "attacks"},
        {R"({"paths": ")" + std::string(300, 'p') + R"("})", "paths"},
    };
    for (const auto& [doc, member] : cases) {
        SCOPED_TRACE(member);
        try {
            ParseAttacks(json::parse(doc), "f");
            ADD_FAILURE() << "accepted";
        } catch (const LevelFileError& e) {
            EXPECT_EQ(e.member(), member) << e.what();
        }
    }
}

// What is not a small regular file of JSON is refused with a message, without reading it
// all or waiting for it.
TEST(Attacks, OnlySmallRegularFilesAreRead) {
    const TempFolder dir("orbrail_attacks_files_test");
    // A folder with a .json name shows that the extension does not decide what gets read.
    std::filesystem::create_directories(dir / "folder.json");
    const auto fifo = dir / "fifo.json";
    // Nothing writes to this pipe, so a plain blocking open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // That is 1048577 bytes, one more than 1 MiB.
    std::ofstream(dir / "huge.json") << std::string((1 << 20) + 1, ' ');
    // 1e400 is too large for a double, so the JSON parser rejects it before any check on speed can
    // run.
    std::ofstream(dir / "overflow.json") << R"({"paths": "straight", "speed": 1e400})";
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {dir / "folder.json", "directory"},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir / "huge.json", "larger than"},
        {dir / "overflow.json", "not valid JSON"},
    };
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        try {
            LoadAttacksFile(file, dir);
            ADD_FAILURE() << "accepted";
        } catch (const LevelFileError& e) {
            EXPECT_EQ(e.file(), file.string());
            EXPECT_EQ(e.member(), "(file)");
            // Only a fragment of the message is searched for, which leaves the rest of its wording
            // free to change.
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace orbrail

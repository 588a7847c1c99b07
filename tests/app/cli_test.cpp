#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/cli.h"
#include "platform/data_dir.h"
#include "platform/sqlite_prefs_store.h"
#include "support/files.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

using Outcome = ProgramRun;

// Runs the orbrail program with `args` (a fixed, test-written string), keeping stdout.
Outcome Orbrail(const std::string& args) {
    return RunShell(OrbrailCommand(args + " 2>/dev/null"));
}

// A data folder of the test's own, so no run touches the user's saved game.
std::string DataDirArg() {
    // Made at the first call and kept until the test process ends, so these runs share one folder.
    static const TempFolder dir("orbrail_cli_test");
    return " --data-dir " + dir.string();
}

TEST(CliTest, HeadlessRunPrintsOneSummaryLine) {
    const Outcome r = Orbrail("--headless --frames 90 --seed 42" + DataDirArg());
    EXPECT_EQ(r.code, 0);
    // Fatal, because parsing anything but one line of JSON below would throw.
    ASSERT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    const auto summary = nlohmann::json::parse(r.out);
    EXPECT_EQ(summary["summary"], true);
    EXPECT_EQ(summary["frames"], 90);
    EXPECT_EQ(summary["seed"], 42);
    EXPECT_EQ(summary["scene"], "Home") << "the whole game starts at the home screen";
}

TEST(CliTest, SeedIsDrawnWhenAbsentAndVersionAndErrorsAreReported) {
    const Outcome drawn = Orbrail("--headless --frames 1" + DataDirArg());
    ASSERT_EQ(drawn.code, 0);
    const auto summary = nlohmann::json::parse(drawn.out);
    EXPECT_EQ(summary["frames"], 1);
    EXPECT_TRUE(summary["seed"].is_number_unsigned());

    EXPECT_EQ(Orbrail("--version").out, std::string("orbrail ") + ORBRAIL_VERSION + "\n");
    EXPECT_NE(Orbrail("--headless --frames -1").code, 0);
    EXPECT_NE(Orbrail("--headless --frames lots").code, 0);
    EXPECT_NE(Orbrail("--no-such-option").code, 0);
}

TEST(CliTest, SeedsOutsideTheRangeAreRefused) {
    // The second value is 2 to the 64th, one more than an unsigned 64-bit number holds; the
    // largest that fits is accepted below.
    for (const char* seed : {"-1", "18446744073709551616", "1e3", "0x10", "+5", "7 8"}) {
        SCOPED_TRACE(seed);
        // The quotes keep "7 8" a single argument.
        EXPECT_EQ(Orbrail(std::string("--headless --frames 1 --seed '") + seed + "'" +
                          DataDirArg())
                      .code,
                  2);
    }
    const Outcome top =
        Orbrail("--headless --frames 1 --seed 18446744073709551615" + DataDirArg());
    ASSERT_EQ(top.code, 0);
    // Compared as a whole number: a double would round this value up to 2 to the 64th.
    EXPECT_EQ(nlohmann::json::parse(top.out)["seed"], 18446744073709551615ull);
}

// Output that could not be written, and input that is no file, are failures with a message.
TEST(CliTest, LostOutputAndInputsThatAreNoFilesFail) {
    const std::string level = " --level 1 --frames 2" + DataDirArg();
    // Writes to /dev/full fail for lack of space, and >&- closes stdout before the program starts.
    // /tmp is a folder, and /dev/zero has no end, so reading it whole would never finish. A script
    // or level file that cannot be used gives 2; lost output, and the file refused by validate,
    // give 1.
    const struct {
        std::string args;
        int code;
    } cases[] = {
        {"--headless" + level + " --dump /dev/full", 1},
        // The bot presses within these 300 frames, so there is something to record.
        {"--headless --level 1 --frames 300 --seed 3 --autoplay --record /dev/full" +
             DataDirArg(),
         1},
        {"--headless" + level + " >/dev/full", 1},
        {"--headless" + level + " >&-", 1},
        {"--headless" + level + " --script /tmp", 2},
        {"--headless --level-file /tmp --frames 2" + DataDirArg(), 2},
        {"--screenshot /dev/full --level 1 --at 0.1 --size 64x64", 1},
        {"validate /dev/zero", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Orbrail(c.args).code, c.code);
    }
}

// A level file's name is any bytes; the summary line stays valid JSON.
TEST(CliTest, ALevelFileNameThatIsNotUtf8IsSummarised) {
    // The bytes ff and fe never occur in UTF-8. The content is a copy of a real level, so only the
    // name is unusual.
    const TempFolder dir("orbrail_cli_names");
    const std::string file = dir.string() + "/level_\xff\xfe.json";
    std::filesystem::copy_file(ORBRAIL_SOURCE_DIR "/assets/levels/test_straight.json", file,
                               std::filesystem::copy_options::overwrite_existing);
    const Outcome r = Orbrail("--headless --frames 2 --level-file '" + file + "'" + DataDirArg());
    EXPECT_EQ(r.code, 0);
    const auto summary = nlohmann::json::parse(r.out);
    // U+FFFD, the replacement character, must stand where the first bad byte was.
    EXPECT_NE(summary["level"].get<std::string>().find("level_\uFFFD"), std::string::npos)
        << summary["level"];
}

TEST(CliTest, GlobalOptionsGoBeforeOrAfterASubcommand) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"orbrail", "--seed", "5", "probe", "--data-dir", "/tmp/x"},
          std::vector<std::string>{"orbrail", "probe", "--seed", "5", "--data-dir", "/tmp/x"}}) {
        GlobalOptions seen;
        bool ran = false;
        // Registers a subcommand as the program's own commands do. The options are copied when the
        // command runs, since at registration the command line is not parsed yet.
        auto probe = [&](CLI::App& app, const GlobalOptions& options) {
            Command c;
            c.app = app.add_subcommand("probe", "test");
            c.run = [&] {
                seen = options;
                ran = true;
                return 7;
            };
            return c;
        };
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        // The command's 7 must come back as the program's exit code. The argv pointers lead into
        // args, which outlives the call.
        EXPECT_EQ(RunCli(static_cast<int>(argv.size()), argv.data(), {probe}), 7);
        EXPECT_TRUE(ran);
        EXPECT_EQ(seen.seed, 5u);
        EXPECT_TRUE(seen.seedGiven);
        EXPECT_EQ(seen.dataDir, "/tmp/x");
    }
}

// Gives the saved game in `dir` a hostile cached configuration (nested 100,000 levels deep),
// which a run refuses with HOSTILE_CONFIG_WARNING.
void WriteHostileConfig(const std::filesystem::path& dir) {
    auto opened = SqlitePrefsStore::Open(dir / SqlitePrefsStore::kFileName);
    ASSERT_TRUE(opened.store);
    opened.store->SetString("game_config_", R"({"adPeriod": 5, "x": )" + std::string(100000, '[') +
                                                std::string(100000, ']') + "}");
    ASSERT_TRUE(opened.store->Save());
}
const std::string HOSTILE_CONFIG_WARNING =
    "game_config_: the cached configuration is not used: nested deeper than 64 levels";

// A saved game whose cached configuration is hostile is reported in every mode: the warning
// on standard error and in the --log file, which also keeps the play's traces (never on
// standard error). Headless runs had no log at all.
TEST(CliTest, EveryModeLogsANoticeToStandardErrorAndEveryLineToTheLogFile) {
    const TempFolder dir("orbrail_cli_log");
    WriteHostileConfig(dir);
    const std::string& notice = HOSTILE_CONFIG_WARNING;
    const struct {
        const char* mode;
        std::string args;
        bool hostile;       // the run reads the data folder's saved game
        const char* trace;  // a trace line the run writes, or none
    } cases[] = {
        {"whole game headless", "--headless --frames 5 --data-dir " + dir.string(), true, nullptr},
        {"level headless", "--headless --level 1 --autoplay --frames 400", false,
         "Autoplay: shoot "},
        {"screenshot",
         "--screenshot " + (dir / "shot.png").string() + " --at 0.1 --size 90x160 --data-dir " +
             dir.string(),
         true, nullptr},
    };
    for (const auto& c : cases) {
        const auto log = dir / (std::string(c.mode) + ".log");
        const auto err = dir / (std::string(c.mode) + ".err");
        const std::string command = std::string(ORBRAIL_BINARY) + " " + c.args +
                                    " --seed 1 --log '" + log.string() + "' >/dev/null 2>'" +
                                    err.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << c.mode << ": " << ReadFile(err);
        const std::string logged = ReadFile(log);
        const std::string shown = ReadFile(err);
        if (c.hostile) {
            // Each log line starts with its UTC time and level: "2026-01-01T00:00:00Z warning ".
            EXPECT_NE(logged.find("Z warning " + notice + "\n"), std::string::npos)
                << c.mode << ": " << logged;
            EXPECT_NE(shown.find("orbrail: " + notice + "\n"), std::string::npos)
                << c.mode << ": " << shown;
        }
        if (c.trace != nullptr) {
            EXPECT_NE(logged.find(c.trace), std::string::npos)
                << c.mode << ": " << logged.substr(0, 500);
            EXPECT_EQ(shown.find(c.trace), std::string::npos)
                << c.mode << ": " << shown.substr(0, 500);
        }
    }
    // A log file that cannot be written (here a folder) is refused before anything runs.
    const Outcome refused = Orbrail("--headless --frames 1 --log " + dir.string());
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, "");
}

// The terminal shows warnings and errors only; --verbose shows every line. The log file keeps
// every line with its level either way. The whole game played by random taps writes a warning
// (the hostile configuration) and routine information: the social SDK started, and each
// friend's picture fails, as no web service is configured.
TEST(CliTest, TheTerminalShowsInformationOnlyWhenVerbose) {
    const TempFolder dir("orbrail_cli_verbose");
    WriteHostileConfig(dir);
    // The first run may log the player in (a tap on "Log in"); the second plays on its save.
    // The taps follow what the screens show, so the seed is one whose taps log in with the
    // map as it is laid out now.
    const std::string info = "FB.Init completed: Is user logged in? ";
    const std::string picture = "<====== http request error! =======> info: url=>";
    for (const bool verbose : {false, true}) {
        const auto log = dir / (verbose ? "verbose.log" : "quiet.log");
        const auto err = dir / (verbose ? "verbose.err" : "quiet.err");
        const std::string command = std::string(ORBRAIL_BINARY) +
                                    " --headless --random-taps --frames 9000 --clock 1767268800"
                                    " --seed 2 --data-dir " +
                                    dir.string() + (verbose ? " --verbose" : "") + " --log '" +
                                    log.string() + "' >/dev/null 2>'" + err.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(err);
        const std::string shown = ReadFile(err);
        const std::string logged = ReadFile(log);
        EXPECT_NE(shown.find("orbrail: " + HOSTILE_CONFIG_WARNING + "\n"), std::string::npos)
            << verbose << ": " << shown;
        EXPECT_EQ(shown.find("orbrail: " + info) != std::string::npos, verbose)
            << verbose << ": " << shown;
        EXPECT_NE(logged.find("Z warning " + HOSTILE_CONFIG_WARNING + "\n"), std::string::npos)
            << logged;
        EXPECT_EQ(shown.find(picture) != std::string::npos, verbose) << verbose << ": " << shown;
        EXPECT_NE(logged.find("Z info " + info), std::string::npos) << logged;
        EXPECT_NE(logged.find("Z info " + picture), std::string::npos) << logged;
    }
}

TEST(DataDirTest, FollowsXdgThenHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // Copied before the changes below, because setenv may invalidate what getenv returned; oldXdg
    // then only tells whether the variable was set.
    const std::string keptXdg = oldXdg ? oldXdg : "";
    const std::string keptHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_DATA_HOME", "/data", 1);
    EXPECT_EQ(DefaultDataDir(), "/data/orbrail");
    // A relative path does not count, so the folder under HOME is used as if the variable were
    // unset.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(DefaultDataDir(), "/home/someone/.local/share/orbrail");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DefaultDataDir(), "/home/someone/.local/share/orbrail");
    setenv("HOME", keptHome.c_str(), 1);
    // Restored only if it was set before; otherwise it stays unset, as it was.
    if (oldXdg) setenv("XDG_DATA_HOME", keptXdg.c_str(), 1);
}

}  // namespace
}  // namespace orbrail

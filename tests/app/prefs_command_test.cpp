/*
 * Runs the saved-game commands against a throwaway folder and compares their exit codes and texts.
 * Most tests call RunPrefs or RunDev inside the test process with string streams; a few start the
 * built program or fork a child, where another process or user matters. What one command writes is
 * checked through another command, or by opening the SQLite store directly, which also serves to
 * plant entries that the commands would refuse. Such stores sit in their own braces where a
 * command follows, so that they are gone before it opens the same file.
 */
#include "app/prefs_command.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folder_lock.h"
#include "platform/prefs_store.h"
#include "platform/sqlite_prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/save_folder.h"
#include "support/program.h"
#include "support/quota_vfs.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

// Holds one test's folder and the output of its last command. Each call of Prefs or Dev replaces
// both texts, so a check on out or err has to come before the next call.
class PrefsCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        static int counter = 0;
        // The process id keeps test programs running side by side apart, and the counter separates
        // the tests within one process.
        dir = fs::temp_directory_path() /
              ("orbrail-prefs-cmd-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Clears what an earlier process with the same id may have left. The folder is not created
        // here: the test of the reading commands relies on it being absent at the start.
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `orbrail prefs ...` in this process; returns the exit code.
    int Prefs(PrefsArgs args) {
        out.str({});
        err.str({});
        return RunPrefs(args, dir, out, err);
    }
    int Dev(DevArgs args) {
        out.str({});
        err.str({});
        return RunDev(args, dir, out, err);
    }

    fs::path dir;
    std::ostringstream out, err;
};

TEST_F(PrefsCommandTest, SetGetListDeleteThroughTheCipher) {
    ASSERT_EQ(Prefs({"set", "coins", "250", ""}), 0) << err.str();
    ASSERT_EQ(Prefs({"set", "music_enabled", "false", ""}), 0) << err.str();
    ASSERT_EQ(Prefs({"set", "colour_symbols", "false", ""}), 0) << err.str();  // the window's
    ASSERT_EQ(Prefs({"set", "mabo_sign_days", "4", ""}), 0) << err.str();  // a plain int key
    ASSERT_EQ(Prefs({"set", "gift_time", "1800000000.5", ""}), 0) << err.str();
    // The line break in the value tests the listing below, which has to show it as a backslash and
    // an n to keep one entry on one line.
    ASSERT_EQ(Prefs({"set", "nickname", "Ann\nLee", "string"}), 0) << err.str();

    // On disk: ciphered where the game ciphers, plain where it does not.
    {
        auto opened = SqlitePrefsStore::Open(dir / SqlitePrefsStore::kFileName);
        ASSERT_TRUE(opened.store);
        // A missing entry would also differ from "250", so the next line checks that something is
        // stored at all.
        EXPECT_NE(opened.store->GetString("coins"), "250");
        EXPECT_TRUE(opened.store->GetString("coins"));
        EXPECT_EQ(opened.store->GetInt("mabo_sign_days"), 4);
        EXPECT_EQ(opened.store->GetString("gift_time"), "1800000000.5");
    }

    ASSERT_EQ(Prefs({"get", "coins", "", ""}), 0);
    EXPECT_EQ(out.str(), "250\n");
    ASSERT_EQ(Prefs({"list", "", "", ""}), 0);
    // The entries come sorted by key, not in the order they were set, each as key, kind and value
    // with tabs between.
    EXPECT_EQ(out.str(),
              "coins\tciphered int\t250\n"
              "colour_symbols\tciphered bool\tfalse\n"
              "gift_time\tdouble text\t1800000000.5\n"
              "mabo_sign_days\tplain int\t4\n"
              "music_enabled\tciphered bool\tfalse\n"
              "nickname\tciphered\tAnn\\nLee\n");

    ASSERT_EQ(Prefs({"delete", "coins", "", ""}), 0);
    EXPECT_EQ(Prefs({"get", "coins", "", ""}), 1);
    EXPECT_NE(err.str().find("not set"), std::string::npos);
    ASSERT_EQ(Prefs({"clear", "", "", ""}), 0);
    ASSERT_EQ(Prefs({"list", "", "", ""}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(PrefsCommandTest, DocumentsShowsTheCachedDocumentsAndTheirPictures) {
    // The folder does not exist yet, and that counts as having no documents, not as a failure.
    ASSERT_EQ(Prefs({"documents", "", "", ""}), 0) << err.str();
    EXPECT_EQ(out.str(), "no cached documents\n");
    {
        auto opened = SqlitePrefsStore::Open(dir / SqlitePrefsStore::kFileName);
        ASSERT_TRUE(opened.store);
        // This JSON is cut short. The command has to give the reason and still show the raw text.
        opened.store->SetString("game_config_", "{\"adPeriod\":");
        opened.store->SetString(
            "promotes_", R"({"promotes":[{"package":"p","featureUrl":"http://h/pics/p.png"}]})");
        ASSERT_TRUE(opened.store->Save());
    }
    fs::create_directories(dir / "pictures");
    std::ofstream(dir / "pictures" / "p.png") << "bytes";
    ASSERT_EQ(Prefs({"documents", "", "", ""}), 0) << err.str();
    const std::string shown = out.str();
    EXPECT_NE(shown.find("== game_config_\n(not used: not valid JSON)\n{\"adPeriod\":"),
              std::string::npos)
        << shown;
    // The document was stored on one line, so the break after the brace shows that a valid one is
    // laid out afresh for reading.
    EXPECT_NE(shown.find("== promotes_\n{\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("picture http://h/pics/p.png: cached"), std::string::npos) << shown;
}

// A document of the service nests a few levels; one nested deeper than any it sends is
// refused (and so never cached) rather than printed level by level.
TEST_F(PrefsCommandTest, DocumentsRefusesADocumentNestedDeeperThanAnyOfTheService) {
    // The brackets balance, so the text is refused for its depth and not for its syntax: 100000
    // arrays inside one object, far beyond the limit of 64.
    const std::string deep =
        R"({"adPeriod": 5, "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    {
        auto opened = SqlitePrefsStore::Open(dir / SqlitePrefsStore::kFileName);
        ASSERT_TRUE(opened.store);
        opened.store->SetString("game_config_", deep);
        ASSERT_TRUE(opened.store->Save());
    }
    ASSERT_EQ(Prefs({"documents", "", "", ""}), 0) << err.str();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix. The failure message is cut to 200 characters because the document has over 200000.
    EXPECT_EQ(out.str().rfind("== game_config_\n(not used: nested deeper than 64 levels)\n", 0), 0u)
        << out.str().substr(0, 200);
}

TEST_F(PrefsCommandTest, RefusesValuesTheGameCouldNotRead) {
    const struct {
        PrefsArgs args;
        const char* message;
    } cases[] = {
        {{"set", "coins", "lots", ""}, "not a 32-bit integer"},
        {{"set", "coins", "5", "string"}, "holds a int"},
        {{"set", "unknown_key", "5", ""}, "give its --type"},
        {{"set", "rate_game", "maybe", ""}, "not true or false"},
        {{"set", "x", "1", "long"}, "--type must be"},
    };
    for (const auto& c : cases) {
        EXPECT_NE(Prefs(c.args), 0) << c.message;
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
    }
    // An empty listing after all the cases shows that no refused value was stored, not even under
    // the unknown keys.
    ASSERT_EQ(Prefs({"list", "", "", ""}), 0);
    EXPECT_EQ(out.str(), "");
}

TEST_F(PrefsCommandTest, ShowsDamagedEntriesAndBadFoldersWithoutChangingThem) {
    {
        auto opened = SqlitePrefsStore::Open(dir / SqlitePrefsStore::kFileName);
        // Written past the cipher. The hyphens are outside the standard Base64 alphabet, hence the
        // reason given in the listing.
        opened.store->SetString("coins", "not-a-cipher");
        ASSERT_TRUE(opened.store->Save());
    }
    ASSERT_EQ(Prefs({"list", "", "", ""}), 0);
    EXPECT_EQ(out.str(), "coins\tciphered int\tunreadable: not Base64\n");
    // One bad entry does not fail the whole listing, but asking for that very key does.
    EXPECT_EQ(Prefs({"get", "coins", "", ""}), 1);
    EXPECT_NE(err.str().find("unreadable"), std::string::npos);

    // With this settings file the change must be refused, and the message has to name both the
    // file and the setting at fault.
    std::ofstream(dir / "settings.json") << "{\"prefs_salt\": \"x\"}";
    EXPECT_EQ(Prefs({"set", "coins", "3", ""}), 1);
    EXPECT_NE(err.str().find("settings.json"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("prefs_salt"), std::string::npos) << err.str();
    fs::remove(dir / "settings.json");
    auto opened = SqlitePrefsStore::Open(dir / SqlitePrefsStore::kFileName);
    // Neither the listing nor the refused change may have replaced the entry, unreadable as it is.
    EXPECT_EQ(opened.store->GetString("coins"), "not-a-cipher");
}

TEST_F(PrefsCommandTest, ReadingChangesNothingAndUnreadableRowsAreListed) {
    EXPECT_EQ(Prefs({"list", "", "", ""}), 0);
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(fs::exists(dir)) << "a reading command created the data folder";

    {
        auto opened = SqlitePrefsStore::Open(dir / SqlitePrefsStore::kFileName);
        opened.store->SetString("name", "x");
        ASSERT_TRUE(opened.store->Save());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / SqlitePrefsStore::kFileName).c_str(), &db), SQLITE_OK);
    // Puts a one-byte blob where a text belongs, through SQLite itself, since the commands take
    // their values as text.
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO entries VALUES ('coins', 2, x'00')", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    ASSERT_EQ(Prefs({"list", "", "", ""}), 0);
    EXPECT_EQ(out.str(),
              "coins\tciphered int\tunreadable: a blob stored, not a text\n"
              "name\tplain string\tx\n");
    EXPECT_EQ(Prefs({"get", "coins", "", ""}), 1);
    EXPECT_NE(err.str().find("unreadable: a blob"), std::string::npos) << err.str();
}

TEST_F(PrefsCommandTest, ADamagedStoreIsLeftAndCanBeMovedAside) {
    const fs::path file = dir / SqlitePrefsStore::kFileName;
    {
        auto opened = SqlitePrefsStore::Open(file);
        // The values alone come to 30000 bytes, so the file spans several pages and has content at
        // the place overwritten below.
        for (int i = 0; i < 300; ++i)
            opened.store->SetString("k" + std::to_string(1000 + i), std::string(100, 'v'));
        ASSERT_TRUE(opened.store->Save());
    }
    {
        // Opening for both reading and writing keeps the existing content; opening for writing
        // alone would empty the file.
        std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
        // Byte 8204, which with pages of 4096 bytes is 12 bytes into the third page. The file's
        // own header at the start stays intact.
        bytes.seekp(2 * 4096 + 12);
        bytes << std::string(28, '\xff');
    }
    const auto size = fs::file_size(file);
    EXPECT_EQ(Prefs({"set", "coins", "3", ""}), 1);
    EXPECT_NE(err.str().find("damaged"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("move-aside"), std::string::npos) << err.str();
    EXPECT_EQ(Prefs({"list", "", "", ""}), 1);
    // Both refused commands must leave the damaged file at its old length, so that there is still
    // something to rescue.
    EXPECT_EQ(fs::file_size(file), size);

    ASSERT_EQ(Prefs({"move-aside", "", "", ""}), 0) << err.str();
    EXPECT_FALSE(fs::exists(file));
    // The store file, and its log files beside it under the same new name (the folder's
    // lock file stays, it belongs to no saved game).
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name == FolderLock::kFileName) continue;
        // Whatever is left besides the lock file must carry the new name, so a log file left under
        // the old name would fail here.
        EXPECT_EQ(name.rfind("prefs.db.aside-", 0), 0u) << name;
        if (name.find("-wal") == std::string::npos && name.find("-shm") == std::string::npos)
            aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fs::file_size(aside[0]), size);
    EXPECT_NE(out.str().find(aside[0].string()), std::string::npos) << out.str();
    // With the damaged file out of the way, the same change starts a new store.
    EXPECT_EQ(Prefs({"set", "coins", "3", ""}), 0) << err.str();
    // A healthy store can be moved aside too. That leaves none behind, so the repeated command
    // fails.
    EXPECT_EQ(Prefs({"move-aside", "", "", ""}), 0);
    EXPECT_EQ(Prefs({"move-aside", "", "", ""}), 1) << "nothing left to move";
}

// A full disk or a read-only folder is no damage: nothing advises moving the save aside, and
// the reading commands read it.
TEST_F(PrefsCommandTest, AFullDiskIsNotADamagedSaveAndIsStillRead) {
    ASSERT_EQ(Prefs({"set", "coins", "75", ""}), 0) << err.str();
    const fs::path file = dir / SqlitePrefsStore::kFileName;
    const auto size = fs::file_size(file);
    {
        const QuotaVfs full(1);  // no byte more fits
        EXPECT_EQ(Prefs({"set", "coins", "3", ""}), 1);
        EXPECT_EQ(err.str().find("is damaged"), std::string::npos) << err.str();
        EXPECT_EQ(err.str().find("move-aside"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find("cannot be checked"), std::string::npos) << err.str();
        EXPECT_EQ(Prefs({"list", "", "", ""}), 0) << err.str();
        EXPECT_EQ(out.str(), "coins\tciphered int\t75\n");
        EXPECT_EQ(Prefs({"get", "coins", "", ""}), 0) << err.str();
        EXPECT_EQ(out.str(), "75\n");
    }
    // The refused change must not have altered the file's length, and with the quota gone the old
    // value is still read.
    EXPECT_EQ(fs::file_size(file), size);
    EXPECT_EQ(Prefs({"get", "coins", "", ""}), 0) << err.str();
    EXPECT_EQ(out.str(), "75\n");
}

// What a reading or writing command says on a folder this process cannot write, run in a
// child process that (when it runs as root, whom permissions do not stop) becomes an
// unprivileged user first: the exit codes and texts of list, get and set, or "skip".
std::string OnAReadOnlyFolder(const fs::path& dir) {
    int channel[2];
    if (::pipe(channel) != 0) return "pipe failed";
    // Empties the output buffers before the fork, so that the child does not start with a copy of
    // text still waiting to be written.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string said;
        constexpr uid_t NOBODY = 65534;
        // The order matters: groups first, the user last, because a process that has given up root
        // may no longer change its groups. Setting the real, effective and saved ids together
        // leaves no way back to root.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(NOBODY, NOBODY, NOBODY) != 0 ||
             ::setresuid(NOBODY, NOBODY, NOBODY) != 0)) {
            said = "skip";
        } else {
            for (const PrefsArgs& args : {PrefsArgs{"list", "", "", ""},
                                          PrefsArgs{"get", "coins", "", ""},
                                          PrefsArgs{"set", "coins", "3", ""}}) {
                std::ostringstream out, err;
                const int code = RunPrefs(args, dir, out, err);
                said += args.action + " rc=" + std::to_string(code) + " out=" + out.str() +
                        " err=" + err.str() + "\n";
            }
        }
        (void)!::write(channel[1], said.data(), said.size());
        // Ends the child at once, without the parent's exit handlers and without returning into
        // the test, whose clean-up would delete the folder.
        _exit(0);
    }
    ::close(channel[1]);
    std::string said;
    char buffer[512];
    // Reads until the pipe ends, which happens only because the parent closed its own writing end
    // above. Reading comes before waiting, as a child blocked on a full pipe would never exit.
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return said;
}

TEST_F(PrefsCommandTest, AReadOnlyFolderIsReadAndNotCalledDamaged) {
    ASSERT_EQ(Prefs({"set", "coins", "75", ""}), 0) << err.str();
    const fs::path file = dir / SqlitePrefsStore::kFileName;
    for (const auto& entry : fs::directory_iterator(dir))
        fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::group_read |
                                          fs::perms::others_read);
    // The folder keeps its execute permission, without which the files in it could not be opened
    // by name. Without write permission no file can be created beside the store.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    const std::string said = OnAReadOnlyFolder(dir);
    // Write permission comes back before the skip and the checks, so that TearDown can delete the
    // folder however the test ends.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    if (said == "skip") GTEST_SKIP() << "cannot become an unprivileged user";
    EXPECT_NE(said.find("list rc=0 out=coins\tciphered int\t75\n err=\n"), std::string::npos)
        << said;
    EXPECT_NE(said.find("get rc=0 out=75\n err=\n"), std::string::npos) << said;
    EXPECT_NE(said.find("set rc=1"), std::string::npos) << said;
    EXPECT_NE(said.find("cannot be opened for writing"), std::string::npos) << said;
    EXPECT_EQ(said.find("is damaged"), std::string::npos) << said;
    EXPECT_EQ(said.find("move-aside"), std::string::npos) << said;
    EXPECT_TRUE(fs::exists(file));
}

TEST_F(PrefsCommandTest, DevClearsThenSetsRubiesAndUnlockedLevel) {
    // This entry has to vanish while the two values set below remain. That holds only if the
    // clearing runs, and runs before the setting.
    ASSERT_EQ(Prefs({"set", "booster_0_number", "9", ""}), 0);
    ASSERT_EQ(Dev({.setRuby = 500, .unlockLevel = 12, .clearAllPrefs = true}), 0) << err.str();
    ASSERT_EQ(Prefs({"list", "", "", ""}), 0);
    EXPECT_EQ(out.str(), "coins\tciphered int\t500\nunlocked_level\tciphered int\t12\n");
    EXPECT_EQ(Dev({}), 0);  // nothing asked, nothing done
    EXPECT_EQ(out.str(), "");
}

// An unlocked level outside the game's levels is refused before anything is changed, with the
// option and the range named; the bounds themselves are taken.
TEST_F(PrefsCommandTest, DevRefusesAnUnlockedLevelOutsideTheLevels) {
    ASSERT_EQ(Dev({.setRuby = {}, .unlockLevel = 4}), 0) << err.str();
    for (const int level : {0, -5, 51}) {
        // Rubies and clearing are asked for along with the bad level. The listing still showing
        // just level 4 proves that neither was carried out.
        EXPECT_EQ(Dev({.setRuby = 9, .unlockLevel = level, .clearAllPrefs = true}), 1) << level;
        EXPECT_NE(err.str().find("--unlock-level " + std::to_string(level) + " is outside 1..50"),
                  std::string::npos)
            << err.str();
        ASSERT_EQ(Prefs({"list", "", "", ""}), 0);
        EXPECT_EQ(out.str(), "unlocked_level\tciphered int\t4\n") << level;
    }
    for (const int level : {1, 50}) {
        EXPECT_EQ(Dev({.setRuby = {}, .unlockLevel = level}), 0) << err.str();
        EXPECT_EQ(out.str(), "unlocked level: " + std::to_string(level) + "\n");
    }
}

// Runs the built program with `arguments` on the test's data folder: what it wrote to standard
// output (and standard error when asked), then "rc=" and its exit code.
std::string RunProgram(const fs::path& dir, const std::string& arguments,
                       bool withErrors = false) {
    // The plain form drops standard error, so that callers can compare standard output exactly;
    // the other form mixes both for checks on messages.
    const ProgramRun run =
        RunShell(OrbrailCommand(arguments + " --data-dir " + ShellQuote(dir.string()) +
                                (withErrors ? " 2>&1" : " 2>/dev/null")));
    return run.out + "rc=" + std::to_string(run.code);
}

// While one process plays on a folder, a second game does not start and says who holds it,
// changes are refused, and the reading commands still read.
TEST_F(PrefsCommandTest, AFolderInUseIsReadButNeitherPlayedNorChanged) {
    ASSERT_EQ(Prefs({"set", "coins", "75", ""}), 0) << err.str();
    {
        CPlayerPrefs holder;
        // Holds the folder until the closing brace, and everything within the block runs against
        // that lock.
        const SaveFolder game = SaveFolder::Open(dir);
        ASSERT_TRUE(game) << game.error;
        // The holder is this test process, so its id is what both the second game and the refused
        // command must report.
        const std::string pid = "process " + std::to_string(::getpid());
        const std::string second = RunProgram(dir, "--headless --frames 1", true);
        EXPECT_NE(second.find(pid), std::string::npos) << second;
        EXPECT_NE(second.find("rc=3"), std::string::npos) << second;
        EXPECT_EQ(RunProgram(dir, "prefs get coins"), "75\nrc=0");
        EXPECT_EQ(RunProgram(dir, "prefs list"), "coins\tciphered int\t75\nrc=0");
        // The lock refuses a change even from the process that holds it, since the command opens
        // the folder anew.
        EXPECT_EQ(Prefs({"set", "coins", "5", ""}), 1);
        EXPECT_NE(err.str().find(pid), std::string::npos) << err.str();
        EXPECT_EQ(Prefs({"move-aside", "", "", ""}), 1);
        EXPECT_TRUE(fs::exists(dir / SqlitePrefsStore::kFileName));
    }
    EXPECT_NE(RunProgram(dir, "--headless --frames 1").find("rc=0"), std::string::npos)
        << "the lock goes with the store";
    // Still 75: neither the refused change to 5 nor the one-frame game touched the coins.
    EXPECT_EQ(RunProgram(dir, "prefs get coins"), "75\nrc=0");
}

// The subcommands as a player types them, with the global option after the subcommand.
TEST_F(PrefsCommandTest, CommandLineReachesTheSavedGame) {
    const auto run = [this](const std::string& arguments, bool withErrors = false) {
        return RunProgram(dir, arguments, withErrors);
    };
    EXPECT_EQ(run("prefs set coins 75"), "rc=0");
    EXPECT_EQ(run("dev --unlock-level 4"), "unlocked level: 4\nrc=0");
    EXPECT_EQ(run("prefs list"), "coins\tciphered int\t75\nunlocked_level\tciphered int\t4\nrc=0");
    // The key was not set, so nothing reaches standard output and the exit code alone tells of it.
    EXPECT_EQ(run("prefs get moved_level"), "rc=1");
    // The saved-game commands draw nothing at random: no seed line among their messages.
    EXPECT_EQ(run("prefs set colour_symbols false", true), "rc=0");
    EXPECT_EQ(run("prefs get colour_symbols", true), "false\nrc=0");
}

}  // namespace
}  // namespace orbrail

// The window's end on a SIGTERM while another program holds the saved game's lock: the run's
// last commit waits a little for the lock, and a commit still refused is logged and ends the
// process with its own exit code. The window runs as the built program, on SDL's dummy video
// and audio drivers.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/temp_folder.h"

extern char** environ;

namespace orbrail {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The window on `dir`, its output in `dir`/window.out; its process id, or -1.
pid_t StartWindow(const fs::path& dir) {
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string out = (dir / "window.out").string();
    const std::string data = dir.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const char* argv[] = {ORBRAIL_BINARY, "--data-dir", data.c_str(), "--seed", "1", nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, ORBRAIL_BINARY, &actions, nullptr, const_cast<char**>(argv), environ) !=
        0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Whether `file` comes to hold `text` within `limit`.
bool WaitFor(const fs::path& file, const std::string& text, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (ReadFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

// The process's exit code, or -signal.
int WaitExit(pid_t pid) {
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Another program's write transaction on the saved game, which holds its lock until Release().
class StoreLock {
  public:
    explicit StoreLock(const fs::path& file) {
        sqlite3_open(file.string().c_str(), &db_);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StoreLock() {
        Release();
        sqlite3_close(db_);
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return held_; }
    void Release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }

  private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

// Whether the saved game holds `key` (written as the window ends: its place).
bool Saved(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT 1 FROM entries WHERE key = ?1", -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    const bool found = sqlite3_step(stmt) == SQLITE_ROW;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return found;
}

class WindowExit : public ::testing::Test {
  protected:
    // Starts the window and waits until it plays on its saved game.
    void Start() {
        pid = StartWindow(dir);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFor(dir / "orbrail.log", "FB.Init", 20s)) << ReadFile(dir / "window.out");
        ASSERT_TRUE(fs::exists(file));
    }
    void TearDown() override {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    const TempFolder dir{"orbrail_window_exit"};
    const fs::path file = dir / "prefs.db";
    pid_t pid = -1;
};

TEST_F(WindowExit, ALockThatStaysMakesTheEndSayTheChangesAreLostAndExitNonZero) {
    Start();
    StoreLock lock(file);
    ASSERT_TRUE(lock.held());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const int code = WaitExit(pid);
    pid = -1;
    lock.Release();
    const std::string log = ReadFile(dir / "orbrail.log");
    EXPECT_EQ(code, 4) << log;
    EXPECT_NE(log.find(dir.path().string() + ": the last changes of this run could not be saved"),
              std::string::npos)
        << log;
    EXPECT_FALSE(Saved(file, "window_x"));
}

TEST_F(WindowExit, ALockLetGoSoonAfterTheEndIsWaitedFor) {
    Start();
    StoreLock lock(file);
    ASSERT_TRUE(lock.held());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // Longer than one try's busy wait of the store (2 s).
    std::this_thread::sleep_for(2500ms);
    lock.Release();
    const int code = WaitExit(pid);
    pid = -1;
    EXPECT_EQ(code, 0) << ReadFile(dir / "orbrail.log");
    EXPECT_TRUE(Saved(file, "window_x")) << "the window's place was saved as it ended";
}

}  // namespace
}  // namespace orbrail

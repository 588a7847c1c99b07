// A saved game survives the process being killed at any moment: a child process saves in a
// loop and is killed with SIGKILL again and again; after every kill the store must reopen
// intact, holding either the last state whose Save() returned or the one in flight.
//
// The child is this test program itself, started again with ORBRAIL_PREFS_CRASH_CHILD set;
// it runs its loop from a static initialiser, before the test framework starts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite_prefs_store.h"
#include "support/temp_folder.h"

extern char** environ;

namespace orbrail {
namespace {

namespace fs = std::filesystem;

constexpr const char* kChildFileVar = "ORBRAIL_PREFS_CRASH_CHILD";
constexpr const char* kChildFdVar = "ORBRAIL_PREFS_CRASH_FD";
constexpr int kTexts = 24;

// The whole content of the store after the save of step `i` (i >= 1).
std::map<std::string, PrefValue> StateOf(int i) {
    std::map<std::string, PrefValue> state;
    state["counter"] = i;
    state["quarter"] = static_cast<float>(i) / 4.0f;
    for (int j = 0; j < kTexts; ++j) {
        // Sizes vary between steps so that pages are split and merged.
        state["text_" + std::to_string(j)] =
            std::string(static_cast<std::size_t>(500 * (1 + (i + j) % 5)),
                        static_cast<char>('a' + j)) +
            std::to_string(i);
    }
    if (i % 2 == 1) state["odd"] = i;
    return state;
}

void Tell(int fd, char what, int step) {
    const std::string line = std::string(1, what) + " " + std::to_string(step) + "\n";
    // One short write to a pipe is atomic; the parent reads whole lines.
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
}

[[noreturn]] void RunChild(const char* file, int fd) {
    auto opened = SqlitePrefsStore::Open(file);
    if (!opened.store) ::_exit(3);
    PrefsStore& store = *opened.store;
    int step = store.GetInt("counter").value_or(0) + 1;
    Tell(fd, 'R', step - 1);
    for (;; ++step) {
        // Now and then the step starts from an empty store, as a player's "clear all" does.
        if (step % 7 == 0) store.DeleteAll();
        for (auto& [key, value] : StateOf(step))
            store.Set(key, value);
        if (step % 2 == 0) store.DeleteKey("odd");
        Tell(fd, 'B', step);
        if (!store.Save()) ::_exit(4);
        Tell(fd, 'C', step);
    }
}

// Runs the child loop when this process was started as the child.
const bool kChildMode = [] {
    const char* file = std::getenv(kChildFileVar);
    const char* fd = std::getenv(kChildFdVar);
    if (file && fd) RunChild(file, std::atoi(fd));
    return false;
}();

struct Child {
    pid_t pid = -1;
    int readFd = -1;
};

Child Spawn(const fs::path& file) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back(std::string(kChildFileVar) + "=" + file.string());
    env.push_back(std::string(kChildFdVar) + "=" + std::to_string(fds[1]));
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data());
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return {};
    }
    return {pid, fds[0]};
}

// Reads what is available within `timeout` and appends it.
void ReadSome(int fd, std::string& out, std::chrono::milliseconds timeout) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return;
    char buffer[4096];
    const auto n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
}

TEST(PrefsStoreCrashTest, KilledWhileSavingKeepsLastCommittedOrInFlightState) {
    const TempFolder dir("orbrail-prefs-crash");
    const fs::path file = dir / SqlitePrefsStore::kFileName;

    std::mt19937 random(20261222);
    int committed = 0;  // step the store holds for sure
    int totalCommits = 0, killsInFlight = 0;
    constexpr int kKills = 60;
    for (int round = 0; round < kKills; ++round) {
        Child child = Spawn(file);
        ASSERT_GT(child.pid, 0);
        std::string messages;
        // Most kills land after one to three saves of this child, at a random moment of the
        // next one; every fifth lands while the child opens the store (and recovers from the
        // previous kill).
        if (round % 5 != 4) {
            const auto count = [&messages](char what) {
                return static_cast<int>(std::count(messages.begin(), messages.end(), what));
            };
            const int saves = std::uniform_int_distribution<int>(1, 3)(random);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (count('C') < saves && std::chrono::steady_clock::now() < deadline) {
                ReadSome(child.readFd, messages, std::chrono::milliseconds(50));
            }
            ASSERT_GE(count('C'), saves) << "the child stopped saving";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(
            std::uniform_int_distribution<int>(0, round % 5 == 4 ? 3000 : 8000)(random)));
        ::kill(child.pid, SIGKILL);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        for (;;) {
            const std::size_t before = messages.size();
            ReadSome(child.readFd, messages, std::chrono::milliseconds(0));
            if (messages.size() == before) break;
        }
        ::close(child.readFd);

        int begun = committed;
        std::istringstream lines(messages);
        char what;
        int step;
        while (lines >> what >> step) {
            if (what == 'B') begun = step;
            if (what == 'C') committed = step, ++totalCommits;
        }

        auto opened = SqlitePrefsStore::Open(file);
        ASSERT_TRUE(opened.store) << "round " << round << ": " << opened.error;
        const PrefsStore& store = *opened.store;
        EXPECT_EQ(opened.store->CheckIntegrity(), "ok") << "round " << round;
        EXPECT_TRUE(opened.store->Problems().empty()) << "round " << round;
        const int found = store.GetInt("counter").value_or(0);
        ASSERT_TRUE(found == committed || found == begun)
            << "round " << round << ": store holds step " << found << ", last committed "
            << committed << ", in flight " << begun;
        if (found != committed) ++killsInFlight;
        if (found == 0) {
            EXPECT_EQ(store.Size(), 0u);
        } else {
            const auto expected = StateOf(found);
            std::vector<std::string> keys;
            for (const auto& [key, value] : expected)
                keys.push_back(key);
            EXPECT_EQ(store.Keys(), keys) << "round " << round;
            for (const std::string& key : keys) {
                EXPECT_EQ(store.Get(key), expected.at(key)) << "round " << round << " " << key;
            }
        }
        committed = found;
    }
    RecordProperty("commits", totalCommits);
    RecordProperty("kills_after_save_began", killsInFlight);
}

}  // namespace
}  // namespace orbrail

/*
 * Runs code that ends its process inside forked children, so that a signal or a std::exit stops
 * only the child while the parent checks how it ended. What a child did on the way out comes back
 * through a marker file, since its memory is gone by then. The run log is checked in the test
 * process itself, by reading the file after the RunLog has gone out of scope.
 */
#include "platform/exit_hooks.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

// Runs `body` in a forked child and returns its exit code, or -signal when a signal ended it.
template <typename Body>
int InChild(Body body) {
    // Output still buffered here would be copied into the child and written a second time when the
    // body calls std::exit.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Exit codes are 0 or more, so a negated signal number cannot be mistaken for one.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(ExitHooks, AHangUpIsAFlagNotAKill) {
    EXPECT_EQ(InChild([] { raise(SIGHUP); }), -SIGHUP) << "the default ends the process";
    EXPECT_EQ(InChild([] {
                  ExitHooks::CatchHangup();
                  raise(SIGHUP);
                  _exit(ExitHooks::HangupRequested() ? 7 : 1);
              }),
              7);
}

TEST(ExitHooks, ExitFromALibraryRunsTheArmedFlushOnce) {
    const TempFolder dir("orbrail_exit");
    const fs::path marker = dir / "flushed";
    // Appending makes a second run of the flush show up as a second line.
    const auto flush = [&marker] { std::ofstream(marker, std::ios::app) << "flushed\n"; };
    EXPECT_EQ(InChild([&] {
                  ExitHooks::FlushAtExit armed(flush);
                  std::exit(3);  // as Xlib does when the display connection is lost
              }),
              3);
    EXPECT_EQ(ReadFile(marker), "flushed\n");
    fs::remove(marker);
    // Disarmed on the normal way out: the function's own flush ran already.
    EXPECT_EQ(InChild([&] {
                  { ExitHooks::FlushAtExit armed(flush); }
                  std::exit(0);
              }),
              0);
    EXPECT_FALSE(fs::exists(marker));
}

TEST(RunLog, LinesGoToTheFileWithTheirTimeAndAFullFileMovesAside) {
    const TempFolder dir("orbrail_log");
    const fs::path file = dir / "sub" / "orbrail.log";
    {
        Debug::RunLog log(file.string());
        Debug::Log("save failed (disk full)");
    }
    Debug::Log("after: not in the file");
    std::ifstream in(file);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The time varies, so only its length is checked: it takes 20 characters, and the message
    // follows after a space.
    EXPECT_EQ(line.size(), std::string("2026-01-01T00:00:00Z save failed (disk full)").size())
        << line;
    EXPECT_EQ(line.substr(20), " save failed (disk full)") << line;
    EXPECT_FALSE(std::getline(in, line));

    // One byte more than 1 MiB, on top of the line already there, so the next RunLog finds the
    // file full.
    std::ofstream(file, std::ios::app) << std::string((1 << 20) + 1, 'x');
    { Debug::RunLog log(file.string()); }
    EXPECT_TRUE(fs::exists(file.string() + ".1"));
    EXPECT_LT(fs::file_size(file), 1000u);
}

}  // namespace
}  // namespace orbrail

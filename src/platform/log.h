#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbrail::Debug {

// The debug log: plain lines without levels. A line is either a notice, something a player
// or a tester should see (a refused document or file, a failed request, a save that did not
// happen), or a trace of the run's course (the play-state names, the marbles' and the bot's
// steps, which SDK started), written every frame or shot. Both are written the same way; a
// run shows its notices on standard error and keeps every line in its log file (RunLog).
// Lines go to the current sink; with no sink set they are dropped.
enum class Kind { Notice, Trace };
using Sink = std::function<void(std::string_view line, Kind kind)>;

// A notice.
void Log(std::string_view line);
// A trace of the run's course.
void Trace(std::string_view line);

// Replaces the sink and returns the previous one.
Sink SetSink(Sink sink);

// The log of a run, while it lives: each notice goes to standard error (as "orbrail: line"),
// and every line, notices and traces, is appended with its UTC time to `file` when one is
// given (created with its folder when missing; a file past 1 MiB is moved to `file`.1
// first). Restores the sink it replaced. A log file that cannot be written leaves standard
// error alone.
class RunLog {
  public:
    explicit RunLog(const std::optional<std::string>& file);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Whether the file named could not be opened for appending.
    bool failed() const { return failed_; }

  private:
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    Sink previous_;
};

// Collects every line logged while it lives, then restores the sink it replaced. Runs on other
// threads that started from this sink (see GameRun) may log into it at the same time.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // The lines so far; read them once the runs that log here have ended.
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view line) const;
    void Clear();

  private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    Sink previous_;
};

}  // namespace orbrail::Debug

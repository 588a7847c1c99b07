#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbrail::Debug {

// The debug log: plain lines, each with a level, most severe first.
// - Error: something the player loses (a save or a change that did not happen).
// - Warning: something refused or failed that the run carries on without (a refused
//   document or file, a failed request, a device missing).
// - Info: the run's routine course, once in a while (an SDK started, a sample service's
//   expected refusal).
// - Trace: the run's course in detail, written every frame or shot (the play-state names,
//   the marbles' and the bot's steps).
// A run shows warnings and errors on standard error (all levels when verbose) and keeps every
// line, with its level, in its log file (RunLog). Lines go to the current sink; with no sink
// set they are dropped.
enum class Level { Error, Warning, Info, Trace };
using Sink = std::function<void(std::string_view line, Level level)>;

// The level's name as the log file writes it: "error", "warning", "info" or "trace".
std::string_view LevelName(Level level);

void Write(Level level, std::string_view line);
void Error(std::string_view line);
void Warning(std::string_view line);
void Info(std::string_view line);
void Trace(std::string_view line);

// Replaces the sink and returns the previous one: the current run's (GameRun::Scope), which
// until it sets one logs into the sink of the run it was opened in, else the process's.
Sink SetSink(Sink sink);

// The log of a run, while it lives: each warning and error goes to standard error (as
// "orbrail: line"; every line when `verbose`), and every line is appended with its UTC time
// and its level to `file` when one is given ("2027-01-01T00:00:00Z warning line"; the file is
// created with its folder when missing; a file past 1 MiB is moved to `file`.1 first).
// Restores the sink it replaced. A log file that cannot be written leaves standard error
// alone.
class RunLog {
  public:
    explicit RunLog(const std::optional<std::string>& file, bool verbose = false);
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

// Collects every line logged while it lives, with its level, then restores the sink it
// replaced. Runs on other threads that started from this sink (see GameRun) may log into
// it at the same time.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // The lines so far; read them once the runs that log here have ended.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Their levels: Levels()[i] is the level of Lines()[i].
    const std::vector<Level>& Levels() const { return levels_; }
    bool Contains(std::string_view line) const;
    // The level the first line equal to `line` was logged at; none when it was not logged.
    std::optional<Level> LevelOf(std::string_view line) const;
    void Clear();

  private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
    std::vector<Level> levels_;
    Sink previous_;
};

}  // namespace orbrail::Debug

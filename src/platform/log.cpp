/*
 * Hands each line to a single sink, found by walking from the thread's scoped run through its
 * openers to the process's. RunLog and Capture install a sink through SetSink and put the replaced
 * one back in their destructors, so objects that overlap on one run must end in reverse order of
 * their start. Both sinks point at their object, which therefore has to stay in place while
 * installed.
 */
#include "platform/log.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>

#include "platform/game_run.h"

namespace orbrail::Debug {
namespace {
// A run's own sink: a part of the run (GameRun); none until the run sets one, and until then
// it logs into its opener's (GameRun::opener()).
struct LogSinkSlot {
    std::optional<Sink> sink;
};
// The process's sink: set by the command line before any run opens, for the runs that set
// none and the threads that belong to no run (the audio device's opening and its music
// maker log too).
Sink& ProcessSink() {
    static Sink sink;
    return sink;
}
// The sink in effect in `run` (null: outside every run's scope).
const Sink& SinkIn(GameRun* run) {
    // With run B opened inside A and only A's sink set, a line from B passes B's empty slot and
    // stops at A's. A run that set an empty function also stops the walk, and its lines are
    // dropped.
    for (; run != nullptr; run = run->opener())
        if (const auto& own = run->part<LogSinkSlot>().sink) return *own;
    return ProcessSink();
}
}  // namespace

std::string_view LevelName(Level level) {
    switch (level) {
        case Level::Error:
            return "error";
        case Level::Warning:
            return "warning";
        case Level::Info:
            return "info";
        case Level::Trace:
            return "trace";
    }
    return "trace";
}

void Write(Level level, std::string_view line) {
    // Only an open scope counts: a thread with just an engine's run bound logs to the process's
    // sink.
    if (const Sink& sink = SinkIn(GameRun::ScopedOrNull())) sink(line, level);
}

void Error(std::string_view line) {
    Write(Level::Error, line);
}

void Warning(std::string_view line) {
    Write(Level::Warning, line);
}

void Info(std::string_view line) {
    Write(Level::Info, line);
}

void Trace(std::string_view line) {
    Write(Level::Trace, line);
}

Sink SetSink(Sink sink) {
    GameRun* run = GameRun::ScopedOrNull();
    if (run == nullptr) return std::exchange(ProcessSink(), std::move(sink));
    std::optional<Sink>& own = run->part<LogSinkSlot>().sink;
    // A run without a sink of its own returns a copy of the inherited one, so the caller can
    // restore the same output later.
    Sink previous = own ? std::move(*own) : SinkIn(run->opener());
    own = std::move(sink);
    return previous;
}

RunLog::RunLog(const std::optional<std::string>& file, bool verbose) {
    namespace fs = std::filesystem;
    if (file) {
        std::error_code ec;
        const fs::path path(*file);
        if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
        constexpr std::uintmax_t MAX_BYTES = 1u << 20;
        // A missing file sets `ec` and skips the move, as does one of exactly 1048576 bytes. The
        // rename replaces an older ".1".
        if (const auto size = fs::file_size(path, ec); !ec && size > MAX_BYTES) {
            fs::rename(path, fs::path(*file + ".1"), ec);
        }
        file_ = std::fopen(file->c_str(), "ae");
        failed_ = file_ == nullptr;
    }
    const Level shown = verbose ? Level::Trace : Level::Warning;
    previous_ = SetSink([this, shown](std::string_view line, Level level) {
        // Levels ascend from most to least severe: with Warning shown, Error (0) and Warning (1)
        // pass, Info (2) does not.
        if (level <= shown)
            std::fprintf(stderr, "orbrail: %.*s\n", static_cast<int>(line.size()), line.data());
        if (file_ == nullptr) return;
        const std::time_t now = std::time(nullptr);
        std::tm utc{};
        gmtime_r(&now, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
        const std::string_view name = LevelName(level);
        std::fprintf(file_, "%s %.*s %.*s\n", stamp, static_cast<int>(name.size()), name.data(),
                     static_cast<int>(line.size()), line.data());
        // Flushed per line, so a crash does not lose lines still in the stdio buffer.
        std::fflush(file_);
    });
}

RunLog::~RunLog() {
    // The sink goes first: it writes through `file_`, which must still be open while lines can
    // arrive.
    SetSink(std::move(previous_));
    if (file_ != nullptr) std::fclose(file_);
}

Capture::Capture() {
    previous_ = SetSink([this](std::string_view line, Level level) {
        const std::lock_guard<std::mutex> guard(lock_);
        lines_.emplace_back(line);
        levels_.push_back(level);
    });
}

Capture::~Capture() {
    SetSink(std::move(previous_));
}

void Capture::Clear() {
    const std::lock_guard<std::mutex> guard(lock_);
    lines_.clear();
    levels_.clear();
}

bool Capture::Contains(std::string_view line) const {
    const std::lock_guard<std::mutex> guard(lock_);
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

std::optional<Level> Capture::LevelOf(std::string_view line) const {
    const std::lock_guard<std::mutex> guard(lock_);
    const auto found = std::find(lines_.begin(), lines_.end(), line);
    if (found == lines_.end()) return std::nullopt;
    // Both vectors grow and clear together under `lock_`, so an index into one fits the other.
    return levels_[static_cast<std::size_t>(found - lines_.begin())];
}

}  // namespace orbrail::Debug

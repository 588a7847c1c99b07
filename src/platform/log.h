#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orbrail::Debug {

// The debug log: plain lines without levels. Lines go to the current sink; with no sink set
// they are dropped (the headless runner keeps stdout for its JSON lines).
using Sink = std::function<void(std::string_view line)>;

void Log(std::string_view line);

// Replaces the sink and returns the previous one.
Sink SetSink(Sink sink);

// While it lives, every line goes to standard error (as "orbrail: line") and is appended with
// its UTC time to `file` (created with its folder when missing; a file past 1 MiB is moved to
// `file`.1 first). Restores the sink it replaced. A log file that cannot be written leaves
// standard error alone.
class FileLog {
public:
    explicit FileLog(const std::string& file);
    ~FileLog();
    FileLog(const FileLog&) = delete;
    FileLog& operator=(const FileLog&) = delete;

private:
    std::FILE* file_ = nullptr;
    Sink previous_;
};

// Collects every line logged while it lives, then restores the sink it replaced. Runs on other
// threads that started from this sink (see RunContext) may log into it at the same time.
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

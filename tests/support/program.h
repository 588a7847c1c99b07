#pragma once

// Runs a program of the build through the shell, as a player or a script would, and keeps
// what it wrote to standard output. The tests' programs take fixed, test-written arguments;
// paths in them go through ShellQuote.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace orbrail {

// What a program wrote to standard output and how it ended.
struct ProgramRun {
    int code = -1;  // its exit status; -1 when it could not start or did not exit by itself
    std::string out;
};

// `text` as one word of a POSIX shell command, whatever characters it holds.
inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs `command` through /bin/sh, reading its standard output to the end; what it does with
// standard error is the command's to say (2>&1, 2>/dev/null, 2>file).
inline ProgramRun RunShell(const std::string& command) {
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr)
        run.out += buffer.data();
    const int status = ::pclose(pipe);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The shell command that runs the built orbrail program with `args`.
inline std::string OrbrailCommand(const std::string& args) {
    return ShellQuote(ORBRAIL_BINARY) + " " + args;
}

}  // namespace orbrail

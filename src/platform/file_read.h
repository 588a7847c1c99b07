#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace orbrail {

// Size caps of the files the game reads, in bytes. A level or a path set of the game is a
// few kilobytes; a recorded script holds a line per press or release.
struct ReadCaps {
    static constexpr std::size_t LEVEL_FILE = 1u << 20;
    static constexpr std::size_t SCRIPT_FILE = 16u << 20;
    static constexpr std::size_t SETTINGS_FILE = 64u << 10;
};

// Reads a whole regular file of at most `maxBytes` bytes. Anything else (a directory, a FIFO,
// a device such as /dev/zero, a larger file) is refused without blocking or reading it all:
// the result is empty and `error` says why ("cannot be read: No such file or directory",
// "is not a regular file", "is larger than 1048576 bytes").
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file,
                                           std::size_t maxBytes, std::string& error);

}  // namespace orbrail

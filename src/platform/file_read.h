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

// A regular file of at most `maxBytes` bytes open for reading into the caller's own memory
// (a picture's pixels, a sound's samples), refused as ReadRegularFile refuses one: a FIFO
// without a writer, a device or a directory is never waited for or read.
class RegularFile {
  public:
    RegularFile(const std::filesystem::path& file, std::size_t maxBytes);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // Whether the file is open; when it is not, error() says why (ReadRegularFile's words).
    explicit operator bool() const { return fd_ >= 0; }
    const std::string& error() const { return error_; }
    // Its size in bytes when it was opened.
    std::size_t size() const { return size_; }
    // Reads the next `bytes` bytes into `to`; false, with error() set, when the file ends
    // first or cannot be read.
    bool Read(void* to, std::size_t bytes);
    // Reads at most `bytes` bytes into `to`, fewer only at the end: how many; nothing, with
    // error() set, when the file cannot be read.
    std::optional<std::size_t> ReadUpTo(void* to, std::size_t bytes);
    // Whether everything has been read (false while a file that grew has more).
    bool AtEnd();

  private:
    int fd_ = -1;
    std::size_t size_ = 0;
    std::string error_;
};

}  // namespace orbrail

#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orbrail {

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file,
                                           std::size_t maxBytes, std::string& error) {
    // Opened without blocking, so that a FIFO without a writer is refused instead of waited
    // for; the type is checked on the open descriptor, so it cannot change in between.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "is a directory, not a file" : "is not a regular file";
        return std::nullopt;
    }
    const std::string tooLarge = "is larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    // The file may grow while it is read: at most one byte past the cap is read to tell.
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t used = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot be read: ") + std::strerror(errno);
            return std::nullopt;
        }
        if (n == 0) break;
        const auto got = static_cast<std::size_t>(n);
        if (used + got > maxBytes) {
            error = tooLarge;
            return std::nullopt;
        }
        if (used + got > text.size()) text.resize(used + got);
        std::memcpy(text.data() + used, buffer, got);
        used += got;
    }
    text.resize(used);
    return text;
}

}  // namespace orbrail

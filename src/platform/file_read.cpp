#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orbrail {

namespace {

std::string CannotRead() {
    return std::string("cannot be read: ") + std::strerror(errno);
}

// One read(2) that is not cut short by a signal: the bytes read, 0 at the end, -1 on error.
ssize_t ReadSome(int fd, void* to, std::size_t bytes) {
    for (;;) {
        const ssize_t n = ::read(fd, to, bytes);
        if (n >= 0 || errno != EINTR) return n;
    }
}

}  // namespace

RegularFile::RegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    // Opened without blocking, so that a FIFO without a writer is refused instead of waited
    // for; the type is checked on the open descriptor, so it cannot change in between.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error_ = CannotRead();
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error_ = CannotRead();
    } else if (!S_ISREG(info.st_mode)) {
        error_ = S_ISDIR(info.st_mode) ? "is a directory, not a file" : "is not a regular file";
    } else if (static_cast<std::size_t>(info.st_size) > maxBytes) {
        error_ = "is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        fd_ = fd;
        size_ = static_cast<std::size_t>(info.st_size);
        return;
    }
    ::close(fd);
}

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::size_t> RegularFile::ReadUpTo(void* to, std::size_t bytes) {
    if (fd_ < 0) return std::nullopt;
    auto* at = static_cast<char*>(to);
    std::size_t got = 0;
    while (got < bytes) {
        const ssize_t n = ReadSome(fd_, at + got, bytes - got);
        if (n < 0) {
            error_ = CannotRead();
            return std::nullopt;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

bool RegularFile::Read(void* to, std::size_t bytes) {
    const auto got = ReadUpTo(to, bytes);
    if (!got) return false;
    if (*got < bytes) {
        error_ = "ends early";
        return false;
    }
    return true;
}

bool RegularFile::AtEnd() {
    char byte = 0;
    const auto got = ReadUpTo(&byte, 1);
    return got && *got == 0;
}

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file,
                                           std::size_t maxBytes, std::string& error) {
    RegularFile in(file, maxBytes);
    if (!in) {
        error = in.error();
        return std::nullopt;
    }
    // Read at the size it had when opened; it may have shrunk since, or grown: at most one
    // byte past the cap is read to tell.
    std::string text(in.size(), '\0');
    auto used = in.ReadUpTo(text.data(), text.size());
    while (used && *used == text.size()) {
        const std::size_t more = std::min<std::size_t>(65536, maxBytes - text.size() + 1);
        text.resize(text.size() + more);
        const auto got = in.ReadUpTo(text.data() + *used, more);
        if (!got) {
            used.reset();
            break;
        }
        *used += *got;
        if (*used > maxBytes) {
            error = "is larger than " + std::to_string(maxBytes) + " bytes";
            return std::nullopt;
        }
        if (*got < more) break;
    }
    if (!used) {
        error = in.error();
        return std::nullopt;
    }
    text.resize(*used);
    return text;
}

}  // namespace orbrail

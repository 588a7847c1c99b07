/*
 * Takes a data folder's lock without waiting: opens the lock file, asks for an exclusive flock(),
 * then records its own process id in it. The outcome travels in one Taken: an owning pointer, or a
 * null one with the error and, when the lock is held elsewhere, the id read from the file.
 */
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace orbrail {

FolderLock::Taken FolderLock::Take(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // A lock file that cannot be written (a read-only folder) still takes a lock.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        // Kept before the message is built, since the calls that build it may change errno.
        const int error = errno;
        return {nullptr, false, 0, file.string() + ": cannot open the lock file: " +
                                       std::strerror(error)};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        Taken taken{nullptr, error == EWOULDBLOCK, 0, {}};
        if (taken.held) {
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            // Stays 0 for an empty file; "4711\n" parses to 4711, stopping at the newline.
            long pid = 0;
            if (n > 0) std::from_chars(text, text + n, pid);
            taken.holder = pid > 0 ? pid : 0;
            taken.error = folder.string() + ": the saved game is in use by " +
                          (taken.holder > 0 ? "process " + std::to_string(taken.holder)
                                            : std::string("another process")) +
                          " (another orbrail); one game at a time may play on a data folder";
        } else {
            taken.error = file.string() + ": cannot lock: " + std::strerror(error);
        }
        ::close(fd);
        return taken;
    }
    // Who holds it, for the one turned away; a file that cannot be written just says less.
    const std::string pid = std::to_string(::getpid()) + "\n";
    // Truncating fails on the read-only descriptor, which skips the write. A caller refused
    // between the two calls reads an empty file and reports holder 0.
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return {std::unique_ptr<FolderLock>(new FolderLock(fd)), false, 0, {}};
}

FolderLock::~FolderLock() {
    ::close(fd_);
}

}  // namespace orbrail

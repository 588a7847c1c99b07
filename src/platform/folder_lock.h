#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace orbrail {

// An advisory lock on a data folder, held while the object lives, so that one process at a
// time plays on a folder's saved game: flock() on the folder's lock file, which holds the
// holder's process id for the one that is turned away. The file is kept after the run
// (removing it would let two processes lock two different files of one name). The lock goes
// with the process, so a killed holder leaves nothing to clean up.
class FolderLock {
  public:
    static constexpr const char* kFileName = "orbrail.lock";

    struct Taken {
        std::unique_ptr<FolderLock> lock;  // null when not taken
        // Another process holds the lock; `holder` is its process id (0 when it did not say).
        bool held = false;
        long holder = 0;
        std::string error;  // names the folder; empty when taken
    };
    // Never blocks. The folder must exist.
    static Taken Take(const std::filesystem::path& folder);

    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    explicit FolderLock(int fd) : fd_(fd) {}
    int fd_;
};

}  // namespace orbrail

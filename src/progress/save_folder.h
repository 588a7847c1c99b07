#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace orbrail {

class SqlitePrefsStore;

// Opens the saved game of a data folder for CPlayerPrefs: reads the salts from the folder's
// settings file (defaults when it has none), opens the store file, and installs both. On any
// error nothing is installed and nothing on disk is changed; `error` names the file and the
// field. A caller that goes on anyway should keep CPlayerPrefs on an in-memory store, so that
// a save that could not be read is never overwritten.
// A store file that fails SQLite's quick integrity check is not opened (`damaged`): nothing
// is written into it, and MoveAside() can put it out of the way. One that could not be checked
// or opened for writing (a read-only folder, a full disk) is not opened either, but it is not
// called damaged: nothing advises moving a save aside that may be sound.
//
// Opened for writing, the store holds the folder's lock (FolderLock) for as long as it lives:
// one process plays on a folder at a time. When another process holds it, nothing is opened
// (`inUse`, and `error` names the process).
struct SaveFolder {
    std::shared_ptr<SqlitePrefsStore> store;
    std::string error;
    bool damaged = false;
    bool inUse = false;
    explicit operator bool() const { return store != nullptr; }

    // `readOnly`: for commands that only read; nothing on disk is created or changed, and
    // no lock is taken (a running game's folder can be read).
    static SaveFolder Open(const std::filesystem::path& dataDir, bool readOnly = false);

    // Renames the folder's store file (with its write-ahead log and shared-memory files) to
    // "prefs.db.aside-<UTC time>", so that the next run starts a new saved game and the old
    // one stays for the player. Returns the new name, or nothing with `error` set.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& dataDir,
                                                          std::string& error);
};

}  // namespace orbrail

#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace orbrail {

class SqlitePrefsStore;

// Opens the saved game of a data folder for CPlayerPrefs: reads the salts from the folder's
// settings file (defaults when it has none), opens the store file, and installs both. On any
// error nothing is installed and nothing on disk is changed; `error` names the file and the
// field. A caller that goes on anyway should keep CPlayerPrefs on an in-memory store, so that
// a save that could not be read is never overwritten.
struct SaveFolder {
    std::shared_ptr<SqlitePrefsStore> store;
    std::string error;
    explicit operator bool() const { return store != nullptr; }

    static SaveFolder Open(const std::filesystem::path& dataDir);
};

}  // namespace orbrail

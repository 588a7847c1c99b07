#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/folder_lock.h"
#include "platform/prefs_store.h"

struct sqlite3;

namespace orbrail {

// The preference store on disk: one SQLite database with one table of entries
// (key, kind, value), in write-ahead-log mode with full sync, so that a Save() that returned
// is on disk and a process killed at any moment leaves either the previous or the new state.
class SqlitePrefsStore final : public PrefsStore {
  public:
    // The database's file name inside the data folder.
    static constexpr const char* kFileName = "prefs.db";

    struct Options {
        // Largest database size in pages of 4 KiB (0: no limit); past it a Save() is refused
        // as if the disk were full.
        int maxPageCount = 0;
        // For commands that only read: nothing on disk is created or changed (a missing file
        // reads as an empty store), and every Save() of a change is refused.
        bool readOnly = false;
    };

    struct Opened {
        std::unique_ptr<SqlitePrefsStore> store;  // null when the file could not be opened
        std::string error;                        // names the file; empty on success
        // The file opened but fails SQLite's quick integrity check: it is not used, so that
        // nothing is written into a damaged save; the player may move it aside.
        bool damaged = false;
        // The file could not be checked or opened for writing (a read-only folder, a full
        // disk, another program's lock): it is not known to be damaged, and is left alone.
        bool unchecked = false;
    };

    // Opens or creates the database, creating its folder when missing, and reads every
    // entry into the view. A file that fails the quick integrity check is refused (damaged);
    // one that cannot be checked, or opened for writing unless `readOnly`, is refused too
    // (unchecked). Read-only, a store in a folder where its shared-memory file cannot be made
    // is read from its file alone when no write-ahead log holds changes.
    // Rows that do not hold a valid entry are left in the file, kept out of the view and
    // listed in Problems() and Unreadable().
    static Opened Open(const std::filesystem::path& file, Options options);
    static Opened Open(const std::filesystem::path& file) { return Open(file, Options{}); }

    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    const std::filesystem::path& File() const { return file_; }
    const std::vector<std::string>& Problems() const { return problems_; }
    std::vector<UnreadableEntry> Unreadable() const override { return unreadable_; }
    bool ReadOnly() const { return readOnly_; }
    // Holds `lock` (of the folder the file is in) as long as the store lives.
    void KeepLock(std::unique_ptr<FolderLock> lock) { lock_ = std::move(lock); }
    // "ok", or SQLite's list of what is damaged.
    std::string CheckIntegrity() const;

  protected:
    StoreStatus Commit(bool clearAll, const std::vector<Change>& changes) override;
    StoreStatus Admit(std::string_view key, const PrefValue& value) override;
    StoreStatus BeginTransaction() override;
    StoreStatus ReadCommitted(std::string_view key, std::optional<PrefValue>& value) override;
    void EndTransaction() override;

  private:
    SqlitePrefsStore(std::filesystem::path file, sqlite3* db, bool readOnly)
        : file_(std::move(file)), db_(db), readOnly_(readOnly) {}
    std::string Load();

    std::filesystem::path file_;
    sqlite3* db_;  // null for a read-only store whose file does not exist
    bool readOnly_;
    bool inTransaction_ = false;  // BeginTransaction's BEGIN is open
    std::vector<std::string> problems_;
    std::vector<UnreadableEntry> unreadable_;
    std::unique_ptr<FolderLock> lock_;  // released after the database is closed
};

}  // namespace orbrail

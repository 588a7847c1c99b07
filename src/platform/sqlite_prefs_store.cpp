#include "platform/sqlite_prefs_store.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <optional>
#include <system_error>

#include "platform/log.h"

namespace orbrail {
namespace {

// Owns one prepared statement.
class Statement {
  public:
    // A failed prepare leaves the statement null; callers test for that and take the reason from
    // the connection with Describe.
    Statement(sqlite3* db, const char* sql) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    // A copy would finalize the same statement twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Copies the text, because SQLite may overwrite its own buffer on the next call on this
// connection.
std::string Describe(sqlite3* db) {
    return sqlite3_errmsg(db);
}

// Writes `error` only on failure. SQLite allocates `message`, so it has to go back through
// sqlite3_free, which accepts null.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : Describe(db);
    sqlite3_free(message);
    return false;
}

// What SQLite's quick check said: "ok", what it finds damaged (its first lines), or why it
// could not run.
struct CheckResult {
    std::string text;
    // SQLITE_OK when the check ran to its end (`text` is then its verdict), else the code of
    // the failure that stopped it.
    int code = SQLITE_OK;
    bool Ok() const { return code == SQLITE_OK && text == "ok"; }
    // The file is known to be damaged: the check found damage, or reading it met a page that
    // is not a database's. A check that could not run (a read-only folder, a full disk, a
    // lock, no memory) says nothing about the file.
    bool Damaged() const {
        const int primary = code & 0xff;
        return (code == SQLITE_OK && text != "ok") || primary == SQLITE_CORRUPT ||
               primary == SQLITE_NOTADB;
    }
};

CheckResult QuickCheck(sqlite3* db) {
    Statement check(db, "PRAGMA quick_check(5)");
    if (!check) return {Describe(db), sqlite3_extended_errcode(db)};
    std::string result;
    int rc;
    while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
        if (!result.empty()) result += "; ";
        const auto* text = sqlite3_column_text(check.get(), 0);
        result += text != nullptr ? reinterpret_cast<const char*>(text) : "?";
    }
    if (rc != SQLITE_DONE) return {Describe(db), sqlite3_extended_errcode(db)};
    // One line for a message.
    for (char& c : result)
        if (c == '\n') c = ' ';
    constexpr std::size_t MAX_TEXT = 300;
    if (result.size() > MAX_TEXT) result = result.substr(0, MAX_TEXT) + "...";
    return {result, SQLITE_OK};
}

// The likely cause of a failure that kept the store from being checked or written, for the
// player: the code's family, not the file's content.
std::string LikelyCause(int code) {
    switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return "the folder or the file cannot be written, read-only?";
        case SQLITE_FULL:
            return "the disk is full";
        case SQLITE_IOERR:
            return "the disk refused a read or a write, full or read-only?";
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "another program holds it";
        default:
            return "it could not be checked";
    }
}

// A URI that opens `file` as immutable: read without any lock or shared-memory file, for a
// folder where those cannot be made. Only sound while nothing can write the file.
std::string ImmutableUri(const std::string& file) {
    std::string uri = "file:";
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const unsigned char c : file) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c >= 0x7f) {
            uri += '%';
            uri += HEX[c >> 4];
            uri += HEX[c & 0xf];
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

// Whether the last call failed only because another connection holds a lock.
bool Busy(sqlite3* db) {
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff gives 5, SQLITE_BUSY.
    const int code = sqlite3_errcode(db) & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

const char* StorageClassName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real";
        case SQLITE_TEXT:
            return "a text";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "NULL";
    }
}

// The value of a row (key, kind, value) as the view holds it; nothing, with `what` saying
// why, when the value's storage class does not fit its kind.
std::optional<PrefValue> ReadRowValue(sqlite3_stmt* row, std::string& what) {
    const int kind = sqlite3_column_int(row, 1);
    const int type = sqlite3_column_type(row, 2);
    switch (kind) {
        case static_cast<int>(PrefKind::Int): {
            const sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (type != SQLITE_INTEGER || v < INT_MIN || v > INT_MAX) {
                what = "not a 32-bit integer";
                return std::nullopt;
            }
            return PrefValue(static_cast<int>(v));
        }
        case static_cast<int>(PrefKind::Float): {
            if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
                what = "not a number";
                return std::nullopt;
            }
            return PrefValue(static_cast<float>(sqlite3_column_double(row, 2)));
        }
        default: {
            if (type != SQLITE_TEXT) {
                what = "not a text";
                return std::nullopt;
            }
            const auto* text = sqlite3_column_text(row, 2);
            return PrefValue(std::string(reinterpret_cast<const char*>(text),
                                         static_cast<std::size_t>(sqlite3_column_bytes(row, 2))));
        }
    }
}

// `value` has no declared type, so SQLite converts nothing and Load sees the storage class that
// Commit bound.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS entries ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),"
    " value NOT NULL"
    ") WITHOUT ROWID";

}  // namespace

SqlitePrefsStore::Opened SqlitePrefsStore::Open(const std::filesystem::path& file,
                                                Options options) {
    const std::string name = file.string();
    if (options.readOnly) {
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
            return {std::unique_ptr<SqlitePrefsStore>(new SqlitePrefsStore(file, nullptr, true)),
                    {}};
        }
    } else if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return {nullptr, name + ": cannot create its folder: " + ec.message()};
    }
    sqlite3* db = nullptr;
    const int flags =
        options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string error = name + ": cannot open: " + (db ? Describe(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return {nullptr, std::move(error)};
    }
    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(file, db, options.readOnly));
    sqlite3_busy_timeout(db, 2000);
    // SQLite opens a file it may not write read-only; a game on it could save nothing.
    if (!options.readOnly && sqlite3_db_readonly(db, "main") == 1) {
        Opened refused{nullptr, name +
                                    ": cannot be opened for writing (the folder or the file is "
                                    "read-only?); the saved game is left as it is"};
        refused.unchecked = true;
        return refused;
    }
    // Before anything could write to it: a damaged file is left for the player as it is.
    CheckResult check = QuickCheck(db);
    if (!check.Ok() && !check.Damaged() && options.readOnly) {
        // A write-ahead-log store is read through a shared-memory file beside it; where that
        // cannot be made (a read-only folder, a full disk) the file alone is read as
        // immutable, which is sound when no log holds changes the file lacks: with no log,
        // nothing writes it, as a writer would make one.
        std::error_code ec;
        const std::filesystem::path wal = std::filesystem::path(name + "-wal");
        const bool logHolds =
            std::filesystem::exists(wal, ec) && std::filesystem::file_size(wal, ec) > 0 && !ec;
        if (!logHolds) {
            sqlite3* immutable = nullptr;
            const std::string uri = ImmutableUri(name);
            if (sqlite3_open_v2(uri.c_str(), &immutable, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                                nullptr) == SQLITE_OK) {
                store.reset(new SqlitePrefsStore(file, immutable, true));
                check = QuickCheck(immutable);
            } else {
                sqlite3_close(immutable);
            }
        }
    }
    if (!check.Ok()) {
        if (check.Damaged()) {
            Opened damaged{
                nullptr,
                name + ": the saved game is damaged (SQLite's integrity check: " + check.text + ")",
                true};
            return damaged;
        }
        Opened unchecked{nullptr, name + ": cannot be checked (" + check.text +
                                      "): " + LikelyCause(check.code) + "; it is left as it is"};
        unchecked.unchecked = true;
        return unchecked;
    }
    std::string error;
    db = store->db_;  // the immutable one when that was opened
    // WAL with full sync: a commit is durable once COMMIT returns, and a torn write is
    // rolled back on the next open.
    if (!options.readOnly &&
        (!Exec(db, "PRAGMA journal_mode=WAL", error) ||
         !Exec(db, "PRAGMA synchronous=FULL", error) || !Exec(db, kSchema, error))) {
        return {nullptr, name + ": " + error};
    }
    if (options.maxPageCount > 0) {
        const std::string pragma = "PRAGMA max_page_count=" + std::to_string(options.maxPageCount);
        if (!Exec(db, pragma.c_str(), error)) return {nullptr, name + ": " + error};
    }
    if (std::string loadError = store->Load(); !loadError.empty()) {
        return {nullptr, name + ": " + loadError};
    }
    for (const std::string& problem : store->problems_)
        Debug::Warning(problem);
    return {std::move(store), {}};
}

// A NaN reaching Commit would be bound as NULL, break the column's NOT NULL rule and roll back its
// whole batch.
StoreStatus SqlitePrefsStore::Admit(std::string_view key, const PrefValue& value) {
    // SQLite keeps a NaN as NULL, which would read back as a broken entry.
    if (const float* f = std::get_if<float>(&value); f && std::isnan(*f)) {
        return StoreStatus::Fail(file_.string() + ": entry \"" + std::string(key) +
                                 "\": a NaN float cannot be stored");
    }
    return StoreStatus::Ok();
}

SqlitePrefsStore::~SqlitePrefsStore() {
    sqlite3_close(db_);
}

std::string SqlitePrefsStore::Load() {
    if (db_ == nullptr) return {};
    if (readOnly_) {
        // A database that never had an entry has no table yet.
        Statement table(db_,
                        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'entries'");
        if (!table) return Describe(db_);
        if (sqlite3_step(table.get()) != SQLITE_ROW) return {};
    }
    Statement select(db_, "SELECT key, kind, value FROM entries");
    if (!select) return Describe(db_);
    const std::string name = file_.string();
    int rc;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        sqlite3_stmt* row = select.get();
        const auto* keyText = sqlite3_column_text(row, 0);
        if (keyText == nullptr) {
            problems_.push_back(name + ": an entry has no key; it is ignored");
            continue;
        }
        std::string key(reinterpret_cast<const char*>(keyText),
                        static_cast<std::size_t>(sqlite3_column_bytes(row, 0)));
        std::string what;
        if (auto value = ReadRowValue(row, what)) {
            LoadEntry(std::move(key), std::move(*value));
        } else {
            problems_.push_back(name + ": entry \"" + key + "\": field value: " + what +
                                "; the entry is ignored");
            unreadable_.push_back({key, std::string(StorageClassName(sqlite3_column_type(row, 2))) +
                                            " stored, " + what});
        }
    }
    return rc == SQLITE_DONE ? std::string() : Describe(db_);
}

std::string SqlitePrefsStore::CheckIntegrity() const {
    if (db_ == nullptr) return "ok";
    Statement check(db_, "PRAGMA integrity_check");
    if (!check) return Describe(db_);
    std::string result;
    while (sqlite3_step(check.get()) == SQLITE_ROW) {
        if (!result.empty()) result += "\n";
        result += reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    }
    return result;
}

StoreStatus SqlitePrefsStore::Commit(bool clearAll, const std::vector<Change>& changes) {
    const std::string name = file_.string();
    if (readOnly_) return StoreStatus::Fail(name + ": opened read-only, nothing is written");
    std::string error;
    if (!inTransaction_ && !Exec(db_, "BEGIN IMMEDIATE", error)) {
        StoreStatus refused = StoreStatus::Fail(name + ": " + error);
        refused.busy = Busy(db_);
        return refused;
    }
    inTransaction_ = false;
    auto fail = [&](std::string message) {
        StoreStatus refused = StoreStatus::Fail(name + ": " + message);
        refused.busy = Busy(db_);
        std::string ignored;
        Exec(db_, "ROLLBACK", ignored);
        // A commit refused for want of space leaves the write-ahead log as long as it grew
        // (every commit since the last checkpoint is in it, and the automatic checkpoint
        // waits for a thousand pages): the log's pages are copied into the file and the log
        // is cut to nothing, so that the space it held serves the next commit. (The copy
        // needs room only for pages the file does not have yet; it is tried again after the
        // next refusal when it finds none.)
        if (!refused.busy) Exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", ignored);
        return refused;
    };
    if (clearAll && !Exec(db_, "DELETE FROM entries", error)) return fail(error);
    Statement upsert(
        db_,
        "INSERT INTO entries (key, kind, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    Statement remove(db_, "DELETE FROM entries WHERE key = ?1");
    if (!upsert || !remove) return fail(Describe(db_));
    for (const Change& change : changes) {
        sqlite3_stmt* stmt = change.value ? upsert.get() : remove.get();
        sqlite3_reset(stmt);
        sqlite3_bind_text(stmt, 1, change.key.data(), static_cast<int>(change.key.size()),
                          SQLITE_STATIC);
        if (change.value) {
            const PrefValue& value = *change.value;
            sqlite3_bind_int(stmt, 2, static_cast<int>(KindOf(value)));
            if (const int* i = std::get_if<int>(&value)) {
                sqlite3_bind_int(stmt, 3, *i);
            } else if (const float* f = std::get_if<float>(&value)) {
                sqlite3_bind_double(stmt, 3, static_cast<double>(*f));
            } else {
                const std::string& text = std::get<std::string>(value);
                sqlite3_bind_text(stmt, 3, text.data(), static_cast<int>(text.size()),
                                  SQLITE_STATIC);
            }
        }
        if (sqlite3_step(stmt) != SQLITE_DONE) return fail(Describe(db_));
    }
    if (!Exec(db_, "COMMIT", error)) return fail(error);
    return StoreStatus::Ok();
}

StoreStatus SqlitePrefsStore::BeginTransaction() {
    // A read-only store reads what is committed without a lock; its Commit refuses anyway.
    if (readOnly_ || db_ == nullptr) return StoreStatus::Ok();
    std::string error;
    if (!Exec(db_, "BEGIN IMMEDIATE", error)) {
        StoreStatus refused = StoreStatus::Fail(file_.string() + ": " + error);
        refused.busy = Busy(db_);
        return refused;
    }
    inTransaction_ = true;
    return StoreStatus::Ok();
}

StoreStatus SqlitePrefsStore::ReadCommitted(std::string_view key, std::optional<PrefValue>& value) {
    value.reset();
    if (db_ == nullptr) return StoreStatus::Ok();
    Statement select(db_, "SELECT key, kind, value FROM entries WHERE key = ?1");
    if (!select) return StoreStatus::Fail(file_.string() + ": " + Describe(db_));
    sqlite3_bind_text(select.get(), 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(select.get());
    if (rc == SQLITE_DONE) return StoreStatus::Ok();
    if (rc != SQLITE_ROW) return StoreStatus::Fail(file_.string() + ": " + Describe(db_));
    // A row that does not hold a valid entry reads as absent, as it did when the store opened.
    std::string what;
    value = ReadRowValue(select.get(), what);
    return StoreStatus::Ok();
}

void SqlitePrefsStore::EndTransaction() {
    if (!inTransaction_) return;
    inTransaction_ = false;
    std::string ignored;
    Exec(db_, "ROLLBACK", ignored);
}

}  // namespace orbrail

/*
 * Checks the two preference stores against the same contract: changes collect in a working view,
 * and Save or Transact commits them together or not at all. The in-memory store shows its
 * committed state directly through Committed(), while the SQLite store is checked by opening its
 * file again, often with the first connection still open. Failures are brought about on purpose,
 * with a page limit, a disk quota, rows edited through plain SQLite, overwritten bytes and a lock
 * held by another connection. After each of them the tests look at both sides: what the file still
 * holds and what the store still has pending.
 */
#include "platform/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <algorithm>
#include <map>

#include "platform/log.h"
#include "platform/sqlite_prefs_store.h"
#include "support/files.h"
#include "support/quota_vfs.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed afterwards.
struct TempDir : TempFolder {
    TempDir() : TempFolder("orbrail-prefs") {}
};

TEST(MemoryPrefsStoreTest, KindsSaveAndDeleteAll) {
    MemoryPrefsStore store;
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.GetInt("a"));
    ASSERT_TRUE(store.SetInt("a", -3));
    ASSERT_TRUE(store.SetFloat("b", 0.25f));
    ASSERT_TRUE(store.SetString("c", "x"));
    EXPECT_EQ(store.GetInt("a"), -3);
    EXPECT_EQ(store.GetFloat("b"), 0.25f);
    EXPECT_EQ(store.GetString("c"), "x");
    // A getter of another kind finds nothing, as the platform store does.
    EXPECT_FALSE(store.GetString("a"));
    EXPECT_FALSE(store.GetInt("c"));
    EXPECT_TRUE(store.Committed().empty());  // nothing reaches the disk before Save

    ASSERT_TRUE(store.Save());
    EXPECT_EQ(store.Committed().size(), 3u);
    store.DeleteKey("a");
    store.DeleteAll();
    EXPECT_EQ(store.Size(), 0u);
    // Deleting touches only the working view; the three saved entries stay committed until the
    // next Save.
    EXPECT_EQ(store.Committed().size(), 3u);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(store.Committed().empty());
    EXPECT_FALSE(store.HasPendingChanges());
}

TEST(MemoryPrefsStoreTest, FailedSaveKeepsCommittedStateAndRetries) {
    MemoryPrefsStore store;
    store.SetInt("coins", 10);
    ASSERT_TRUE(store.Save());
    store.SetInt("coins", 99);
    // The failure applies to one Save only. The second Save below succeeds without the value being
    // set again, which shows that the refused change stayed pending.
    store.FailNextSave("disk full");
    const StoreStatus failed = store.Save();
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error, "disk full");
    EXPECT_EQ(std::get<int>(store.Committed().at("coins")), 10);
    EXPECT_EQ(store.GetInt("coins"), 99);
    EXPECT_TRUE(store.HasPendingChanges());
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(std::get<int>(store.Committed().at("coins")), 99);
}

TEST(MemoryPrefsStoreTest, ATransactionCommitsAllItWroteOrLeavesNothingOfIt) {
    MemoryPrefsStore store;
    store.SetInt("coins", 10);
    store.SetInt("day", 1);
    ASSERT_TRUE(store.Save());
    // This makes the working view differ from the committed state before the transaction begins.
    // Undoing a transaction must therefore return to the view at its start: going back to the last
    // commit would lose this entry, and claim deletes it to prove that it is restored.
    store.SetInt("other", 7);  // pending from before, not part of the transactions
    const auto claim = [&store] {
        store.SetInt("day", 2);
        store.SetInt("coins", 20);
        store.DeleteKey("other");
        return true;
    };

    store.FailNextSave("disk full");
    EXPECT_FALSE(store.Transact({}, claim));
    EXPECT_EQ(store.GetInt("day"), 1) << "the mark went back with the credit";
    EXPECT_EQ(store.GetInt("coins"), 10);
    EXPECT_EQ(store.GetInt("other"), 7) << "a change from before stays as it was";
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(std::get<int>(store.Committed().at("day")), 1)
        << "a later save commits nothing of the refused transaction";
    EXPECT_EQ(std::get<int>(store.Committed().at("other")), 7);

    // Declined: nothing of what it wrote stays.
    EXPECT_TRUE(store.Transact({}, [&store] {
        // Returning false calls the transaction off, which is not a failure, so Transact still
        // reports success. The three entries counted below (coins, day and other) show that even
        // DeleteAll is undone.
        store.DeleteAll();
        store.SetInt("day", 9);
        return false;
    }));
    EXPECT_EQ(store.GetInt("day"), 1);
    EXPECT_EQ(store.Size(), 3u);
    EXPECT_FALSE(store.HasPendingChanges());

    EXPECT_TRUE(store.Transact({}, claim));
    EXPECT_EQ(std::get<int>(store.Committed().at("day")), 2);
    EXPECT_EQ(std::get<int>(store.Committed().at("coins")), 20);
    EXPECT_FALSE(store.HasPendingChanges());
}

TEST(MemoryPrefsStoreTest, StorageLimitRefusesWriteAndKeepsPreviousValue) {
    // With a limit of 16, the 40 characters are refused and "short" stays. The 15 characters then
    // fit only because the 5 they replace are not counted: 5 + 15 = 20 would be over the limit.
    MemoryPrefsStore store(16);
    ASSERT_TRUE(store.SetString("k", "short"));
    const StoreStatus refused = store.SetString("k", std::string(40, 'x'));
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error.find("limit"), std::string::npos);
    EXPECT_EQ(store.GetString("k"), "short");
    // Replacing a value counts the new size only, not old plus new.
    EXPECT_TRUE(store.SetString("k", std::string(15, 'y')));
}

TEST(SqlitePrefsStoreTest, EntriesSurviveReopenOnlyOnceSaved) {
    TempDir dir;
    // The folder "sub" does not exist yet. SQLite creates a database file but not its folder, so
    // Open has to see to that.
    const fs::path file = dir.path() / "sub" / SqlitePrefsStore::kFileName;
    {
        auto opened = SqlitePrefsStore::Open(file);
        ASSERT_TRUE(opened.store) << opened.error;
        auto& store = *opened.store;
        store.SetInt("i", INT32_MIN);
        store.SetFloat("f", 1.0f / 3.0f);
        store.SetString("s", "caf\xC3\xA9 \xF0\x9F\x98\x80");
        store.SetString("empty", "");
        // The explicit length keeps the zero byte and the "b" after it; without it the string
        // would end at "a". The value comes back whole only if it is stored and read by length,
        // not as a C string.
        store.SetString("nul", std::string("a\0b", 3));
        // Saved first and deleted afterwards, so that the second Save has to remove a row that is
        // already in the file.
        store.SetInt("gone", 1);
        ASSERT_TRUE(store.Save());
        store.DeleteKey("gone");
        ASSERT_TRUE(store.Save());
        store.SetInt("unsaved", 5);  // dropped: the process ends before a Save
        // SQLite turns a NaN into NULL, so the value could not be read back as a float. It is
        // refused when set, and the key is missing from the list after reopening.
        EXPECT_FALSE(store.SetFloat("nan", std::nanf("")));
    }
    auto reopened = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(reopened.store) << reopened.error;
    auto& store = *reopened.store;
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"empty", "f", "i", "nul", "s"}));
    EXPECT_EQ(store.GetInt("i"), INT32_MIN);
    EXPECT_EQ(store.GetFloat("f"), 1.0f / 3.0f);
    EXPECT_EQ(store.GetString("s"), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(store.GetString("empty"), "");
    EXPECT_EQ(store.GetString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(store.CheckIntegrity(), "ok");

    store.DeleteAll();
    store.SetInt("after", 1);
    ASSERT_TRUE(store.Save());
    // The first connection is still open here, so a finished Save must be visible to others
    // without the store being closed.
    auto cleared = SqlitePrefsStore::Open(file);
    EXPECT_EQ(cleared.store->Keys(), (std::vector<std::string>{"after"}));
}

TEST(SqlitePrefsStoreTest, FullStorageRefusesSaveAndKeepsTheCommittedGame) {
    TempDir dir;
    const fs::path file = dir.path() / SqlitePrefsStore::kFileName;
    // Eight pages of 4096 bytes hold 32768 bytes, while the 50 texts of 2000 characters below need
    // about 100000, so that Save cannot fit.
    auto opened = SqlitePrefsStore::Open(file, {.maxPageCount = 8});
    ASSERT_TRUE(opened.store) << opened.error;
    auto& store = *opened.store;
    store.SetInt("coins", 10);
    ASSERT_TRUE(store.Save());

    // This small change would fit by itself, but it is saved together with the large texts. The
    // file must still say 10 after the refusal, as a commit is never applied in part.
    store.SetInt("coins", 20);
    for (int i = 0; i < 50; ++i)
        store.SetString("big" + std::to_string(i), std::string(2000, 'z'));
    const StoreStatus status = store.Save();
    ASSERT_FALSE(status);
    EXPECT_NE(status.error.find(file.string()), std::string::npos) << status.error;
    EXPECT_TRUE(store.HasPendingChanges());

    // A second connection reads what the file really holds; the first one's view still has the
    // pending changes.
    auto other = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(other.store) << other.error;
    EXPECT_EQ(other.store->Keys(), (std::vector<std::string>{"coins"}));
    EXPECT_EQ(other.store->GetInt("coins"), 10);
    EXPECT_EQ(other.store->CheckIntegrity(), "ok");

    // Once space is freed the pending changes go through.
    for (int i = 0; i < 50; ++i)
        store.DeleteKey("big" + std::to_string(i));
    // The coins are not set again: the 20 from the refused Save is still pending and goes in with
    // this one.
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(SqlitePrefsStore::Open(file).store->GetInt("coins"), 20);
}

// On a disk with little room left, each commit adds a page to the write-ahead log until no
// more fits. A commit refused for want of space cuts the log back, so that the space it held
// serves the commits after it, rather than every save failing until the run ends.
TEST(SqlitePrefsStoreTest, ACommitRefusedOnAFullDiskCutsTheLogBack) {
    TempDir dir;
    const fs::path file = dir.path() / SqlitePrefsStore::kFileName;
    {
        auto made = SqlitePrefsStore::Open(file);
        ASSERT_TRUE(made.store) << made.error;
        made.store->SetInt("coins", 0);
        ASSERT_TRUE(made.store->Save());
    }  // a saved game of some age: its file holds its pages, its log is empty
    // Set up before the store is opened, because SQLite ties a connection to its file layer when
    // it opens.
    QuotaVfs disk;
    auto opened = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.error;
    auto& store = *opened.store;
    constexpr sqlite3_int64 ROOM = 64 * 1024;  // about fifteen commits of the log
    const std::string log = file.string() + "-wal";
    // The log's size at the start is the base for the bound checked in the loop, and the quota is
    // likewise set from what is in use at this point.
    const sqlite3_int64 logBefore = disk.SizeOf(log);
    disk.SetQuota(disk.Used() + ROOM);
    int refused = 0, inARow = 0, mostInARow = 0, lastSaved = 0;
    for (int i = 1; i <= 100; ++i) {
        store.SetInt("coins", i);
        if (store.Save()) {
            inARow = 0;
            lastSaved = i;
        } else {
            ++refused;
            // Counts refusals in an unbroken run, which a successful Save sets back to 0. A
            // longest run of 1 means that each refusal was followed by a success, unless it was
            // the last commit, and the check that step 100 was saved rules that out.
            mostInARow = std::max(mostInARow, ++inARow);
        }
        ASSERT_LE(disk.SizeOf(log), logBefore + ROOM);
    }
    EXPECT_GT(refused, 0) << "the room was used up";
    EXPECT_EQ(mostInARow, 1) << "the commit after a refused one goes through";
    EXPECT_EQ(lastSaved, 100);
    opened.store.reset();
    EXPECT_EQ(SqlitePrefsStore::Open(file, {.readOnly = true}).store->GetInt("coins"), 100);
}

TEST(SqlitePrefsStoreTest, DamagedFilesAndRowsAreReportedNotLoaded) {
    TempDir dir;
    const fs::path garbage = dir.path() / "garbage.db";
    // A full page of text without the SQLite header, so the file is not a database at all. The
    // size check below makes sure that the failed Open did not replace it with a new one.
    std::ofstream(garbage) << std::string(4096, 'G');
    auto bad = SqlitePrefsStore::Open(garbage);
    EXPECT_FALSE(bad.store);
    EXPECT_NE(bad.error.find(garbage.string()), std::string::npos) << bad.error;
    EXPECT_EQ(fs::file_size(garbage), 4096u);  // left as it was

    const fs::path file = dir.path() / SqlitePrefsStore::kFileName;
    {
        auto opened = SqlitePrefsStore::Open(file);
        opened.store->SetInt("good", 1);
        opened.store->SetInt("edited", 2);
        ASSERT_TRUE(opened.store->Save());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    // Plain SQLite puts a text into an entry saved as an integer, which the store's own setters
    // would not do. The file stays a sound database, so only this row is at fault and "good" must
    // still load.
    ASSERT_EQ(sqlite3_exec(db, "UPDATE entries SET value = 'x' WHERE key = 'edited'", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // The capture has to be in place before Open, since the problem is logged while the entries
    // are loaded.
    Debug::Capture log;
    auto opened = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.error;
    EXPECT_EQ(opened.store->Keys(), (std::vector<std::string>{"good"}));
    ASSERT_EQ(opened.store->Problems().size(), 1u);
    const std::string& problem = opened.store->Problems()[0];
    EXPECT_NE(problem.find(file.string()), std::string::npos);
    EXPECT_NE(problem.find("\"edited\""), std::string::npos);
    EXPECT_TRUE(log.Contains(problem));
}

// A store of 300 entries (several pages) whose third page has its cell pointers overwritten:
// SQLite still opens it, and its quick check finds the damage.
fs::path WriteDamagedStore(const fs::path& dir) {
    // Keys run from k1000 to k1299, all five characters long. With values of 100 characters that
    // makes at least 300 * 105 = 31500 bytes, more than seven pages of 4096, so the third page is
    // sure to exist.
    const fs::path file = dir / SqlitePrefsStore::kFileName;
    {
        auto opened = SqlitePrefsStore::Open(file);
        for (int i = 0; i < 300; ++i)
            opened.store->SetString("k" + std::to_string(1000 + i), std::string(100, 'v'));
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(opened.store->Save());
    }  // the last connection's close moves the log into the file
    std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
    // Page three starts at byte 2 * 4096 = 8192, and skipping 12 more leaves the page's header
    // intact. The 28 bytes written next cover 14 two-byte cell pointers, each of which becomes
    // 0xFFFF = 65535, far past the end of a 4096-byte page. That is the "out of range" the quick
    // check reports.
    bytes.seekp(2 * 4096 + 12);
    bytes << std::string(28, '\xff');
    return file;
}

TEST(SqlitePrefsStoreTest, AStoreFailingTheQuickCheckIsNotUsed) {
    TempDir dir;
    const fs::path file = WriteDamagedStore(dir.path());
    // Keeping the bytes from before shows that neither way of opening repairs, replaces or
    // otherwise changes a damaged file, so it stays available for rescue.
    const std::string before = ReadFile(file);
    for (const bool readOnly : {false, true}) {
        SqlitePrefsStore::Options options;
        options.readOnly = readOnly;
        const auto opened = SqlitePrefsStore::Open(file, options);
        EXPECT_FALSE(opened.store);
        EXPECT_TRUE(opened.damaged);
        EXPECT_NE(opened.error.find("damaged"), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find("out of range"), std::string::npos) << opened.error;
    }
    EXPECT_EQ(ReadFile(file), before);
}

// Values of another storage class than their kind are left in the file and listed.
TEST(SqlitePrefsStoreTest, EntriesOfTheWrongStorageClassAreListedUnreadable) {
    TempDir dir;
    const fs::path file = dir.path() / SqlitePrefsStore::kFileName;
    {
        auto opened = SqlitePrefsStore::Open(file);
        opened.store->SetInt("good", 1);
        ASSERT_TRUE(opened.store->Save());
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.string().c_str(), &db), SQLITE_OK);
    // The columns are key, kind and value. Kind 0 is an integer and kind 2 a text, as the reasons
    // below show, so each of the three rows holds a value that does not match its kind.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO entries VALUES ('blob', 0, x'0102'), ('real', 0, 1.5), "
                           "('number', 2, 7)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const auto opened = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(opened.store) << opened.error;
    EXPECT_EQ(opened.store->Keys(), (std::vector<std::string>{"good"}));
    const auto unreadable = opened.store->Unreadable();
    ASSERT_EQ(unreadable.size(), 3u);
    // Collected by key, so that the checks do not depend on the order in which the entries are
    // listed.
    std::map<std::string, std::string> reasons;
    for (const auto& entry : unreadable)
        reasons[entry.key] = entry.reason;
    EXPECT_EQ(reasons["blob"], "a blob stored, not a 32-bit integer");
    EXPECT_EQ(reasons["real"], "a real stored, not a 32-bit integer");
    EXPECT_EQ(reasons["number"], "an integer stored, not a text");
}

TEST(SqlitePrefsStoreTest, AReadOnlyStoreReadsAndWritesNothing) {
    TempDir dir;
    const fs::path file = dir.path() / "sub" / SqlitePrefsStore::kFileName;
    SqlitePrefsStore::Options readOnly;
    readOnly.readOnly = true;
    {
        // A missing file opened read-only gives an empty store rather than an error. It takes
        // changes into its view, but Save refuses them, and not even the parent folder is created.
        auto absent = SqlitePrefsStore::Open(file, readOnly);
        ASSERT_TRUE(absent.store) << absent.error;
        EXPECT_EQ(absent.store->Size(), 0u);
        absent.store->SetInt("coins", 3);
        EXPECT_FALSE(absent.store->Save());
    }
    EXPECT_FALSE(fs::exists(file.parent_path()));
    {
        auto opened = SqlitePrefsStore::Open(file);
        opened.store->SetInt("coins", 5);
        ASSERT_TRUE(opened.store->Save());
    }
    auto reader = SqlitePrefsStore::Open(file, readOnly);
    ASSERT_TRUE(reader.store) << reader.error;
    EXPECT_TRUE(reader.store->ReadOnly());
    EXPECT_EQ(reader.store->GetInt("coins"), 5);
    reader.store->SetInt("coins", 6);
    EXPECT_FALSE(reader.store->Save());
    EXPECT_EQ(SqlitePrefsStore::Open(file).store->GetInt("coins"), 5);
}

// Two writers of one file (two processes, say) each take rubies in turn from what they read:
// read inside the transaction, no debit is lost to the other's older copy.
TEST(SqlitePrefsStoreTest, TransactionsReadWhatAnotherWriterCommitted) {
    TempDir dir;
    const fs::path file = dir.path() / SqlitePrefsStore::kFileName;
    // Both are opened before anything is saved, so b starts without any coins. The keys passed to
    // Transact are read afresh from the file before the body runs, which is how b comes to see the
    // 1210 that a saves.
    auto a = SqlitePrefsStore::Open(file);
    auto b = SqlitePrefsStore::Open(file);
    ASSERT_TRUE(a.store && b.store);
    a.store->SetInt("coins", 1210);
    ASSERT_TRUE(a.store->Save());
    ASSERT_TRUE(b.store->Transact({"coins"}, [] { return true; }));
    for (int i = 0; i < 120; ++i) {
        PrefsStore& store = i % 2 == 0 ? *a.store : *b.store;
        ASSERT_TRUE(store.Transact({"coins"}, [&store] {
            // 120 debits of 10 take 1210 down to 10. If each writer counted only from its own
            // copy, each would see just its 60 debits and the file would end at 1210 - 600 = 610.
            return static_cast<bool>(store.SetInt("coins", *store.GetInt("coins") - 10));
        }));
    }
    EXPECT_EQ(SqlitePrefsStore::Open(file).store->GetInt("coins"), 10);
    // A refused commit (the other writer holds the file) leaves the view as it was.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write, so the
    // transaction of a below cannot commit.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The last debit by a, at i = 118, left 1210 - 1190 = 20, and b then brought the file to 10.
    // The check therefore compares with what a showed before the attempt, not with a fixed number.
    const auto before = a.store->GetInt("coins");
    const StoreStatus locked =
        a.store->Transact({"coins"}, [&a] { return static_cast<bool>(a.store->SetInt("coins", 0)); });
    EXPECT_FALSE(locked);
    EXPECT_NE(locked.error.find("locked"), std::string::npos) << locked.error;
    EXPECT_EQ(a.store->GetInt("coins"), before);
    EXPECT_FALSE(a.store->HasPendingChanges());
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace
}  // namespace orbrail

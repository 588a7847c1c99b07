#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orbrail {

// The kinds of value a preference entry holds. The numbers are stored on disk.
enum class PrefKind { Int = 0, Float = 1, String = 2 };

using PrefValue = std::variant<int, float, std::string>;

inline PrefKind KindOf(const PrefValue& value) {
    return static_cast<PrefKind>(value.index());
}
const char* KindName(PrefKind kind);

// Outcome of a write or a flush: ok, or refused with a message for the log.
struct StoreStatus {
    bool ok = true;
    std::string error;
    // Refused only because another program holds the storage's lock: a retry may succeed.
    bool busy = false;

    static StoreStatus Ok() { return {}; }
    static StoreStatus Fail(std::string message) { return {false, std::move(message), false}; }
    explicit operator bool() const { return ok; }
};

// The platform preference store: a flat map from string keys to int, float or string values.
//
// Reads and writes work on an in-memory view; Save() makes every change since the last
// successful Save() durable at once (all or nothing). A Save() that fails keeps the changes
// pending, so a later Save() retries them; what was committed before stays as it was.
// A getter of one kind returns nothing for an absent key and for an entry of another kind.
class PrefsStore {
  public:
    virtual ~PrefsStore() = default;

    bool HasKey(std::string_view key) const;
    std::optional<PrefValue> Get(std::string_view key) const;
    std::optional<int> GetInt(std::string_view key) const;
    std::optional<float> GetFloat(std::string_view key) const;
    std::optional<std::string> GetString(std::string_view key) const;
    // Every key, in byte order.
    std::vector<std::string> Keys() const;
    std::size_t Size() const { return view_.size(); }

    // A refused write leaves the previous value in place.
    StoreStatus Set(std::string_view key, PrefValue value);
    StoreStatus SetInt(std::string_view key, int value) { return Set(key, value); }
    StoreStatus SetFloat(std::string_view key, float value) { return Set(key, value); }
    StoreStatus SetString(std::string_view key, std::string value) {
        return Set(key, std::move(value));
    }
    void DeleteKey(std::string_view key);
    // Deletes every entry, including those written by other users of the store.
    void DeleteAll();

    // Inside a transaction a Save() is part of it: it commits nothing by itself.
    StoreStatus Save();

    // Runs `change` as one transaction of the storage, holding its write lock throughout:
    // first the entries `fresh` names are read again from what is committed (so a change
    // computed from them starts from what another writer committed, not from an older copy
    // in memory; an entry with a pending change of this store's keeps that), then `change`
    // reads and writes the view, and what it wrote is committed with every other pending
    // change, all or nothing. When `change` returns false (it declined: nothing to do), or
    // when the commit is refused, every entry it wrote is put back as it was, pending or
    // not, so that no later Save() commits a part of it; a refusal is returned.
    // A transaction begun inside another joins it (its commit is the outer one's).
    StoreStatus Transact(const std::vector<std::string_view>& fresh,
                         const std::function<bool()>& change);
    bool InTransaction() const { return inTransaction_; }

    // A stored entry that could not be read into the view (a value of the wrong storage
    // class, a damaged row): left as it is in the storage, listed for tools.
    struct UnreadableEntry {
        std::string key;
        std::string reason;
    };
    virtual std::vector<UnreadableEntry> Unreadable() const { return {}; }
    // Whether there are changes that no Save() has committed yet.
    bool HasPendingChanges() const { return clearAll_ || !dirty_.empty(); }

  protected:
    // A change to commit: the key's value, or its deletion when `value` is empty.
    struct Change {
        std::string key;
        std::optional<PrefValue> value;
    };
    // Makes the changes durable in one step; `clearAll` first deletes every stored entry.
    virtual StoreStatus Commit(bool clearAll, const std::vector<Change>& changes) = 0;
    // Whether the backing storage takes `value` under `key` (a storage limit, for example).
    virtual StoreStatus Admit(std::string_view /*key*/, const PrefValue& /*value*/) {
        return StoreStatus::Ok();
    }
    // The storage side of Transact: BeginTransaction takes the storage's write lock, so that
    // what ReadCommitted reads stays true until the Commit that follows (which then ends the
    // storage transaction); EndTransaction ends one that is still open (no Commit ran, or it
    // failed), committing nothing.
    virtual StoreStatus BeginTransaction() { return StoreStatus::Ok(); }
    // The committed value of `key`; nothing when it is absent or cannot be read.
    virtual StoreStatus ReadCommitted(std::string_view key, std::optional<PrefValue>& value) = 0;
    virtual void EndTransaction() {}

    // Fills the view from committed data without marking anything dirty.
    void LoadEntry(std::string key, PrefValue value);
    const std::map<std::string, PrefValue, std::less<>>& View() const { return view_; }

  private:
    // What an entry was before the open transaction first wrote it.
    struct Before {
        std::optional<PrefValue> value;
        bool dirty;
    };
    void Remember(std::string_view key);
    void Undo();

    std::map<std::string, PrefValue, std::less<>> view_;
    std::set<std::string, std::less<>> dirty_;
    bool clearAll_ = false;
    bool inTransaction_ = false;
    std::map<std::string, Before, std::less<>> undo_;
    bool clearAllBefore_ = false;
};

// A store kept in memory only, for tests and for running without a data folder. `Committed()`
// is what the last successful Save() made durable. An optional byte limit on the total size
// of keys and values makes writes past it refused, like a platform's storage quota.
class MemoryPrefsStore final : public PrefsStore {
  public:
    explicit MemoryPrefsStore(std::size_t byteLimit = 0) : byteLimit_(byteLimit) {}

    const std::map<std::string, PrefValue, std::less<>>& Committed() const { return committed_; }
    // Makes the next Save() fail, as a full disk would.
    void FailNextSave(std::string message) { failNextSave_ = std::move(message); }
    int SaveCount() const { return saveCount_; }

  protected:
    StoreStatus Commit(bool clearAll, const std::vector<Change>& changes) override;
    StoreStatus Admit(std::string_view key, const PrefValue& value) override;
    StoreStatus ReadCommitted(std::string_view key, std::optional<PrefValue>& value) override;

  private:
    std::map<std::string, PrefValue, std::less<>> committed_;
    std::size_t byteLimit_;
    std::optional<std::string> failNextSave_;
    int saveCount_ = 0;
};

// Bytes an entry takes against a storage limit: its key plus its value (4 for numbers).
std::size_t EntrySize(std::string_view key, const PrefValue& value);

}  // namespace orbrail

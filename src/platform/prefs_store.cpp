/*
 * Keeps preferences in an in-memory view and records which keys differ from the storage, so that
 * Save() can hand Commit() just those. Deleting everything is a separate flag, applied before the
 * per-key changes. Transact() wraps this in the storage's lock: it rereads the named entries, runs
 * the callback while the first write to each key notes its earlier state, then saves, or restores
 * those states. MemoryPrefsStore supplies the storage side with a second map.
 */
#include "platform/prefs_store.h"

namespace orbrail {

const char* KindName(PrefKind kind) {
    switch (kind) {
        case PrefKind::Int:
            return "int";
        case PrefKind::Float:
            return "float";
        case PrefKind::String:
            return "string";
    }
    return "?";
}

std::size_t EntrySize(std::string_view key, const PrefValue& value) {
    const auto* text = std::get_if<std::string>(&value);
    return key.size() + (text ? text->size() : 4);
}

bool PrefsStore::HasKey(std::string_view key) const {
    return view_.find(key) != view_.end();
}

std::optional<PrefValue> PrefsStore::Get(std::string_view key) const {
    const auto it = view_.find(key);
    if (it == view_.end()) return std::nullopt;
    return it->second;
}

namespace {
template <class T>
std::optional<T> GetAs(const std::map<std::string, PrefValue, std::less<>>& view,
                       std::string_view key) {
    const auto it = view.find(key);
    if (it == view.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
}
}  // namespace

std::optional<int> PrefsStore::GetInt(std::string_view key) const {
    return GetAs<int>(view_, key);
}

std::optional<float> PrefsStore::GetFloat(std::string_view key) const {
    return GetAs<float>(view_, key);
}

std::optional<std::string> PrefsStore::GetString(std::string_view key) const {
    return GetAs<std::string>(view_, key);
}

std::vector<std::string> PrefsStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(view_.size());
    for (const auto& [key, value] : view_)
        keys.push_back(key);
    return keys;
}

void PrefsStore::Remember(std::string_view key) {
    // The first write wins: a key going 5, 7, 9 in one transaction keeps 5 as its undo value.
    // Callers must call this before they touch the view or the dirty mark.
    if (!inTransaction_ || undo_.find(key) != undo_.end()) return;
    undo_.emplace(std::string(key), Before{Get(key), dirty_.find(key) != dirty_.end()});
}

void PrefsStore::Undo() {
    for (auto& [key, before] : undo_) {
        if (before.value) {
            view_.insert_or_assign(key, std::move(*before.value));
        } else if (auto it = view_.find(key); it != view_.end()) {
            view_.erase(it);
        }
        // The mark returns with the value, so a change pending before the transaction is still
        // pending and one made inside it is forgotten.
        if (before.dirty) {
            dirty_.insert(key);
        } else if (auto it = dirty_.find(key); it != dirty_.end()) {
            dirty_.erase(it);
        }
    }
    clearAll_ = clearAllBefore_;
    undo_.clear();
}

StoreStatus PrefsStore::Set(std::string_view key, PrefValue value) {
    // Asked before anything is modified, so a refusal leaves view, marks and undo log untouched.
    if (StoreStatus admitted = Admit(key, value); !admitted) return admitted;
    Remember(key);
    auto it = view_.find(key);
    if (it == view_.end()) {
        view_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    dirty_.emplace(key);
    return StoreStatus::Ok();
}

void PrefsStore::DeleteKey(std::string_view key) {
    const auto it = view_.find(key);
    // An absent key gets no mark; if its deletion is already pending, that mark stays.
    if (it == view_.end()) return;
    Remember(key);
    view_.erase(it);
    dirty_.emplace(key);
}

void PrefsStore::DeleteAll() {
    if (inTransaction_) {
        for (const auto& [key, value] : view_)
            Remember(key);
        // Keys deleted earlier but not yet saved are gone from the view and live only in `dirty_`;
        // without this loop Undo() would lose their pending deletions.
        for (const std::string& key : dirty_)
            Remember(key);
    }
    view_.clear();
    // The flag covers the old marks. Keys set afterwards are marked anew and written after the
    // clearing.
    dirty_.clear();
    clearAll_ = true;
}

StoreStatus PrefsStore::Save() {
    if (inTransaction_ || !HasPendingChanges()) return StoreStatus::Ok();
    std::vector<Change> changes;
    changes.reserve(dirty_.size());
    for (const std::string& key : dirty_) {
        const auto it = view_.find(key);
        // A marked key missing from the view was deleted, which an empty value tells Commit().
        changes.push_back({key, it == view_.end() ? std::nullopt : std::optional(it->second)});
    }
    StoreStatus status = Commit(clearAll_, changes);
    if (status) {
        dirty_.clear();
        clearAll_ = false;
    }
    return status;
}

StoreStatus PrefsStore::Transact(const std::vector<std::string_view>& fresh,
                                 const std::function<bool()>& change) {
    // What a nested `change` writes falls under the outer call's undo log and commit.
    if (inTransaction_) {
        change();
        return StoreStatus::Ok();
    }
    if (StoreStatus begun = BeginTransaction(); !begun) return begun;
    for (const std::string_view key : fresh) {
        // After a pending DeleteAll() the committed values count as deleted; rereading one would
        // bring it back into the view.
        if (dirty_.find(key) != dirty_.end() || clearAll_) continue;
        std::optional<PrefValue> value;
        if (StoreStatus read = ReadCommitted(key, value); !read) {
            // The callback has not run yet, so only the storage's transaction needs ending, with
            // nothing to undo.
            EndTransaction();
            return read;
        }
        if (value) {
            LoadEntry(std::string(key), std::move(*value));
        } else if (auto it = view_.find(key); it != view_.end()) {
            view_.erase(it);
        }
    }
    inTransaction_ = true;
    // Taken after the reread and before the callback, whose DeleteAll() may raise the flag.
    clearAllBefore_ = clearAll_;
    bool go = false;
    try {
        go = change();
    } catch (...) {
        inTransaction_ = false;
        Undo();
        EndTransaction();
        throw;
    }
    // Must be cleared before Save(), which otherwise returns Ok without committing.
    inTransaction_ = false;
    StoreStatus status = go ? Save() : StoreStatus::Ok();
    EndTransaction();
    // If a key goes from 5 to 8 and the commit is refused, Save() leaves it marked; Undo() then
    // puts back 5 and the earlier mark.
    if (!go || !status) {
        Undo();
    } else {
        undo_.clear();
    }
    return status;
}

void PrefsStore::LoadEntry(std::string key, PrefValue value) {
    view_.insert_or_assign(std::move(key), std::move(value));
}

StoreStatus MemoryPrefsStore::Commit(bool clearAll, const std::vector<Change>& changes) {
    // Fails before `committed_` is touched and disarms itself, so a retry goes through. A Save()
    // with nothing pending never gets here and leaves the failure armed.
    if (failNextSave_) {
        std::string message = std::move(*failNextSave_);
        failNextSave_.reset();
        return StoreStatus::Fail(std::move(message));
    }
    // Clearing comes first: DeleteAll() followed by setting one key must leave exactly that key.
    if (clearAll) committed_.clear();
    for (const Change& change : changes) {
        if (change.value) {
            committed_.insert_or_assign(change.key, *change.value);
        } else if (auto it = committed_.find(change.key); it != committed_.end()) {
            committed_.erase(it);
        }
    }
    ++saveCount_;
    return StoreStatus::Ok();
}

StoreStatus MemoryPrefsStore::ReadCommitted(std::string_view key,
                                            std::optional<PrefValue>& value) {
    const auto it = committed_.find(key);
    value = it == committed_.end() ? std::nullopt : std::optional(it->second);
    return StoreStatus::Ok();
}

StoreStatus MemoryPrefsStore::Admit(std::string_view key, const PrefValue& value) {
    if (byteLimit_ == 0) return StoreStatus::Ok();
    std::size_t total = 0;
    for (const auto& [k, v] : View()) {
        // The entry being replaced is left out. With "ab" holding an int (6 bytes), storing "xyz"
        // there is measured as 5, not 11; a total equal to the limit is accepted.
        if (k != key) total += EntrySize(k, v);
    }
    if (total + EntrySize(key, value) > byteLimit_) {
        return StoreStatus::Fail("storage limit of " + std::to_string(byteLimit_) +
                                 " bytes reached");
    }
    return StoreStatus::Ok();
}

}  // namespace orbrail

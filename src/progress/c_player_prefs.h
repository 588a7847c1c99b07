#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "progress/prefs_secrets.h"

namespace orbrail {

class Engine;
class PrefsStore;

// The game's wrapper over the platform preference store. Keys are the caller's keys; with
// the cipher on (the state of the running game) every value is stored as a string entry
// holding Base64 of AES-256-CBC over the value's text in UTF-16LE, under a key and IV derived
// from the entry's key, so stored values cannot be read or edited by looking at the data.
// Doubles are stored as plain round-trip text. An instance belongs to the app, a command or a
// test that made it; it is used by one thread at a time.
//
// A stored value that does not decode, decrypt or parse (a tampered or damaged save) reads as
// the caller's default: one log line names the key, and the entry is left as it is. A write
// the store refuses logs the key and the reason and returns false; the previous value stays.
class CPlayerPrefs {
  public:
    // On `store` (a fresh in-memory store when null) with `secrets`, the cipher on or off as
    // the running game has it. The new object is the thread's newest (see Current) until it
    // is destroyed or a newer one is made.
    explicit CPlayerPrefs(std::shared_ptr<PrefsStore> store = nullptr,
                          const PrefsSecrets& secrets = PrefsSecrets::Defaults());
    ~CPlayerPrefs();
    CPlayerPrefs(const CPlayerPrefs&) = delete;
    CPlayerPrefs& operator=(const CPlayerPrefs&) = delete;

    // The preferences the game's code reads and writes: those attached to the current engine
    // (Attach) while they live; else the newest live ones made on this thread (the ones the
    // app, a command or a test made for its run); else the current engine's own, in memory.
    // Throws std::logic_error when there are none of these.
    static CPlayerPrefs& Current();
    // These preferences serve `engine` (ahead of the thread's newest) while both live.
    void Attach(Engine& engine);

    // The store all calls go to; null installs a fresh in-memory store.
    void SetStore(std::shared_ptr<PrefsStore> store);
    PrefsStore& Store();

    // Replaces the salts and drops every cached cipher.
    void SetSecrets(const PrefsSecrets& secrets);
    // Drops the keys this process derived (kept for every preferences object of the process,
    // on any thread), so that the next ciphered access derives its key again (benchmarks).
    static void ForgetDerivedKeys();
    const PrefsSecrets& Secrets() const { return secrets_; }

    bool HasKey(std::string_view key);
    void DeleteKey(std::string_view key);
    // Deletes every entry of the store, not only the game's.
    void DeleteAll();
    // Commits every change to disk; false (and logged) when the store refuses.
    bool Save();
    // Runs `change` as one transaction of the store (PrefsStore::Transact): the entries of
    // `fresh` are read again from what is committed first, and what `change` writes is
    // committed at once with every pending change, or, when `change` returns false or the
    // store refuses, none of it stays, in memory or on disk. False only when the store
    // refused (logged and counted as a refused save); a declined change returns true.
    bool Transact(const std::vector<std::string_view>& fresh, const std::function<bool()>& change);
    // Saves refused so far in the current run (GameRun), by any preferences, and the last
    // one's reason (for the player's notice); none outside every run.
    static int SaveFailures();
    static std::string LastSaveError();

    bool SetInt(std::string_view key, int val);
    int GetInt(std::string_view key, int defaultValue = 0);
    bool SetBool(std::string_view key, bool value);
    bool GetBool(std::string_view key, bool defaultValue);
    bool SetString(std::string_view key, std::string_view val);
    std::string GetString(std::string_view key, std::string_view defaultValue = {});
    bool SetFloat(std::string_view key, float val);
    float GetFloat(std::string_view key, float defaultValue = 0.0f);
    bool SetLong(std::string_view key, std::int64_t val);
    std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0);

    // Plain string entries of round-trip text, never ciphered.
    bool SetDouble(std::string_view key, double value);
    double GetDouble(std::string_view key, double defaultValue = 0.0);
    static std::string DoubleToString(double value);
    // 0.0 for an empty text and for one that is not a number.
    static double StringToDouble(std::string_view text);

    // Switches the cipher on or off. Callers switch it off only around one call.
    void useRijndael(bool use) { useRijndael_ = use; }
    bool IsUsingRijndael() const { return useRijndael_; }

    // Lowercase hexadecimal MD5 of the UTF-8 bytes of the text.
    static std::string hashSum(std::string_view text);

    // The plaintext of a ciphered entry, for tools that show the decrypted view; nothing when
    // the key is absent, and `error` says why when the entry does not decrypt.
    std::optional<std::string> DecryptEntry(std::string_view key, std::string& error);
    // The string entry that `SetString(key, val)` with the cipher on would store.
    std::string encrypt(std::string_view cKey, std::string_view data);

  private:
    struct CipherKey {
        std::array<std::uint8_t, 32> key;
        std::array<std::uint8_t, 16> iv;
    };
    struct OwnTag {};
    // An engine's own preferences: not in the thread's list.
    CPlayerPrefs(OwnTag);
    friend struct EnginePrefs;

    std::string getEncryptionPassword(std::string_view pw) const;
    const CipherKey& CipherFor(const std::string& password);
    std::optional<std::string> ReadText(std::string_view key);
    std::optional<int> ReadInt(std::string_view key);
    template <class T, class Parse>
    std::optional<T> ReadParsed(std::string_view key, Parse parse, const char* what);

    std::shared_ptr<PrefsStore> store_;
    PrefsSecrets secrets_;
    bool useRijndael_;
    // One derived cipher per password, while these preferences live.
    std::unordered_map<std::string, CipherKey> ciphers_;
    // Points at this object until it is destroyed; engines it is attached to keep a copy.
    std::shared_ptr<CPlayerPrefs*> self_;
    // The thread's list of live preferences (see Current); inList_ false for an engine's own.
    bool inList_;
    CPlayerPrefs* olderOnThread_ = nullptr;
    CPlayerPrefs* newerOnThread_ = nullptr;
};

// Switches the value cipher of the current preferences off while it lives, then back to
// what it was: for the few entries kept in plain form.
class PlainPrefsScope {
  public:
    PlainPrefsScope() : previous_(CPlayerPrefs::Current().IsUsingRijndael()) {
        CPlayerPrefs::Current().useRijndael(false);
    }
    ~PlainPrefsScope() { CPlayerPrefs::Current().useRijndael(previous_); }
    PlainPrefsScope(const PlainPrefsScope&) = delete;
    PlainPrefsScope& operator=(const PlainPrefsScope&) = delete;

  private:
    bool previous_;
};

}  // namespace orbrail

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "progress/prefs_secrets.h"

namespace orbrail {

class PrefsStore;

// The game's wrapper over the platform preference store. Keys are the caller's keys; with
// the cipher on (the state of the running game) every value is stored as a string entry
// holding Base64 of AES-256-CBC over the value's text in UTF-16LE, under a key and IV derived
// from the entry's key, so stored values cannot be read or edited by looking at the data.
// Doubles are stored as plain round-trip text. Main thread only.
//
// A stored value that does not decode, decrypt or parse (a tampered or damaged save) reads as
// the caller's default: one log line names the key, and the entry is left as it is. A write
// the store refuses logs the key and the reason and returns false; the previous value stays.
class CPlayerPrefs {
  public:
    // The store all calls go to; null installs a fresh in-memory store. Until set, an
    // in-memory store is used.
    static void SetStore(std::shared_ptr<PrefsStore> store);
    static PrefsStore& Store();

    // Replaces the salts and drops every cached cipher.
    static void SetSecrets(const PrefsSecrets& secrets);
    static const PrefsSecrets& Secrets();

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    // Deletes every entry of the store, not only the game's.
    static void DeleteAll();
    // Commits every change to disk; false (and logged) when the store refuses.
    static bool Save();

    static bool SetInt(std::string_view key, int val);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static bool SetBool(std::string_view key, bool value);
    static bool GetBool(std::string_view key, bool defaultValue);
    static bool SetString(std::string_view key, std::string_view val);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static bool SetFloat(std::string_view key, float val);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static bool SetLong(std::string_view key, std::int64_t val);
    static std::int64_t GetLong(std::string_view key, std::int64_t defaultValue = 0);

    // Plain string entries of round-trip text, never ciphered.
    static bool SetDouble(std::string_view key, double value);
    static double GetDouble(std::string_view key, double defaultValue = 0.0);
    static std::string DoubleToString(double value);
    // 0.0 for an empty text and for one that is not a number.
    static double StringToDouble(std::string_view text);

    // Switches the cipher on or off. Callers switch it off only around one call.
    static void useRijndael(bool use);
    static bool IsUsingRijndael();

    // Lowercase hexadecimal MD5 of the UTF-8 bytes of the text.
    static std::string hashSum(std::string_view text);

    // The plaintext of a ciphered entry, for tools that show the decrypted view; nothing when
    // the key is absent, and `error` says why when the entry does not decrypt.
    static std::optional<std::string> DecryptEntry(std::string_view key, std::string& error);
    // The string entry that `SetString(key, val)` with the cipher on would store.
    static std::string encrypt(std::string_view cKey, std::string_view data);

  private:
    static std::string getEncryptionPassword(std::string_view pw);
};

}  // namespace orbrail

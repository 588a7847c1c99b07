#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The decrypted view of the preference store for players' and developers' tools: every entry
// shown as the value the game reads, and writes in the form the game expects for the key.
namespace orbrail::PrefsView {

struct Shown {
    std::string key;
    std::string form;   // "ciphered int", "double text", "plain string", ...
    std::string value;  // the value as text; the reason when unreadable
    bool readable = true;
};

// The entry of `key` through CPlayerPrefs: in its catalogue form when the game knows the key,
// otherwise as a ciphered text when it deciphers, else as the plain entry. Nothing when absent.
std::optional<Shown> Show(std::string_view key);
// Every entry, in key order.
std::vector<Shown> List();

// Value types a tool may write.
enum class WriteType { Int, Bool, String, Float, Double };
std::optional<WriteType> ParseWriteType(std::string_view name);

// Writes `value` under `key` (not yet saved): parsed as `type`, or as the catalogue's type of
// the key when no type is given, and stored in the catalogue's form (ciphered, plain or double
// text). Returns an error message, empty on success.
std::string Write(std::string_view key, std::string_view value, std::optional<WriteType> type);

// Control characters of a value as escapes ("\n", "\x01"), for one-line listings.
std::string Escape(std::string_view text);

}  // namespace orbrail::PrefsView

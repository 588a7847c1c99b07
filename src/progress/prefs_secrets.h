#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orbrail {

class Settings;

// The two values that make the stored texts of ciphered entries: `salt`, mixed into every
// per-key password, and the 13-byte salt of the key derivation. Neither may change once values
// are stored (entries written under other values read as unreadable). They default to build
// values and may be overridden in the data folder's settings file; they are never logged.
struct PrefsSecrets {
    std::int32_t salt;
    std::array<std::uint8_t, 13> derivationSalt;

    static PrefsSecrets Defaults();

    // Settings members: "prefs_salt" (a 32-bit integer) and "prefs_derivation_salt" (26
    // hexadecimal digits). Members that are absent keep their defaults; `error` names the
    // file and the member that is invalid, and then the defaults are returned.
    static PrefsSecrets FromSettings(const Settings& settings, std::string& error);

    friend bool operator==(const PrefsSecrets&, const PrefsSecrets&) = default;
};

}  // namespace orbrail

/*
 * Supplies the two salts, starting from the built-in values and replacing those that the settings
 * provide. The result is all or nothing: one invalid member discards the other override too, so a
 * half-changed pair never reaches the caller.
 */
#include "progress/prefs_secrets.h"

#include <cstdint>

#include "platform/settings.h"

namespace orbrail {
namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

PrefsSecrets PrefsSecrets::Defaults() {
    // The build's values. The derivation salt is the text "orbrail-saves".
    return {1867093,
            {0x6f, 0x72, 0x62, 0x72, 0x61, 0x69, 0x6c, 0x2d, 0x73, 0x61, 0x76, 0x65, 0x73}};
}

PrefsSecrets PrefsSecrets::FromSettings(const Settings& settings, std::string& error) {
    PrefsSecrets secrets = Defaults();
    std::string problem;
    if (auto salt = settings.GetInteger("prefs_salt", problem)) {
        // The setting is read as a wider integer, so the range is tested before the cast can drop
        // bits.
        if (*salt < INT32_MIN || *salt > INT32_MAX) {
            error = settings.Origin() + ": field \"prefs_salt\": not a 32-bit integer";
            return Defaults();
        }
        secrets.salt = static_cast<std::int32_t>(*salt);
    }
    // An absent member leaves `problem` empty and passes here.
    if (!problem.empty()) {
        error = problem;
        return Defaults();
    }
    if (auto hex = settings.GetString("prefs_derivation_salt", problem)) {
        // Checking the length first keeps both digit indexes below inside the text.
        bool valid = hex->size() == 2 * secrets.derivationSalt.size();
        for (std::size_t i = 0; valid && i < secrets.derivationSalt.size(); ++i) {
            const int hi = HexDigit((*hex)[2 * i]), lo = HexDigit((*hex)[2 * i + 1]);
            valid = hi >= 0 && lo >= 0;
            // Two digits make one byte, high digit first: "2a" gives 2 * 16 + 10 = 42.
            if (valid) secrets.derivationSalt[i] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        if (!valid) {
            error =
                settings.Origin() + ": field \"prefs_derivation_salt\": not 26 hexadecimal digits";
            return Defaults();
        }
    }
    if (!problem.empty()) {
        error = problem;
        return Defaults();
    }
    return secrets;
}

}  // namespace orbrail

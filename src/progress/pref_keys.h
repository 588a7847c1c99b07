#pragma once

namespace orbrail {

// Key constants of the progress store (the full catalogue is in pref_catalogue.h).
struct PrefKeys {
    static constexpr const char* CURRENCY = "coins";
    // Reserved; nothing reads or writes it.
    static constexpr const char* SAVE_VERSION_CODE = "save_version_code";
    static constexpr const char* CURRENT_LEVEL = "current_level";
};

// Marker type of the preference holders; it has no members.
class Preference {};

}  // namespace orbrail

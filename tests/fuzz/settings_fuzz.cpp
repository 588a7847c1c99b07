// The settings file of the data folder and the salts read from it.
#include "fuzz_input.h"
#include "platform/settings.h"
#include "progress/prefs_secrets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    const Settings::Loaded loaded = Settings::Parse(fuzz::Text(data, size), "settings.json");
    if (!loaded.error.empty()) {
        // rfind from position 0 can match only at the start, so this tests that the error begins
        // with the file name.
        if (loaded.error.rfind("settings.json: ", 0) != 0) fuzz::Broken("an unnamed error");
        return 0;
    }
    std::string error;
    const PrefsSecrets secrets = PrefsSecrets::FromSettings(loaded.settings, error);
    // An error must come with the complete default set, not a mix of defaults and values read.
    if (!error.empty() && !(secrets == PrefsSecrets::Defaults()))
        fuzz::Broken("refused settings did not fall back to the defaults");
    return 0;
}

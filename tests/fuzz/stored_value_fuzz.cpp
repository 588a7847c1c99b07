// A stored value as the game reads it back: a damaged or edited entry of the saved game.
// The first byte picks the key and how the rest is stored (as the stored text itself, as
// the plaintext that the cipher stores, or as a number entry); every getter and the
// players' listing then read it.
#include <cstring>
#include <memory>

#include "fuzz_input.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/prefs_view.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    CPlayerPrefs prefs;  // this input's
    if (size == 0) return 0;
    static const char* const KEYS[] = {"coins", "current_level", "colour_symbols",
                                       "save_version_code", "some_other_key"};
    const std::uint8_t mode = data[0];
    const char* key = KEYS[(mode >> 2) % std::size(KEYS)];
    const std::string_view rest = fuzz::Text(data + 1, size - 1);
    auto store = std::make_shared<MemoryPrefsStore>();
    CPlayerPrefs::Current().SetStore(store);
    CPlayerPrefs::Current().useRijndael(true);
    switch (mode & 3) {
        case 0:
            store->SetString(key, std::string(rest));
            break;
        case 1:
            store->SetString(key, CPlayerPrefs::Current().encrypt(key, rest));
            break;
        case 2: {
            int value = 0;
            std::memcpy(&value, rest.data(), std::min(rest.size(), sizeof value));
            store->SetInt(key, value);
            break;
        }
        default: {
            float value = 0;
            std::memcpy(&value, rest.data(), std::min(rest.size(), sizeof value));
            store->SetFloat(key, value);
            break;
        }
    }
    CPlayerPrefs::Current().GetInt(key, 7);
    CPlayerPrefs::Current().GetBool(key, true);
    CPlayerPrefs::Current().GetString(key, "x");
    CPlayerPrefs::Current().GetFloat(key, 1.5f);
    CPlayerPrefs::Current().GetLong(key, 9);
    CPlayerPrefs::Current().GetDouble(key, 2.5);
    for (const PrefsView::Shown& shown : PrefsView::List()) {
        if (shown.key != key) fuzz::Broken("the listing shows another key");
        PrefsView::Escape(shown.value);
    }
    CPlayerPrefs::Current().SetStore(nullptr);
    return 0;
}

#include "progress/save_folder.h"

#include "platform/settings.h"
#include "platform/sqlite_prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/prefs_secrets.h"

namespace orbrail {

SaveFolder SaveFolder::Open(const std::filesystem::path& dataDir) {
    auto settings = Settings::Load(dataDir / Settings::kFileName);
    if (!settings.error.empty()) return {nullptr, std::move(settings.error)};
    std::string error;
    const PrefsSecrets secrets = PrefsSecrets::FromSettings(settings.settings, error);
    if (!error.empty()) return {nullptr, std::move(error)};
    auto opened = SqlitePrefsStore::Open(dataDir / SqlitePrefsStore::kFileName);
    if (!opened.store) return {nullptr, std::move(opened.error)};
    std::shared_ptr<SqlitePrefsStore> store = std::move(opened.store);
    CPlayerPrefs::Current().SetSecrets(secrets);
    CPlayerPrefs::Current().SetStore(store);
    return {std::move(store), {}};
}

}  // namespace orbrail

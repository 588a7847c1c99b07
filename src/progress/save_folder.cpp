/*
 * Opens a data folder's saved game and hands it to CPlayerPrefs, or renames the store's files out
 * of the way. Open() goes through settings, lock and store in that order and installs the secrets
 * and the store only once all of it has succeeded. Both functions take the folder's lock, so they
 * do not work on a store that another process holds.
 */
#include "progress/save_folder.h"

#include <ctime>
#include <utility>
#include <vector>

#include "platform/folder_lock.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/sqlite_prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/prefs_secrets.h"

namespace orbrail {

// The settings are read first, so an invalid one returns before the folder is created or the lock
// taken.
SaveFolder SaveFolder::Open(const std::filesystem::path& dataDir, bool readOnly) {
    auto settings = Settings::Load(dataDir / Settings::kFileName);
    if (!settings.error.empty()) return {nullptr, std::move(settings.error)};
    std::string error;
    const PrefsSecrets secrets = PrefsSecrets::FromSettings(settings.settings, error);
    if (!error.empty()) return {nullptr, std::move(error)};
    std::unique_ptr<FolderLock> lock;
    if (!readOnly) {
        std::error_code ec;
        std::filesystem::create_directories(dataDir, ec);
        FolderLock::Taken taken = FolderLock::Take(dataDir);
        // `held` means that another process has the lock, which ends the opening. Failing to make
        // a lock at all is a different case and goes on below.
        if (taken.held) {
            SaveFolder inUse{nullptr, std::move(taken.error)};
            inUse.inUse = true;
            return inUse;
        }
        // A folder where no lock file can be made (read-only, full) is opened without one:
        // the store's own open says what it can do there.
        if (!taken.lock) Debug::Warning(taken.error + "; opening the saved game without the lock");
        lock = std::move(taken.lock);
    }
    SqlitePrefsStore::Options options;
    options.readOnly = readOnly;
    auto opened = SqlitePrefsStore::Open(dataDir / SqlitePrefsStore::kFileName, options);
    if (opened.damaged) {
        return {nullptr,
                opened.error + "; `orbrail prefs move-aside` moves it away to start a new one",
                true};
    }
    if (!opened.store) return {nullptr, std::move(opened.error)};
    std::shared_ptr<SqlitePrefsStore> store = std::move(opened.store);
    // From here the lock lives as long as the store. On the error returns above, the local pointer
    // drops it instead. It is null for a read-only opening or when no lock could be made.
    store->KeepLock(std::move(lock));
    CPlayerPrefs::Current().SetSecrets(secrets);
    CPlayerPrefs::Current().SetStore(store);
    return {std::move(store), {}};
}

std::optional<std::filesystem::path> SaveFolder::MoveAside(const std::filesystem::path& dataDir,
                                                           std::string& error) {
    namespace fs = std::filesystem;
    const fs::path file = dataDir / SqlitePrefsStore::kFileName;
    std::error_code ec;
    // symlink_status looks at the name itself, so a link whose target is gone still counts as
    // present.
    if (!fs::exists(fs::symlink_status(file, ec))) {
        error = file.string() + ": there is no saved game to move";
        return std::nullopt;
    }
    // Never from under a game that plays on it.
    const FolderLock::Taken lock = FolderLock::Take(dataDir);
    if (lock.held) {
        error = lock.error;
        return std::nullopt;
    }
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
    fs::path aside = file;
    aside += std::string(".aside-") + stamp;
    // The stamp has a resolution of one second; a second move within it gets "-2" after the stamp,
    // then "-3" and so on.
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = file;
        aside += std::string(".aside-") + stamp + "-" + std::to_string(n);
    }
    // The log files first, so that no log is ever left beside a new store; on a failure
    // the ones moved go back, and the saved game stays whole where it was.
    std::vector<std::pair<fs::path, fs::path>> moved;
    const auto undo = [&moved] {
        std::error_code ignored;
        for (const auto& [from, to] : moved)
            fs::rename(to, from, ignored);
    };
    for (const char* suffix : {"-wal", "-shm", ""}) {
        fs::path from = file, to = aside;
        from += suffix;
        to += suffix;
        // Either log may be missing and is then skipped. The store file itself, with the empty
        // suffix, is always tried, so its absence is reported as an error.
        if (*suffix != '\0' && !fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, to, ec);
        if (ec) {
            error = from.string() + ": cannot be moved: " + ec.message();
            undo();
            return std::nullopt;
        }
        // Recorded only after the rename succeeded, so undo() touches nothing that was not moved.
        moved.emplace_back(from, to);
    }
    return aside;
}

}  // namespace orbrail

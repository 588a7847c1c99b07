#include "app/saved_game.h"

#include <memory>
#include <ostream>
#include <thread>

#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/save_folder.h"

namespace orbrail {

bool OpenSavedGame(const std::filesystem::path& dataDir, std::ostream& err, std::string* why,
                   bool* inUse) {
    CPlayerPrefs::Current().useRijndael(true);
    const SaveFolder folder = SaveFolder::Open(dataDir);
    if (inUse != nullptr) *inUse = folder.inUse;
    if (folder) return true;
    if (why != nullptr) *why = folder.error;
    if (folder.inUse) {
        err << "orbrail: " << folder.error << "\n";
        CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
        return false;
    }
    err << "orbrail: " << folder.error << "\n"
        << "orbrail: playing without saving; the save is left as it is\n";
    CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
    return false;
}

void FlushSavedGame() {
    CPlayerPrefs::Current().Save();
}

std::optional<std::string> FinishSavedGame(const std::filesystem::path& dataDir,
                                           std::chrono::milliseconds patience) {
    PrefsStore& store = CPlayerPrefs::Current().Store();
    const auto deadline = std::chrono::steady_clock::now() + patience;
    StoreStatus status = store.Save();
    // A lock another program holds may be let go soon (a tool reading or changing the save);
    // a full or read-only disk will not be better a moment later.
    while (!status && status.busy && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        status = store.Save();
    }
    // The store is let go either way: nothing later waits on its lock again.
    CPlayerPrefs::Current().SetStore(nullptr);
    if (status) return std::nullopt;
    return dataDir.string() + ": the last changes of this run could not be saved (" + status.error +
           "); they are lost, and the saved game keeps what was saved before";
}

void CloseSavedGame() {
    // Saving must come before the store is detached.
    CPlayerPrefs::Current().Save();
    CPlayerPrefs::Current().SetStore(nullptr);
}

}  // namespace orbrail

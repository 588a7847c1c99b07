#include "app/saved_game.h"

#include <memory>
#include <ostream>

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

void CloseSavedGame() {
    CPlayerPrefs::Current().Save();
    CPlayerPrefs::Current().SetStore(nullptr);
}

}  // namespace orbrail

#include "app/saved_game.h"

#include <memory>
#include <ostream>

#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/save_folder.h"

namespace orbrail {

bool OpenSavedGame(const std::filesystem::path& dataDir, std::ostream& err) {
    CPlayerPrefs::useRijndael(true);
    const SaveFolder folder = SaveFolder::Open(dataDir);
    if (folder) return true;
    err << "orbrail: " << folder.error << "\n"
        << "orbrail: playing without saving; the save is left as it is\n";
    CPlayerPrefs::SetStore(std::make_shared<MemoryPrefsStore>());
    return false;
}

void FlushSavedGame() {
    CPlayerPrefs::Save();
}

void CloseSavedGame() {
    CPlayerPrefs::Save();
    CPlayerPrefs::SetStore(nullptr);
}

}  // namespace orbrail

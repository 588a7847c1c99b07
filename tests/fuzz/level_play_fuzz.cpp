// A level file that loads, played for three seconds by the bot: the rules, the tweens and the
// bonus walk run on whatever the loader lets through.
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

#include "bot/autoplay.h"
#include "chain/attacks.h"
#include "engine/resources.h"
#include "fuzz_input.h"
#include "level/level_session.h"
#include "platform/analytics.h"
#include "platform/game_run.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    CPlayerPrefs prefs;  // this input's
    Resources::SetRoot(ORBRAIL_ASSET_DIR);
    Attacks level;
    try {
        level = ParseAttacks(ParseLevelJson(fuzz::Text(data, size), "fuzz.json"), "fuzz.json");
        if (level.pathSet.paths.empty()) {
            const auto file = Resources::Root() / "paths" / (level.paths + ".json");
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) return 0;
            level.pathSet = LoadPathSetFile(file);
            if (static_cast<int>(level.pathSet.paths.size()) < level.numPaths) return 0;
        }
    } catch (const LevelFileError&) {
        return 0;
    }
    // The input's own run: its analytics and settings are parts of it.
    GameRun run;
    GameRun::Scope inRun(run);
    CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
    Analytics::Set(nullptr);
    {
        LevelSession session(level, 7);
        Autoplay bot(7);
        for (int frame = 0; frame < 180; ++frame) {
            bot.BeforeFrame();
            session.Run(1);
        }
    }
    CPlayerPrefs::Current().SetStore(nullptr);
    return 0;
}

// A level file as the loader and the validator read it: either refuses it with a
// LevelFileError or takes it; any other exception, crash or sanitizer report is a fault.
#include <nlohmann/json.hpp>

#include "app/validate_command.h"
#include "chain/attacks.h"
#include "engine/resources.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    Resources::SetRoot(ORBRAIL_ASSET_DIR);
    try {
        const nlohmann::json doc = ParseLevelJson(fuzz::Text(data, size), "fuzz.json");
        Attacks level = ParseAttacks(doc, "fuzz.json");
        if (level.pathSet.paths.empty()) {
            const auto file = Resources::Root() / "paths" / (level.paths + ".json");
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) return 0;
            level.pathSet = LoadPathSetFile(file);
            if (static_cast<int>(level.pathSet.paths.size()) < level.numPaths) return 0;
        }
        for (const LevelProblem& p : CheckLevel(level, doc))
            if (p.Line().empty()) fuzz::Broken("an empty problem line");
    } catch (const LevelFileError&) {
    }
    return 0;
}

// A path set file: the loader, the sampling of its tracks and the validator's track checks.
#include <cmath>

#include <nlohmann/json.hpp>

#include "app/validate_command.h"
#include "chain/attacks.h"
#include "chain/level_bounds.h"
#include "engine/catmull_rom.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    try {
        const PathSet set =
            ParsePathSet(ParseLevelJson(fuzz::Text(data, size), "fuzz.json"), "fuzz.json", "");
        for (const auto& nodes : set.paths) {
            for (const glm::vec3& p : SampleCatmullRom(nodes)) {
                // Inside the bounds every sampled point is finite.
                if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                    fuzz::Broken("a sampled waypoint is not finite");
            }
        }
        CheckPathSet(set, "fuzz.json", "");
    } catch (const LevelFileError&) {
    }
    return 0;
}

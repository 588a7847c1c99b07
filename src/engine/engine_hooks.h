#pragma once

#include <functional>
#include <string_view>

#include "platform/game_run.h"

namespace orbrail {

// The runtime's seams that the back end fills, one run's: the engine's part of the GameRun,
// reached as GameRun::Current().part<EngineHooks>().
struct EngineHooks {
    // The width `text` takes on one line at `fontSize`, world units, in the fonts it is drawn
    // in: the window's back end sets it; empty, TextRenderer estimates it.
    std::function<float(std::string_view text, float fontSize)> measureText;
};

}  // namespace orbrail

#include "ui/back_key.h"

#include <vector>

#include "engine/input.h"
#include "ui/ad_layer.h"
#include "ui/ui_hooks.h"

namespace orbrail {

bool BackKeyPressed() {
    if (!Input::KeyDown("Escape") || AdLayer::Get().IsShowingFullScreen()) return false;
    for (const auto& covers : GameRun::Current().part<UiHooks>().backKeyCovers)
        if (covers()) return false;
    return true;
}

void AddBackKeyCover(std::function<bool()> covers) {
    if (covers) GameRun::Current().part<UiHooks>().backKeyCovers.push_back(std::move(covers));
}

}  // namespace orbrail

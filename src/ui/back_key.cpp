/*
 * Answers whether the screens may act on the back key, by asking the advert layer first and then
 * the run's registered tests until one reports a cover.
 */
#include "ui/back_key.h"

#include <vector>

#include "engine/input.h"
#include "ui/ad_layer.h"
#include "ui/ui_hooks.h"

namespace orbrail {

bool BackKeyPressed() {
    return Input::KeyDown("Escape") && !ScreenCoveredByPanel();
}

bool ScreenCoveredByPanel() {
    if (AdLayer::Get().IsShowingFullScreen()) return true;
    for (const auto& covers : GameRun::Current().part<UiHooks>().backKeyCovers)
        if (covers()) return true;
    return false;
}

void AddBackKeyCover(std::function<bool()> covers) {
    // An empty function is dropped, since calling it in the loop above would throw.
    if (covers) GameRun::Current().part<UiHooks>().backKeyCovers.push_back(std::move(covers));
}

}  // namespace orbrail

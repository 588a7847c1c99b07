#include "ui/back_key.h"

#include <vector>

#include "engine/input.h"
#include "platform/run_local.h"
#include "ui/ad_layer.h"

namespace orbrail {

namespace {
std::vector<std::function<bool()>>& BackKeyCovers() {
    static RunLocal<std::vector<std::function<bool()>>> covers;
    return covers;
}
}  // namespace

bool BackKeyPressed() {
    return Input::KeyDown("Escape") && !ScreenCoveredByPanel();
}

bool ScreenCoveredByPanel() {
    if (AdLayer::Get().IsShowingFullScreen()) return true;
    for (const auto& covers : BackKeyCovers())
        if (covers()) return true;
    return false;
}

void AddBackKeyCover(std::function<bool()> covers) {
    if (covers) BackKeyCovers().push_back(std::move(covers));
}

}  // namespace orbrail

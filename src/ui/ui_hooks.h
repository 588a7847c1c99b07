#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/game_run.h"

namespace orbrail {

// The screens' seams that the code above them fills, one run's: its part of the GameRun,
// reached as GameRun::Current().part<UiHooks>(). An empty hook is a seam nobody filled; every
// caller tests it first.
struct UiHooks {
    // How the application ends when the quit dialog's yes is pressed (the window and the
    // headless runner set it). Empty: nothing ends.
    std::function<void()> quitApplication;
    // Whether a cross-promotion is eligible for the quit dialog (the online services set it);
    // when it answers true, DialogController::GetDialog makes the promotion's quit dialog
    // (DialogType::PromoteQuit) in place of the plain one.
    std::function<bool()> promotionEligible;
    // Loads the stored server information (the start-up values) when the boot object is
    // made; empty until the online services set it.
    std::function<void()> initInfo;
    // Shows an interstitial advert when one is ready, as a scene button is pressed (the
    // advertising policy sets it).
    std::function<void()> showInterstitialIfReady;
    // How the window applies the two display settings (empty headless: only stored).
    std::function<void(bool on)> applySymbols;
    std::function<void(bool on)> applyFullscreen;
    // Whether to offer the rating dialog on entering the map, given the unlock mark read
    // when the map was made (the rating rule sets it; empty: never).
    std::function<bool(int unlockLevel)> shouldAskRate;
    // Told of every scene entered, before its first frame (BaseController::Start): the job
    // worker sets it to pass the name on to its own onEnterScene.
    std::function<void(const std::string& sceneName)> onEnterScene;
    // Tests of whether a panel drawn over every screen covers them now (AddBackKeyCover).
    std::vector<std::function<bool()>> backKeyCovers;
};

}  // namespace orbrail

#pragma once

#include "platform/game_run.h"
#include "services/services_state.h"

namespace orbrail {

// Start-up values, loaded at boot.
struct AppInitInfo {
    // Key of SignDays in the platform store (plain key and value; written by the daily
    // sign-in).
    static constexpr const char* SIGN_DAYS = "mabo_sign_days";
    // Sign-in days recorded by the daily sign-in, the run's; 0 when nothing is stored.
    static int& SignDays() { return GameRun::Current().part<ServicesState>().signDays; }
    // Set by the sign-in screen's watch-video button, read and cleared by the reward
    // dispatch of the adverts, the run's. Not stored.
    static bool& SignWatchVideo() {
        return GameRun::Current().part<ServicesState>().signWatchVideo;
    }

    // The boot object's InitInfo: loads SignDays from the platform store (0 when absent or
    // not an int).
    static void Load();
};

}  // namespace orbrail

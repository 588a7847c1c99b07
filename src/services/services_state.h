#pragma once

#include <optional>
#include <random>

#include "platform/game_run.h"

namespace orbrail {

// The services' settings and state of one run: their part of the GameRun, reached as
// GameRun::Current().part<ServicesState>(). The front end sets the waits (online_session).
struct ServicesState {
    // Wall-clock milliseconds each frame may wait for the network while requests are pending
    // (0: never, as in the window). A headless run, whose frames take no time, waits so that
    // the network keeps up with its game clock.
    int httpWaitPerFrameMs = 0;
    // Milliseconds a frame may wait for a picture's background work before it moves on (0, as
    // in the window: never). A headless run sets it so that a picture arrives on the same
    // frame in every run.
    int pictureWaitMs = 0;
    // RandomUtil's generator once the run has seeded it (each play seeds its own); empty:
    // tokens come from the machine's entropy.
    std::optional<std::mt19937_64> random;
    // The sign-in values (AppInitInfo::SignDays(), AppInitInfo::SignWatchVideo()).
    int signDays = 0;
    bool signWatchVideo = false;
};

}  // namespace orbrail

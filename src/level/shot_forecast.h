#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/object.h"
#include "level/ball_shooter.h"

namespace orbrail {

class MainController;
class Sphere;

// What a shot fired now along a line of fire would do, worked out with the game's own
// rules: the flight in the steps at which trigger volumes are tested, against the volumes
// of the chain marbles as they roll on along their paths and of the power-up items, the
// first touch as the trigger system orders its events, and the join rule's choice of place.
struct ShotForecast {
    // The shot's centre at the first step it touches something, or where it leaves the
    // board when it touches nothing; world units.
    glm::vec3 end{0.0f};
    // Seconds of flight to `end`.
    float seconds = 0.0f;
    // The chain marble it touches first; null when it touches an item, a marble still to
    // enter or nothing.
    Handle<Sphere> marble;
    // It touches a power-up item first (and is used up there).
    bool item = false;
    // It touches a marble of a wave that enters the board during its flight (not on the
    // board yet, so of no colour known).
    bool entering = false;
    // It takes the place ahead of `marble` (towards the hole); else the place behind it.
    bool ahead = false;
    // Marbles of the run it would make, counting itself: its colour's neighbours on both
    // sides of its place (a joker's: the runs beside it); 0 when it joins no chain or
    // matches nothing (a bomb, a colour shot).
    int groupSize = 0;
    // Those neighbours, in path order from the hole, when the run is big enough to
    // explode; empty otherwise.
    std::vector<Handle<Sphere>> group;
};

// The forecast for `shot`, the cannon's loaded marble, fired now along `line` on the board
// of `main`.
ShotForecast ForecastShot(const Sphere& shot, const BallShooter::LineOfFire& line,
                          const MainController& main);

// The line of fire of the cannon as it stands: its present aim.
BallShooter::LineOfFire CurrentLineOfFire(const BallShooter& shooter);

}  // namespace orbrail

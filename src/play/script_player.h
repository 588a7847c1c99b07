#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "play/script.h"

namespace orbrail {

// Plays a script into the runtime's Input service before each frame, exactly as a real
// pointer and keyboard would (so the game's own rules decide what a press does), and hands
// every event it plays to `onPlayed` with t set to the game time of the frame it ran in,
// so a recording replays at the same frames. A tap whose control does not take a press yet
// (it came on screen a moment ago) waits for it, and holds back the events after it.
class ScriptPlayer {
  public:
    explicit ScriptPlayer(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

    std::function<void(const ScriptEvent&)> onPlayed;

    // Feeds the events due in the frame that will end at game-clock tick `frameEndTick`.
    // Call right before running that frame.
    void BeforeFrame(std::int64_t frameEndTick);
    bool Finished() const {
        return next_ >= events_.size() && !releaseTap_ && releaseKeys_.empty();
    }
    // Set when an event could not be played (a tap on a control that is not on screen):
    // the run stops and reports it. Names the event and the visible controls.
    const std::string& error() const { return error_; }

  private:
    void Apply(const ScriptEvent& event);

    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    bool releaseTap_ = false;               // a tap is released in the following frame
    std::vector<std::string> releaseKeys_;  // keys of "key" events, up in the following frame
    std::string error_;
};

class Sphere;

// The cannon's current and next marbles (null when a slot is empty or there is no cannon).
struct CannonMarbles {
    Sphere* current = nullptr;
    Sphere* next = nullptr;
};
CannonMarbles GetCannonMarbles();

// Replaces the cannon's two marbles (current and next) with new marbles of these kinds.
// False when the level has no cannon or the kinds cannot be made.
bool SetCannonMarbles(const std::string& current, const std::string& next);

// Places a power-up item of `kind` ("ItemPause" ...) at a world point, as a drop places one.
// False when there is no such item template.
bool SpawnItem(const std::string& kind, glm::vec3 at);

}  // namespace orbrail

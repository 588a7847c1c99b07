#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Animator;
class SpriteRenderer;

// The compliment banner. Shows one picture per compliment while its show animation runs;
// a compliment that arrives meanwhile is dropped.
class Compliment : public Behaviour {
  public:
    enum class Type {
        Threehit = 0,
        Fourhit = 1,
        GoodJob = 2,
        Great = 3,
        Welldone = 4,
        Excellent = 5,
        Awesome = 6,
    };
    static const char* Name(Type type);

    // Length of the show animation, seconds; the banner is back in "Idle" after it.
    static constexpr float SHOW_TIME = 1.2f;

    Handle<Animator> anim;
    Handle<SpriteRenderer> sRenderer;
    std::vector<std::string> sprites;  // picture per Type value

    // Takes the animator and image of its own node when none were set.
    void Awake() override;
    void DoTask(Type type);
    // The banner is idle (its animation in the state "Idle").
    bool IsAvailable2Show() const;
};

}  // namespace orbrail

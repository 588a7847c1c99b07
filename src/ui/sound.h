#pragma once

#include <string_view>

namespace orbrail {

// The game's sound effects, played through the current engine's audio by name. Effect
// names are the enumerator names ("Shoot", "Match" ...), which the synthesiser provides.
class Sound {
  public:
    enum class Others {
        Shoot = 0,
        Hit = 1,
        Explosion = 2,
        Match = 3,
        FireBall = 4,
        MoveBack = 5,
        Pause = 6,
        Win = 7,
        Fail = 8,
        ChangeColor = 9,
    };
    enum class Button { Default = 0 };

    // The volume every game effect is played at.
    static constexpr float EFFECT_VOLUME = 0.5f;

    static std::string_view Name(Others type);
    // Plays the effect once at `volume` in [0, 1] (overlapping whatever plays).
    static void Play(Others type, float volume = EFFECT_VOLUME);
    // The click of every button.
    static void PlayButton(Button type = Button::Default);
};

}  // namespace orbrail

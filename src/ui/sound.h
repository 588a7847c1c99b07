#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

// The game's sound effects and button clicks on the engine's effects player, and one
// repeating effect on a second player. One per run (a run-wide object); the static calls act
// on `instance`, and make a run-wide one when none exists yet. Effect names are the
// enumerator names ("Shoot", "Match" ...), which the synthesiser provides. The setting
// "sound_enabled" (on when absent) mutes the effects player only.
class Sound : public Behaviour {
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

    static inline Instance<Sound> instance;

    // The effects player's volume: the last effect's; button clicks play at it.
    float volume = 1.0f;
    // Effects and clicks started (not muted) and not yet taken, by name, in order.
    std::vector<std::string> started;

    void Awake() override;
    void OnDestroy() override;

    static std::string_view Name(Others type);
    // The effects player's volume becomes `volume` in [0, 1]; the effect plays once on it
    // (overlapping whatever plays).
    static void Play(Others type, float volume = EFFECT_VOLUME);
    // The click of every button, once on the effects player at its current volume.
    static void PlayButton(Button type = Button::Default);
    // The repeating effect on the second player (which follows no setting), and stopping it.
    static void PlayLooping(Others type, float volume = EFFECT_VOLUME);
    static void StopLooping();
    static bool IsEnabled();
    static bool IsMuted() { return !IsEnabled(); }
    // Stores the setting; the effects player is muted exactly when sounds are off (effects
    // already playing on it stop too).
    static void SetEnabled(bool enabled);
    static void UpdateSetting();
    // The effects started since the last call, by name (the headless snapshot's `sounds`).
    static std::vector<std::string> TakeStarted();
    // The run's sound object (made when there is none).
    static Sound& Get();

  private:
    void PlayOnPlayer(const std::string& name);
};

}  // namespace orbrail

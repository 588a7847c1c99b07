#pragma once

#include <string_view>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace orbrail {

// The background music: one looping track at a time on the engine's music player, switched
// with a fade of the old track. One per run (a run-wide object); the static calls act on
// `instance`, and make a run-wide one when none exists yet. Track names are the
// enumerator names ("Home", "Main1" ...). The setting "music_enabled" (on when absent) is
// read each time it is needed.
class Music : public Behaviour {
  public:
    enum class Type { None = 0, Home = 1, Main1 = 2, Main2 = 3, Main3 = 4 };

    // Seconds between two volume steps of the fade, and the step.
    static constexpr float FADE_STEP_SECONDS = 0.1f;
    static constexpr float FADE_STEP = 0.2f;

    static inline Instance<Music> instance;

    // The track that plays or last played; None at first.
    Type currentType = Type::None;
    // The player's volume in [0, 1] (the fade lowers it).
    float volume = 1.0f;

    void Awake() override;
    void OnDestroy() override;

    static std::string_view Name(Type type);
    // Nothing for None, or when `type` is the current track and it plays; otherwise
    // PlayNewMusic(type) starts on the music object.
    static void Play(Type type);
    static void Play();
    static void Stop();
    static bool IsEnabled();
    static bool IsMuted() { return !IsEnabled(); }
    // Stores the setting; with `updateMusic` applies it as UpdateSetting does.
    static void SetEnabled(bool enabled, bool updateMusic);
    // Disabled: the player stops; enabled: Play(), or, when no track has played yet, the
    // track last asked for (the scene's), so switching music on is heard at once.
    static void UpdateSetting();
    // Whether the player plays a track now.
    static bool IsPlaying();
    // The run's music object (made when there is none).
    static Music& Get();

  private:
    // Lowers the volume by FADE_STEP every FADE_STEP_SECONDS while it is at least 0.1
    // (0.5 s from full volume), stops the player, then, when music is enabled, switches to
    // `type` and plays it; the volume is back to 1 at the end. With music disabled the track
    // is not switched, so enabling later resumes the old one.
    Routine PlayNewMusic(Type type);
    void SetVolume(float v);

    Type askedType_ = Type::None;  // the track last asked for by Play(type), played or not

};

}  // namespace orbrail

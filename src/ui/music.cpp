/*
 * Switches the background track on the engine's single music player and applies the on/off
 * setting. Play records the request and starts the PlayNewMusic routine, which fades, stops the
 * player and only then reads the setting to decide whether the new track starts. currentType
 * therefore changes at the end of the fade, while askedType_ changes at once.
 */
#include "ui/music.h"

#include <array>
#include <string>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "progress/c_player_prefs.h"
#include "progress/pref_catalogue.h"
#include "ui/donot_destroy_on_load.h"

namespace orbrail {

void Music::Awake() {
    if (!instance) instance = this;
}

// Only the registered object clears the slot, so destroying a duplicate leaves the first one
// reachable.
void Music::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

std::string_view Music::Name(Type type) {
    static constexpr std::array<std::string_view, 5> kNames = {"", "Home", "Main1", "Main2",
                                                               "Main3"};
    // The names are indexed by enumerator value, so both lists must keep the same order; a value
    // past the end gives an empty name.
    const auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

Music& Music::Get() {
    return RunWideInstance(instance, "Music");
}

void Music::Play(Type type) {
    if (type == Type::None) return;
    Music& music = Get();
    // Recorded before the early return and whatever the setting, so a request made while music is
    // off is still there for UpdateSetting.
    music.askedType_ = type;
    if (type == music.currentType && IsPlaying()) return;
    music.StartRoutine(music.PlayNewMusic(type));
}

void Music::Play() {
    Play(Get().currentType);
}

void Music::Stop() {
    Audio::Get().StopMusic();
}

bool Music::IsPlaying() {
    return Audio::Get().IsMusicPlaying();
}

bool Music::IsEnabled() {
    return CPlayerPrefs::Current().GetBool(PrefCatalogue::MUSIC_ENABLED, true);
}

void Music::SetEnabled(bool enabled, bool updateMusic) {
    CPlayerPrefs::Current().SetBool(PrefCatalogue::MUSIC_ENABLED, enabled);
    if (updateMusic) UpdateSetting();
}

void Music::UpdateSetting() {
    if (!IsEnabled()) {
        Stop();
        return;
    }
    // The old track resumes; when none has played yet (music was off from the start), the
    // one the scene asked for starts.
    const Music& music = Get();
    Play(music.currentType != Type::None ? music.currentType : music.askedType_);
}

void Music::SetVolume(float v) {
    volume = v;
    Audio::Get().SetMusicVolume(v);
}

Routine Music::PlayNewMusic(Type type) {
    // From 1.0 the steps run 0.8, 0.6, 0.4, 0.2, 0; the 0.1 limit, half a step, keeps float
    // rounding from adding a sixth.
    while (volume >= 0.1f) {
        SetVolume(volume - FADE_STEP);
        co_await Wait(FADE_STEP_SECONDS);
    }
    Audio& audio = Audio::Get();
    audio.StopMusic();
    if (IsEnabled() && type != Type::None) {
        currentType = type;
        audio.PlayMusic(std::string(Name(type)), 1.0f);
    }
    SetVolume(1.0f);
}

}  // namespace orbrail

/*
 * Plays effects by name through the engine's audio object and records the ones started. Play and
 * PlayButton both end in PlayOnPlayer on the run-wide object, whose volume Play sets first.
 * Looping effects go straight to the audio object and leave that volume and the record alone. The
 * stored preference decides the muting: UpdateSetting copies it to the player on Awake and after
 * each SetEnabled.
 */
#include "ui/sound.h"

#include <array>
#include <utility>

#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "progress/c_player_prefs.h"
#include "progress/pref_catalogue.h"
#include "ui/donot_destroy_on_load.h"

namespace orbrail {

namespace {
// The started list is a record for the snapshot; a run that never takes it keeps the latest.
constexpr std::size_t kMaxStarted = 256;
}  // namespace

void Sound::Awake() {
    if (!instance) instance = this;
    UpdateSetting();
}

void Sound::OnDestroy() {
    if (instance.get() == this) instance = nullptr;
}

std::string_view Sound::Name(Others type) {
    // The enumerator's value is the index, so the order must match Others. A value past the end
    // gives an empty name, which Play and PlayLooping ignore.
    static constexpr std::array<std::string_view, 10> kNames = {
        "Shoot",    "Hit",   "Explosion", "Match", "FireBall",
        "MoveBack", "Pause", "Win",       "Fail",  "ChangeColor"};
    const auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : std::string_view{};
}

Sound& Sound::Get() {
    return RunWideInstance(instance, "Sound");
}

void Sound::PlayOnPlayer(const std::string& name) {
    Audio& audio = Audio::Get();
    audio.PlayEffect(name, volume);
    if (audio.effectsMuted()) return;
    // At 256 entries the oldest goes, so the record keeps the latest names in order.
    if (started.size() >= kMaxStarted) started.erase(started.begin());
    started.push_back(name);
}

void Sound::Play(Others type, float volume) {
    const std::string_view name = Name(type);
    if (name.empty()) return;
    Sound& sound = Get();
    sound.volume = volume;
    sound.PlayOnPlayer(std::string(name));
}

void Sound::PlayButton(Button /*type*/) {
    Get().PlayOnPlayer("Button");
}

void Sound::PlayLooping(Others type, float volume) {
    const std::string_view name = Name(type);
    if (!name.empty()) Audio::Get().PlayLoopingEffect(std::string(name), volume);
}

void Sound::StopLooping() {
    Audio::Get().StopLoopingEffect();
}

bool Sound::IsEnabled() {
    return CPlayerPrefs::Current().GetBool(PrefCatalogue::SOUND_ENABLED, true);
}

void Sound::SetEnabled(bool enabled) {
    CPlayerPrefs::Current().SetBool(PrefCatalogue::SOUND_ENABLED, enabled);
    UpdateSetting();
}

void Sound::UpdateSetting() {
    Audio::Get().SetEffectsMuted(!IsEnabled());
}

std::vector<std::string> Sound::TakeStarted() {
    // Reads the instance directly, as Get would create a sound object just to report an empty
    // list.
    Sound* s = instance.get();
    return s != nullptr ? std::exchange(s->started, {}) : std::vector<std::string>{};
}

}  // namespace orbrail

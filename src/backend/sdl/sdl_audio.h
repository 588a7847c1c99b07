#pragma once

#include <future>
#include <map>
#include <memory>
#include <string>

#include "engine/audio.h"

struct Mix_Chunk;

namespace orbrail::sdl {

// Audio through SDL2_mixer. The effects are synthesised when the device opens; the music
// loops are synthesised on a worker thread meanwhile, and a loop asked for before it is
// ready starts as soon as it is. Effects overlap on a pool of channels; the music loops
// sample-exactly on a channel of its own. Names: the effects and loops of the synthesiser
// (art/sound_synth.h); an unknown name plays nothing.
class SdlAudio final : public Audio {
  public:
    // Opens the default device; returns null (and logs why) when there is none, so that
    // the caller can fall back to silence.
    static std::unique_ptr<SdlAudio> Open();
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    void PlayEffect(const std::string& name, float volume = 1.0f) override;
    void PlayMusic(const std::string& name, float volume = 1.0f) override;
    void StopMusic() override;
    void PlayLoopingEffect(const std::string& name, float volume) override;
    void StopLoopingEffect() override;
    void SetMusicVolume(float volume) override;
    bool IsMusicPlaying() const override;
    void SetEffectsMuted(bool muted) override;
    void SetMusicMuted(bool muted) override;
    bool effectsMuted() const override { return effectsMuted_; }
    bool musicMuted() const override { return musicMuted_; }

    // Starts a music loop that became ready after it was asked for; called every frame by
    // the window (cheap when nothing waits).
    void Poll();

  private:
    SdlAudio() = default;
    Mix_Chunk* Music(const std::string& name, bool wait);
    void StartMusic();
    void ApplyMusicVolume();

    std::map<std::string, Mix_Chunk*> effects_;
    std::map<std::string, Mix_Chunk*> music_;
    std::future<std::map<std::string, std::vector<std::uint8_t>>> pendingMusic_;
    std::string musicName_;  // asked for; empty when stopped
    bool musicStarted_ = false;
    float musicVolume_ = 1.0f;
    bool effectsMuted_ = false;
    bool musicMuted_ = false;
};

// The audio of a windowed run: SDL2_mixer when a device opens, otherwise silence.
std::unique_ptr<Audio> OpenAudioOrSilence();

}  // namespace orbrail::sdl

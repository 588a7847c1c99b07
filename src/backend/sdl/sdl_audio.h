#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio.h"

struct Mix_Chunk;

namespace orbrail::sdl {

// Audio through SDL2_mixer. The effects are synthesised when the device opens; a music loop
// is made when it is first asked for, on a worker thread (read from the kept copy in the
// cache folder when there is one of this synthesiser's version, else synthesised and kept),
// and starts as soon as it is ready. Closing never waits for the worker. Effects overlap on
// a pool of channels; the music loops sample-exactly on a channel of its own. Names: the
// effects and loops of the synthesiser (art/sound_synth.h); an unknown name plays nothing.
class SdlAudio final : public Audio {
  public:
    // Opens the default device; returns null (and logs why) when there is none, so that
    // the caller can fall back to silence.
    // `cacheDir`: where the synthesised loops are kept between runs (none: not kept).
    static std::unique_ptr<SdlAudio> Open(std::optional<std::filesystem::path> cacheDir = {});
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
    // The asked-for music loop is playing (false while it is still being made).
    bool MusicStarted() const { return musicStarted_; }

  private:
    SdlAudio() = default;
    // The loop's chunk once made; asks the worker for it the first time.
    Mix_Chunk* Music(const std::string& name);
    void StartMusic();
    void ApplyMusicVolume();

    std::map<std::string, Mix_Chunk*> effects_;
    std::map<std::string, Mix_Chunk*> music_;
    struct MusicMaker;
    std::shared_ptr<MusicMaker> maker_;  // shared with its worker thread
    std::string musicName_;  // asked for; empty when stopped
    bool musicStarted_ = false;
    float musicVolume_ = 1.0f;
    bool effectsMuted_ = false;
    bool musicMuted_ = false;
};

// The audio of a windowed run: SDL2_mixer when a device opens, otherwise silence.
std::unique_ptr<Audio> OpenAudioOrSilence(std::optional<std::filesystem::path> cacheDir = {});

}  // namespace orbrail::sdl

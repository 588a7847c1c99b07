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

// Audio through SDL2_mixer. An effect is synthesised when first played, or ahead of that
// on a worker thread after MakeEffects; a music loop is made on that thread when it is
// first asked for, ahead of the effects (read from the kept copy in the
// cache folder when there is one of this synthesiser's version, else synthesised and kept),
// and starts as soon as it is ready. With a cache folder only the loop playing is held in
// memory: another is read back from its kept copy when asked for again. Closing never waits for the worker. Effects overlap on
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

    // Has the worker make every effect (after any asked-for music), so that none is made
    // on the caller's thread when first played; without it each effect is made when first
    // played.
    void MakeEffects();
    // Starts a music loop that became ready after it was asked for; called every frame by
    // the window (cheap when nothing waits).
    void Poll();
    // The asked-for music loop is playing (false while it is still being made).
    bool MusicStarted() const { return musicStarted_; }
    // The music loops held in memory, for tests.
    std::size_t LoopsHeld() const { return music_.size(); }

  private:
    SdlAudio() = default;
    // The effect's chunk (null: an unknown name), made here if the worker has not yet.
    Mix_Chunk* Effect(const std::string& name);
    // The loop's chunk once made; asks the worker for it the first time.
    Mix_Chunk* Music(const std::string& name);
    void StartMusic();
    // With the loops kept in the cache folder, frees every loop but the one playing (3 to
    // 4 MiB each): a whole game would otherwise hold all four.
    void DropOtherLoops();
    void ApplyMusicVolume();

    std::map<std::string, Mix_Chunk*> effects_;
    std::map<std::string, Mix_Chunk*> music_;
    struct MusicMaker;
    std::shared_ptr<MusicMaker> maker_;  // shared with its worker thread
    std::string musicName_;  // asked for; empty when stopped
    bool musicStarted_ = false;
    bool effectsAsked_ = false;
    bool loopsKept_ = false;  // the loops have kept copies to be read back from
    float musicVolume_ = 1.0f;
    bool effectsMuted_ = false;
    bool musicMuted_ = false;
};

// The audio of a windowed run: SDL2_mixer when a device opens, otherwise silence.
std::unique_ptr<Audio> OpenAudioOrSilence(std::optional<std::filesystem::path> cacheDir = {});

// The audio of a windowed run, its device opened on a thread of its own, so that the first
// frame need not wait for it (tens of milliseconds, more where no device answers). Until
// it is open, what is asked is kept as its last state (the music and its volume, the
// looping effect, the mutes) and effects are not played; once open, the device is given
// that state and every call goes to it; with no device it stays silent. Create it after
// the window (SDL's video is started), on the thread that then calls it.
class OpeningAudio final : public Audio {
  public:
    explicit OpeningAudio(std::optional<std::filesystem::path> cacheDir = {});
    // Waits for the opening to end (never for synthesis).
    ~OpeningAudio() override;
    OpeningAudio(const OpeningAudio&) = delete;
    OpeningAudio& operator=(const OpeningAudio&) = delete;

    void PlayEffect(const std::string& name, float volume = 1.0f) override;
    void PlayMusic(const std::string& name, float volume = 1.0f) override;
    void StopMusic() override;
    void PlayLoopingEffect(const std::string& name, float volume) override;
    void StopLoopingEffect() override;
    void SetMusicVolume(float volume) override;
    bool IsMusicPlaying() const override { return !music_.empty(); }
    void SetEffectsMuted(bool muted) override;
    void SetMusicMuted(bool muted) override;
    bool effectsMuted() const override { return effectsMuted_; }
    bool musicMuted() const override { return musicMuted_; }

    // Takes the device once it is open and starts music that became ready; called every
    // frame by the window.
    void Poll();
    // Whether the opening has ended (with a device or without one).
    bool Opened() const { return taken_; }
    // The device, once open; null before and when there is none.
    SdlAudio* Device() const { return device_.get(); }

  private:
    struct Opening;
    std::shared_ptr<Opening> opening_;
    std::unique_ptr<SdlAudio> device_;
    bool taken_ = false;
    std::string music_, loop_;
    float musicVolume_ = 1.0f, loopVolume_ = 1.0f;
    bool effectsMuted_ = false, musicMuted_ = false;
};

}  // namespace orbrail::sdl

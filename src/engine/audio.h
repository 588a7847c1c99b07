#pragma once

#include <string>
#include <vector>

namespace orbrail {

// Sound effects and music by name, volumes in [0, 1]. Muting silences without forgetting
// what would play. The current engine's audio is Audio::Get().
class Audio {
  public:
    virtual ~Audio() = default;
    static Audio& Get();

    virtual void PlayEffect(const std::string& name, float volume = 1.0f) = 0;
    // Loops `name` (replacing the music that plays).
    virtual void PlayMusic(const std::string& name, float volume = 1.0f) = 0;
    virtual void StopMusic() = 0;
    // One repeating effect on a player of its own, which no mute setting silences; a new one
    // replaces it.
    virtual void PlayLoopingEffect(const std::string& name, float volume) = 0;
    virtual void StopLoopingEffect() = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual bool IsMusicPlaying() const = 0;
    virtual void SetEffectsMuted(bool muted) = 0;
    virtual void SetMusicMuted(bool muted) = 0;
    virtual bool effectsMuted() const = 0;
    virtual bool musicMuted() const = 0;
};

// No device: records what was asked (tests read it).
class SilentAudio final : public Audio {
  public:
    struct Played {
        std::string name;
        float volume;
        bool music;
    };
    std::vector<Played> played;  // effects and music starts, in order (muted ones too)
    std::string music;           // the looping music, empty when stopped
    std::string loopingEffect;   // the repeating effect, empty when stopped
    float musicVolume = 1.0f;

    void PlayEffect(const std::string& name, float volume) override {
        played.push_back({name, volume, false});
    }
    void PlayMusic(const std::string& name, float volume) override {
        played.push_back({name, volume, true});
        music = name;
        musicVolume = volume;
    }
    void StopMusic() override { music.clear(); }
    void PlayLoopingEffect(const std::string& name, float volume) override {
        played.push_back({name, volume, false});
        loopingEffect = name;
    }
    void StopLoopingEffect() override { loopingEffect.clear(); }
    void SetMusicVolume(float volume) override { musicVolume = volume; }
    bool IsMusicPlaying() const override { return !music.empty(); }
    void SetEffectsMuted(bool muted) override { effectsMuted_ = muted; }
    void SetMusicMuted(bool muted) override { musicMuted_ = muted; }
    bool effectsMuted() const override { return effectsMuted_; }
    bool musicMuted() const override { return musicMuted_; }

  private:
    bool effectsMuted_ = false;
    bool musicMuted_ = false;
};

}  // namespace orbrail

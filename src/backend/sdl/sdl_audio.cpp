#include "backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "art/sound_synth.h"
#include "platform/log.h"

namespace orbrail::sdl {

namespace {

constexpr int MUSIC_CHANNEL = 0;  // reserved; effects use the channels after LOOP_CHANNEL
constexpr int LOOP_CHANNEL = 1;   // reserved for the repeating effect
constexpr int CHANNELS = 24;

int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

Mix_Chunk* LoadWav(const std::vector<std::uint8_t>& wav) {
    // The chunk converts the samples to the device's format and owns its copy.
    return Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
}

}  // namespace

std::unique_ptr<SdlAudio> SdlAudio::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::Log(std::string("audio: no audio system, running silently: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(art::Pcm::SAMPLE_RATE, AUDIO_S16SYS, art::Pcm::CHANNELS, 1024) != 0) {
        Debug::Log(std::string("audio: no audio device, running silently: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    Mix_AllocateChannels(CHANNELS);
    Mix_ReserveChannels(LOOP_CHANNEL + 1);
    for (const std::string& name : art::EffectNames()) {
        if (Mix_Chunk* chunk = LoadWav(art::ToWav(art::SynthesizeEffect(name)))) {
            audio->effects_[name] = chunk;
        }
    }
    audio->pendingMusic_ = std::async(std::launch::async, [] {
        std::map<std::string, std::vector<std::uint8_t>> wavs;
        for (const std::string& name : art::MusicNames()) {
            wavs[name] = art::ToWav(art::SynthesizeMusic(name));
        }
        return wavs;
    });
    return audio;
}

SdlAudio::~SdlAudio() {
    if (pendingMusic_.valid()) pendingMusic_.wait();
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : effects_)
        Mix_FreeChunk(chunk);
    for (auto& [name, chunk] : music_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::PlayEffect(const std::string& name, float volume) {
    auto it = effects_.find(name);
    if (it == effects_.end() || effectsMuted_) return;
    const int channel = Mix_PlayChannel(-1, it->second, 0);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

void SdlAudio::PlayLoopingEffect(const std::string& name, float volume) {
    auto it = effects_.find(name);
    Mix_HaltChannel(LOOP_CHANNEL);
    if (it == effects_.end()) return;
    if (Mix_PlayChannel(LOOP_CHANNEL, it->second, -1) >= 0)
        Mix_Volume(LOOP_CHANNEL, MixVolume(volume));
}

void SdlAudio::StopLoopingEffect() {
    Mix_HaltChannel(LOOP_CHANNEL);
}

Mix_Chunk* SdlAudio::Music(const std::string& name, bool wait) {
    if (pendingMusic_.valid()) {
        if (!wait && pendingMusic_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return nullptr;
        }
        for (auto& [n, wav] : pendingMusic_.get()) {
            if (Mix_Chunk* chunk = LoadWav(wav)) music_[n] = chunk;
        }
    }
    auto it = music_.find(name);
    return it == music_.end() ? nullptr : it->second;
}

void SdlAudio::StartMusic() {
    Mix_HaltChannel(MUSIC_CHANNEL);
    musicStarted_ = false;
    if (musicName_.empty()) return;
    Mix_Chunk* chunk = Music(musicName_, false);
    if (chunk == nullptr) return;  // still being made: Poll starts it
    Mix_PlayChannel(MUSIC_CHANNEL, chunk, -1);
    musicStarted_ = true;
    ApplyMusicVolume();
}

void SdlAudio::PlayMusic(const std::string& name, float volume) {
    musicName_ = name;
    musicVolume_ = volume;
    StartMusic();
}

void SdlAudio::StopMusic() {
    musicName_.clear();
    StartMusic();
}

void SdlAudio::SetMusicVolume(float volume) {
    musicVolume_ = volume;
    ApplyMusicVolume();
}

void SdlAudio::ApplyMusicVolume() {
    Mix_Volume(MUSIC_CHANNEL, musicMuted_ ? 0 : MixVolume(musicVolume_));
}

bool SdlAudio::IsMusicPlaying() const {
    return !musicName_.empty();
}

void SdlAudio::SetEffectsMuted(bool muted) {
    effectsMuted_ = muted;
    if (muted) {
        for (int c = LOOP_CHANNEL + 1; c < CHANNELS; ++c)
            Mix_HaltChannel(c);
    }
}

void SdlAudio::SetMusicMuted(bool muted) {
    musicMuted_ = muted;
    ApplyMusicVolume();
}

void SdlAudio::Poll() {
    if (!musicStarted_ && !musicName_.empty()) StartMusic();
}

std::unique_ptr<Audio> OpenAudioOrSilence() {
    if (auto audio = SdlAudio::Open()) return audio;
    return std::make_unique<SilentAudio>();
}

}  // namespace orbrail::sdl

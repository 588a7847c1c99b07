#include "backend/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "art/sound_synth.h"
#include "platform/file_read.h"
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

// A kept loop: a WAV file whose name carries the synthesiser's version. One that is not a
// whole RIFF file (cut short by a crash, say) is not used.
std::filesystem::path KeptLoop(const std::filesystem::path& dir, const std::string& name) {
    return dir / ("music-v" + std::to_string(art::MUSIC_VERSION) + "-" + name + ".wav");
}

std::vector<std::uint8_t> ReadKeptLoop(const std::filesystem::path& file) {
    // A regular file only (a FIFO or a device in its place is passed over without waiting
    // for it), read at its size in one piece: grown as it is read, the copy of a loop (3 to
    // 4 MiB) would pass through blocks of up to twice that.
    RegularFile in(file, 64u << 20);
    if (!in || in.size() < 44) return {};
    std::vector<std::uint8_t> bytes(in.size());
    if (!in.Read(bytes.data(), bytes.size()) || !in.AtEnd()) return {};
    std::uint32_t riff = 0;
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return {};
    std::memcpy(&riff, bytes.data() + 4, 4);
    if (static_cast<std::size_t>(riff) + 8 != bytes.size()) return {};
    return bytes;
}

void KeepLoop(const std::filesystem::path& file, const std::vector<std::uint8_t>& wav) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temp = file.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(wav.data()),
                  static_cast<std::streamsize>(wav.size()));
        if (!out) return;
    }
    std::filesystem::rename(temp, file, ec);
}

}  // namespace

// The music loops asked for and made, shared by the audio and the worker thread that makes
// them. The worker is detached: it outlives the audio when a loop is still being made.
struct SdlAudio::MusicMaker {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> asked;                            // still to make, in order
    std::map<std::string, std::vector<std::uint8_t>> made;   // WAV images not loaded yet
    // The effects, made after any asked-for music, and their WAV images not loaded yet.
    std::deque<std::string> effects;
    std::map<std::string, std::vector<std::uint8_t>> madeEffects;
    std::vector<std::string> known;                           // asked for once
    bool stop = false;
    std::optional<std::filesystem::path> cacheDir;

    static void Work(std::shared_ptr<MusicMaker> self) {
        std::unique_lock lock(self->mutex);
        while (true) {
            self->wake.wait(lock, [&] {
                return self->stop || !self->asked.empty() || !self->effects.empty();
            });
            if (self->stop) return;
            if (self->asked.empty()) {
                const std::string effect = self->effects.front();
                self->effects.pop_front();
                lock.unlock();
                std::vector<std::uint8_t> wav = art::ToWav(art::SynthesizeEffect(effect));
                lock.lock();
                self->madeEffects[effect] = std::move(wav);
                continue;
            }
            const std::string name = self->asked.front();
            self->asked.pop_front();
            const std::optional<std::filesystem::path> dir = self->cacheDir;
            lock.unlock();
            std::vector<std::uint8_t> wav;
            if (dir) wav = ReadKeptLoop(KeptLoop(*dir, name));
            if (wav.empty()) {
                wav = art::ToWav(art::SynthesizeMusic(name));
                if (dir && !wav.empty()) KeepLoop(KeptLoop(*dir, name), wav);
            }
            lock.lock();
            self->made[name] = std::move(wav);
        }
    }
};

std::unique_ptr<SdlAudio> SdlAudio::Open(std::optional<std::filesystem::path> cacheDir) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Debug::Warning(std::string("audio: no audio system, running silently: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(art::Pcm::SAMPLE_RATE, AUDIO_S16SYS, art::Pcm::CHANNELS, 1024) != 0) {
        Debug::Warning(std::string("audio: no audio device, running silently: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    Mix_AllocateChannels(CHANNELS);
    Mix_ReserveChannels(LOOP_CHANNEL + 1);
    audio->loopsKept_ = cacheDir.has_value();
    audio->maker_ = std::make_shared<MusicMaker>();
    audio->maker_->cacheDir = std::move(cacheDir);
    try {
        std::thread(MusicMaker::Work, audio->maker_).detach();
    } catch (const std::system_error& e) {
        Debug::Warning(std::string("audio: no thread for the music, playing none: ") + e.what());
        audio->maker_.reset();
    }
    return audio;
}

SdlAudio::~SdlAudio() {
    if (maker_) {
        const std::lock_guard lock(maker_->mutex);
        maker_->stop = true;
        maker_->wake.notify_all();
    }
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : effects_)
        Mix_FreeChunk(chunk);
    for (auto& [name, chunk] : music_)
        Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::MakeEffects() {
    if (!maker_ || effectsAsked_) return;
    effectsAsked_ = true;
    const std::lock_guard lock(maker_->mutex);
    for (const std::string& name : art::EffectNames()) {
        if (effects_.count(name) == 0) maker_->effects.push_back(name);
    }
    maker_->wake.notify_one();
}

Mix_Chunk* SdlAudio::Effect(const std::string& name) {
    if (auto it = effects_.find(name); it != effects_.end()) return it->second;
    std::map<std::string, std::vector<std::uint8_t>> made;
    bool waiting = false;  // still in the worker's queue: made here instead
    if (maker_) {
        const std::lock_guard lock(maker_->mutex);
        made.swap(maker_->madeEffects);
        auto& queue = maker_->effects;
        if (auto q = std::find(queue.begin(), queue.end(), name); q != queue.end()) {
            queue.erase(q);
            waiting = true;
        }
    }
    for (auto& [n, wav] : made) {
        if (effects_.count(n) == 0) effects_[n] = wav.empty() ? nullptr : LoadWav(wav);
    }
    if (auto it = effects_.find(name); it != effects_.end()) return it->second;
    // Asked for before the worker came to it (or with no worker): made now. An unknown
    // name is remembered as none.
    const std::vector<std::string> names = art::EffectNames();
    const bool known = waiting || std::find(names.begin(), names.end(), name) != names.end();
    Mix_Chunk* chunk = known ? LoadWav(art::ToWav(art::SynthesizeEffect(name))) : nullptr;
    effects_[name] = chunk;
    return chunk;
}

void SdlAudio::PlayEffect(const std::string& name, float volume) {
    if (effectsMuted_) return;
    Mix_Chunk* chunk = Effect(name);
    if (chunk == nullptr) return;
    const int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel >= 0) Mix_Volume(channel, MixVolume(volume));
}

void SdlAudio::PlayLoopingEffect(const std::string& name, float volume) {
    Mix_Chunk* chunk = Effect(name);
    Mix_HaltChannel(LOOP_CHANNEL);
    if (chunk == nullptr) return;
    if (Mix_PlayChannel(LOOP_CHANNEL, chunk, -1) >= 0)
        Mix_Volume(LOOP_CHANNEL, MixVolume(volume));
}

void SdlAudio::StopLoopingEffect() {
    Mix_HaltChannel(LOOP_CHANNEL);
}

Mix_Chunk* SdlAudio::Music(const std::string& name) {
    if (auto it = music_.find(name); it != music_.end()) return it->second;
    if (!maker_) return nullptr;
    std::map<std::string, std::vector<std::uint8_t>> made;
    {
        const std::lock_guard lock(maker_->mutex);
        made.swap(maker_->made);
        auto& known = maker_->known;
        if (made.count(name) == 0 && std::find(known.begin(), known.end(), name) == known.end()) {
            known.push_back(name);
            maker_->asked.push_back(name);
            maker_->wake.notify_one();
        }
    }
    for (auto& [n, wav] : made) {
        if (Mix_Chunk* chunk = wav.empty() ? nullptr : LoadWav(wav)) music_[n] = chunk;
    }
    auto it = music_.find(name);
    return it == music_.end() ? nullptr : it->second;
}

void SdlAudio::StartMusic() {
    Mix_HaltChannel(MUSIC_CHANNEL);
    musicStarted_ = false;
    if (musicName_.empty()) return;
    Mix_Chunk* chunk = Music(musicName_);
    if (chunk == nullptr) return;  // still being made: Poll starts it
    Mix_PlayChannel(MUSIC_CHANNEL, chunk, -1);
    musicStarted_ = true;
    ApplyMusicVolume();
    DropOtherLoops();
}

void SdlAudio::DropOtherLoops() {
    // Only when a loop asked for again is read back from its kept copy (a few milliseconds
    // on the worker); made anew it would take the worker a second or more.
    if (!loopsKept_ || !maker_) return;
    for (auto it = music_.begin(); it != music_.end();) {
        if (it->first == musicName_) {
            ++it;
            continue;
        }
        Mix_FreeChunk(it->second);  // not on the music channel, which plays musicName_
        {
            const std::lock_guard lock(maker_->mutex);
            std::erase(maker_->known, it->first);  // asked for anew when it plays again
        }
        it = music_.erase(it);
    }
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

std::unique_ptr<Audio> OpenAudioOrSilence(std::optional<std::filesystem::path> cacheDir) {
    if (auto audio = SdlAudio::Open(std::move(cacheDir))) return audio;
    return std::make_unique<SilentAudio>();
}

// The opening thread's result, handed over once `done`.
struct OpeningAudio::Opening {
    std::thread thread;
    std::mutex mutex;
    bool done = false;
    std::unique_ptr<SdlAudio> device;
};

OpeningAudio::OpeningAudio(std::optional<std::filesystem::path> cacheDir)
    : opening_(std::make_shared<Opening>()) {
    auto open = [o = opening_, dir = std::move(cacheDir)]() mutable {
        std::unique_ptr<SdlAudio> device = SdlAudio::Open(std::move(dir));
        const std::lock_guard lock(o->mutex);
        o->device = std::move(device);
        o->done = true;
    };
    try {
        opening_->thread = std::thread([open]() mutable {
            open();
            // SDL keeps per-thread data (its error text) for a thread it did not make; this
            // one ends here, so that data goes with it.
            SDL_TLSCleanup();
        });
    } catch (const std::system_error&) {
        open();  // no thread to be had: opened here
    }
}

OpeningAudio::~OpeningAudio() {
    if (opening_->thread.joinable()) opening_->thread.join();
    // The device closes before the opening's leftovers, in the order it was made.
    device_.reset();
}

void OpeningAudio::Poll() {
    if (!taken_) {
        {
            const std::lock_guard lock(opening_->mutex);
            if (!opening_->done) return;
            device_ = std::move(opening_->device);
        }
        if (opening_->thread.joinable()) opening_->thread.join();
        taken_ = true;
        if (device_) {
            device_->MakeEffects();
            device_->SetEffectsMuted(effectsMuted_);
            device_->SetMusicMuted(musicMuted_);
            if (!music_.empty()) device_->PlayMusic(music_, musicVolume_);
            if (!loop_.empty()) device_->PlayLoopingEffect(loop_, loopVolume_);
        }
    }
    if (device_) device_->Poll();
}

void OpeningAudio::PlayEffect(const std::string& name, float volume) {
    if (device_) device_->PlayEffect(name, volume);
}

void OpeningAudio::PlayMusic(const std::string& name, float volume) {
    music_ = name;
    musicVolume_ = volume;
    if (device_) device_->PlayMusic(name, volume);
}

void OpeningAudio::StopMusic() {
    music_.clear();
    if (device_) device_->StopMusic();
}

void OpeningAudio::PlayLoopingEffect(const std::string& name, float volume) {
    loop_ = name;
    loopVolume_ = volume;
    if (device_) device_->PlayLoopingEffect(name, volume);
}

void OpeningAudio::StopLoopingEffect() {
    loop_.clear();
    if (device_) device_->StopLoopingEffect();
}

void OpeningAudio::SetMusicVolume(float volume) {
    musicVolume_ = volume;
    if (device_) device_->SetMusicVolume(volume);
}

void OpeningAudio::SetEffectsMuted(bool muted) {
    effectsMuted_ = muted;
    if (device_) device_->SetEffectsMuted(muted);
}

void OpeningAudio::SetMusicMuted(bool muted) {
    musicMuted_ = muted;
    if (device_) device_->SetMusicMuted(muted);
}

}  // namespace orbrail::sdl

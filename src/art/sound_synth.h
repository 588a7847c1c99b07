#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbrail::art {

// 16-bit signed PCM, interleaved stereo at 44100 Hz.
struct Pcm {
    static constexpr int SAMPLE_RATE = 44100;
    static constexpr int CHANNELS = 2;
    std::vector<std::int16_t> samples;

    std::size_t Frames() const { return samples.size() / CHANNELS; }
    double Seconds() const { return static_cast<double>(Frames()) / SAMPLE_RATE; }
    bool Empty() const { return samples.empty(); }
};

// The sound effects by name: the ten effects of the game ("Shoot", "Hit", "Explosion",
// "Match", "FireBall", "MoveBack", "Pause", "Win", "Fail", "ChangeColor") and the button
// click ("Button"). Each starts and ends in silence and peaks below full scale.
std::vector<std::string> EffectNames();
// Empty for an unknown name. Deterministic: the same name gives the same samples.
Pcm SynthesizeEffect(std::string_view name);

// The music loops: "Home", "Main1", "Main2", "Main3". A loop is a whole number of bars and
// is rendered circularly (notes that ring past the end sound again at its start), so it
// repeats without a seam.
std::vector<std::string> MusicNames();
Pcm SynthesizeMusic(std::string_view name);
// Changes whenever SynthesizeMusic would give other samples: kept copies of older ones are
// then made anew.
inline constexpr int MUSIC_VERSION = 1;
// A digest of the first second of each loop as this version makes it (the art version
// test): when the synthesis changes, that test fails until MUSIC_VERSION is raised and the
// new digest recorded here.
inline constexpr std::uint64_t MUSIC_DIGEST = 0x4bae67c15702fbcbull;

// A RIFF/WAVE file image of the samples (for loading through SDL2_mixer).
std::vector<std::uint8_t> ToWav(const Pcm& pcm);

}  // namespace orbrail::art

/*
 * Checks the synthesised effects and music as raw samples, so no sound device is opened. Peak and
 * Similarity reduce a Pcm to one number each, and the tests hold those numbers, the duration and
 * the edge samples against limits. Effects are judged one by one and then in pairs, music by its
 * loop point, and one effect is turned into a WAV image and read back by SDL. The tests share no
 * state.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "art/sound_synth.h"

namespace orbrail::art {
namespace {

// Widening to int lets a sample of -32768 count as 32768, which a 16-bit value cannot hold. An
// empty buffer gives 0.
int Peak(const Pcm& pcm) {
    int peak = 0;
    for (std::int16_t s : pcm.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

// Correlation of the left channels over their common length, normalised to [-1, 1].
double Similarity(const Pcm& a, const Pcm& b) {
    const std::size_t n = std::min(a.Frames(), b.Frames());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Samples are interleaved in pairs, so frame i has its left sample at i * 2 and its right
        // one just after.
        const double x = a.samples[i * 2], y = b.samples[i * 2];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // The small term keeps the division defined when either sound is silent: the result is then 0,
    // not NaN.
    return ab / std::sqrt(aa * bb + 1e-9);
}

TEST(SoundSynth, EveryEffectIsShortUnclippedAndStartsAndEndsSilent) {
    const auto names = EffectNames();
    // Without this count, an empty name list would let the loop below pass with nothing checked.
    ASSERT_EQ(names.size(), 11u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const Pcm pcm = SynthesizeEffect(name);
        ASSERT_FALSE(pcm.Empty());
        EXPECT_GT(pcm.Seconds(), 0.04);
        EXPECT_LT(pcm.Seconds(), 2.0);
        EXPECT_LT(Peak(pcm), 32000);
        EXPECT_GT(Peak(pcm), 20000);  // normalised, not a whisper
        // These four indices are both channels of the first and last frames. The earlier non-empty
        // assertion keeps size() - 2 from wrapping round.
        for (std::size_t i :
             {std::size_t{0}, std::size_t{1}, pcm.samples.size() - 2, pcm.samples.size() - 1}) {
            EXPECT_LT(std::abs(pcm.samples[i]), 200) << "click at sample " << i;
        }
        // A second synthesis has to match sample for sample, so an effect may not depend on state
        // left by the first.
        EXPECT_EQ(pcm.samples, SynthesizeEffect(name).samples);
    }
    EXPECT_TRUE(SynthesizeEffect("Boing").Empty());
}

TEST(SoundSynth, EffectsSoundDifferentFromEachOther) {
    const auto names = EffectNames();
    std::vector<Pcm> sounds;
    for (const auto& n : names)
        sounds.push_back(SynthesizeEffect(n));
    for (std::size_t a = 0; a < sounds.size(); ++a) {
        for (std::size_t b = a + 1; b < sounds.size(); ++b) {
            // The absolute value makes an inverted copy, with a correlation near -1, count as
            // alike too.
            EXPECT_LT(std::abs(Similarity(sounds[a], sounds[b])), 0.5)
                << names[a] << " and " << names[b];
        }
    }
}

TEST(SoundSynth, MusicLoopsRepeatWithoutASeam) {
    for (const std::string& name : MusicNames()) {
        SCOPED_TRACE(name);
        const Pcm pcm = SynthesizeMusic(name);
        ASSERT_FALSE(pcm.Empty());
        EXPECT_GT(pcm.Seconds(), 8.0);
        EXPECT_LT(pcm.Seconds(), 40.0);
        EXPECT_LT(Peak(pcm), 32000);
        // The jump from the last frame back to the first is no larger than the steps the
        // music itself makes from one frame to the next.
        std::vector<int> steps;
        const std::size_t frames = pcm.Frames();
        for (std::size_t i = 1; i < frames; ++i) {
            steps.push_back(std::abs(pcm.samples[i * 2] - pcm.samples[(i - 1) * 2]));
        }
        std::sort(steps.begin(), steps.end());
        // The 99.9th percentile, not the maximum, so one stray click in the music cannot excuse an
        // equal jump at the seam. With 10000 steps this picks index 9990, leaving nine entries
        // above it.
        const int typicalLargeStep = steps[steps.size() * 999 / 1000];
        for (int channel = 0; channel < 2; ++channel) {
            const int seam =
                std::abs(pcm.samples[static_cast<std::size_t>(channel)] -
                         pcm.samples[(frames - 1) * 2 + static_cast<std::size_t>(channel)]);
            EXPECT_LE(seam, typicalLargeStep);
        }
    }
    EXPECT_NE(SynthesizeMusic("Main1").samples, SynthesizeMusic("Main2").samples);
    EXPECT_TRUE(SynthesizeMusic("None").Empty());
}

TEST(SoundSynth, WavImageReadsBackThroughSdl) {
    const Pcm pcm = SynthesizeEffect("Hit");
    std::vector<std::uint8_t> wav = ToWav(pcm);
    SDL_AudioSpec spec{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The argument 1 has SDL close the stream itself, even on failure. The stream only points into
    // wav, which must therefore outlive the call.
    ASSERT_NE(SDL_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1, &spec,
                             &buffer, &length),
              nullptr)
        << SDL_GetError();
    EXPECT_EQ(spec.freq, Pcm::SAMPLE_RATE);
    EXPECT_EQ(spec.channels, Pcm::CHANNELS);
    EXPECT_EQ(spec.format, AUDIO_S16LSB);
    // SDL reports the length in bytes, two for each 16-bit sample.
    EXPECT_EQ(length, pcm.samples.size() * 2);
    SDL_FreeWAV(buffer);
}

}  // namespace
}  // namespace orbrail::art

/*
 * Computes the sound effects and music loops from oscillators and seeded noise, with no recorded
 * samples. Each recipe mixes its voices into a float Signal, where Tone and NoiseBurst add to what
 * is already there, so voices may overlap and exceed full scale. Finish then scales the whole mix
 * to one peak level and converts it to 16 bits. Effects are faded at both edges first; music is
 * written into a circular signal and left unfaded. ToWav wraps the finished samples in a file
 * header.
 */
#include "art/sound_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>

namespace orbrail::art {

namespace {

constexpr float RATE = static_cast<float>(Pcm::SAMPLE_RATE);
constexpr float TAU = 2.0f * std::numbers::pi_v<float>;
// Peak level of every sound after normalising: a little headroom below full scale.
constexpr float PEAK = 0.85f;

// Stereo float signal. A circular buffer wraps writes past its end to its start (loops).
struct Signal {
    // The channels have equal length. left must stay declared before right, because the
    // constructor sizes right from it.
    std::vector<float> left, right;
    bool circular = false;

    explicit Signal(float seconds, bool loop = false)
        : left(static_cast<std::size_t>(seconds * RATE), 0.0f),
          right(left.size(), 0.0f),
          circular(loop) {}

    std::size_t Size() const { return left.size(); }

    // Mixes one sample in. Past the end, a one-shot signal drops it and a circular one wraps it;
    // the modulus needs a circular signal to hold at least one sample.
    void Add(std::size_t i, float v, float pan) {
        if (i >= Size()) {
            if (!circular) return;
            i %= Size();
        }
        // Constant-power pan, pan in [-1, 1].
        const float a = (pan + 1.0f) * 0.25f * std::numbers::pi_v<float>;
        // The angle runs from 0 (all left) at pan -1 to a quarter turn (all right) at pan 1. At
        // pan 0 each side gets about 0.707 of v, so the squares still add up to 1.
        left[i] += v * std::cos(a);
        right[i] += v * std::sin(a);
    }
};

// Deterministic white noise in [-1, 1].
class Noise {
  public:
    // A zero state would stay zero under the shifts and xors of Next, so seed 0 is replaced by 1.
    explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ & 0xffffffu) / static_cast<float>(0x7fffff) - 1.0f;
    }

  private:
    std::uint32_t state_;
};

// One-pole filter that carries its last output from sample to sample, so each voice needs an
// instance of its own.
class LowPass {
  public:
    float Step(float x, float cutoffHz) {
        // k is the share of the gap to the input closed in one sample: about 0.39 at 3500 Hz. It
        // stays between 0 and 1 for cutoffs that are not negative, so the output cannot overshoot.
        const float k = 1.0f - std::exp(-TAU * cutoffHz / RATE);
        y_ += (x - y_) * k;
        return y_;
    }

  private:
    float y_ = 0.0f;
};

// Equal temperament: 69 is 440 Hz and 12 steps double the frequency, so 57 gives 220 Hz and 72
// about 523 Hz.
float Note(float midi) {
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

enum class Wave { Sine, Triangle, SoftSquare, Saw, Bell, Pluck };

// phase counts cycles, not radians, and must be passed in unwrapped: Bell's 3.01 partial does not
// repeat after a whole cycle, so wrapping phase to 0..1 would make it jump.
float Oscillator(Wave wave, float phase) {
    const float s = std::sin(TAU * phase);
    const float f = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return s;
        case Wave::Triangle:
            // Starts a cycle at its peak of 1 and reaches -1 halfway, so it relies on the
            // envelope's attack to come in from zero.
            return 4.0f * std::abs(f - 0.5f) - 1.0f;
        case Wave::SoftSquare:
            return std::tanh(3.0f * s) * 0.8f;
        case Wave::Saw:
            return (2.0f * f - 1.0f) * 0.6f + s * 0.4f;
        case Wave::Bell:
            return s * 0.7f + std::sin(TAU * phase * 2.0f) * 0.2f +
                   std::sin(TAU * phase * 3.01f) * 0.1f;
        case Wave::Pluck:
            return s * 0.75f + std::sin(TAU * phase * 2.0f) * 0.25f;
    }
    return s;
}

// A note: attack (linear), then exponential decay with time constant `decay`, and a short
// release at the end so nothing clicks.
struct Envelope {
    // Times are in seconds. The recipes fill these fields by position, as attack, decay, release,
    // sustain, so reordering them would change the sounds without a compile error.
    float attack = 0.005f;
    float decay = 0.3f;
    float release = 0.02f;
    float sustain = 0.0f;  // level the decay settles at
};

// With attack 0.001, decay 0.035, release 0.02 and a duration of 0.15, the level is 1 at 0.001 s,
// about 0.37 at 0.036 s, and halved by the release at 0.14 s. decay must not be zero.
float EnvelopeAt(const Envelope& e, float t, float duration) {
    if (t < 0.0f || t > duration) return 0.0f;
    // t is not negative here, so an attack of zero skips the ramp and its division.
    float level = t < e.attack
                      ? t / e.attack
                      : e.sustain + (1.0f - e.sustain) * std::exp(-(t - e.attack) / e.decay);
    const float untilEnd = duration - t;
    // The release multiplies the decaying level instead of replacing it, so there is no jump where
    // it sets in and the level reaches 0 at the end.
    if (untilEnd < e.release) level *= untilEnd / e.release;
    return level;
}

// Renders one tone whose frequency may glide: `pitch(t)` in Hz for t seconds into the note.
void Tone(Signal& s, float start, float duration, const std::function<float(float)>& pitch,
          Wave wave, const Envelope& env, float gain, float pan = 0.0f, float vibrato = 0.0f) {
    const auto first = static_cast<std::size_t>(std::max(0.0f, start) * RATE);
    const auto count = static_cast<std::size_t>(duration * RATE);
    float phase = 0.0f;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / RATE;
        // vibrato is a fraction of the pitch: 0.03 swings it 3% either way, 5.5 times a second.
        const float wobble = vibrato > 0.0f ? 1.0f + vibrato * std::sin(TAU * 5.5f * t) : 1.0f;
        // Summing the phase step by step keeps the wave continuous while the pitch glides;
        // multiplying the current pitch by t would bend the glide and put in wrong frequencies.
        phase += pitch(t) * wobble / RATE;
        s.Add(first + i, Oscillator(wave, phase) * EnvelopeAt(env, t, duration) * gain, pan);
    }
}

void Tone(Signal& s, float start, float duration, float hz, Wave wave, const Envelope& env,
          float gain, float pan = 0.0f) {
    Tone(
        s, start, duration, [hz](float) { return hz; }, wave, env, gain, pan);
}

// Filtered noise with a cutoff that may move: `cutoff(t)` in Hz.
void NoiseBurst(Signal& s, float start, float duration, const std::function<float(float)>& cutoff,
                const Envelope& env, float gain, std::uint32_t seed, bool highPass = false,
                float pan = 0.0f) {
    // The generator and the filter start afresh for each burst, so equal arguments and seed give
    // an identical burst.
    Noise noise(seed);
    LowPass lp;
    const auto first = static_cast<std::size_t>(std::max(0.0f, start) * RATE);
    const auto count = static_cast<std::size_t>(duration * RATE);
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / RATE;
        const float x = noise.Next();
        const float low = lp.Step(x, cutoff(t));
        // What the low-pass removes is the high-pass output, so the filter is stepped in both
        // modes.
        const float v = highPass ? x - low : low;
        s.Add(first + i, v * EnvelopeAt(env, t, duration) * gain, pan);
    }
}

// Normalising makes the gains in a recipe purely relative: doubling all of them leaves the result
// the same, while raising one voice turns the others down.
Pcm Finish(const Signal& s) {
    // The small floor keeps the division below defined for a silent or empty signal.
    float peak = 1e-6f;
    for (std::size_t i = 0; i < s.Size(); ++i) {
        peak = std::max({peak, std::abs(s.left[i]), std::abs(s.right[i])});
    }
    // One factor serves both channels, which keeps the stereo balance. The loudest sample becomes
    // 0.85 * 32767, about 27852, so the 16-bit casts cannot overflow.
    const float k = PEAK / peak;
    Pcm pcm;
    pcm.samples.resize(s.Size() * 2);
    for (std::size_t i = 0; i < s.Size(); ++i) {
        pcm.samples[i * 2] = static_cast<std::int16_t>(std::lround(s.left[i] * k * 32767.0f));
        pcm.samples[i * 2 + 1] = static_cast<std::int16_t>(std::lround(s.right[i] * k * 32767.0f));
    }
    return pcm;
}

// A short fade at both ends guarantees silence at the edges of every effect.
void FadeEdges(Signal& s, float seconds = 0.004f) {
    // Capped at half the signal so the two fades do not overlap. The default 0.004 s is 176
    // samples; with n at 0 the loop, and its division by n, is skipped.
    const auto n = std::min(s.Size() / 2, static_cast<std::size_t>(seconds * RATE));
    for (std::size_t i = 0; i < n; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(n);
        s.left[i] *= k;
        s.right[i] *= k;
        s.left[s.Size() - 1 - i] *= k;
        s.right[s.Size() - 1 - i] *= k;
    }
}

// The pitch falls from 1100 Hz towards 220 Hz and is near 365 Hz when the tone stops. As in the
// other effects, the signal is a little longer than its longest voice; a shorter one would cut off
// the release.
Signal Shoot() {
    Signal s(0.22f);
    Tone(
        s, 0.0f, 0.2f, [](float t) { return 880.0f * std::exp(-t * 9.0f) + 220.0f; },
        Wave::Triangle, {0.002f, 0.07f, 0.03f}, 0.8f);
    NoiseBurst(
        s, 0.0f, 0.06f, [](float) { return 3500.0f; }, {0.001f, 0.015f, 0.01f}, 0.35f, 7u);
    return s;
}

// Two steady sines at unrelated pitches ring under a 30 ms noise click that supplies the impact.
Signal Hit() {
    Signal s(0.16f);
    Tone(s, 0.0f, 0.15f, 1320.0f, Wave::Sine, {0.001f, 0.035f, 0.02f}, 0.6f);
    Tone(s, 0.0f, 0.15f, 520.0f, Wave::Sine, {0.001f, 0.05f, 0.02f}, 0.5f);
    NoiseBurst(
        s, 0.0f, 0.03f, [](float) { return 6000.0f; }, {0.0005f, 0.006f, 0.005f}, 0.5f, 11u);
    return s;
}

// Noise and rumble both darken as they fade: the cutoff drops from 2520 Hz towards 120 Hz and the
// sine from 133 Hz towards 38 Hz.
Signal Explosion() {
    Signal s(1.0f);
    NoiseBurst(
        s, 0.0f, 0.98f, [](float t) { return 2400.0f * std::exp(-t * 4.0f) + 120.0f; },
        {0.003f, 0.28f, 0.1f}, 1.0f, 23u);
    Tone(
        s, 0.0f, 0.7f, [](float t) { return 95.0f * std::exp(-t * 2.5f) + 38.0f; }, Wave::Sine,
        {0.003f, 0.22f, 0.1f}, 0.9f);
    return s;
}

Signal Match() {
    Signal s(0.7f);
    const float notes[3] = {84, 88, 91};  // C6 E6 G6
    for (int i = 0; i < 3; ++i) {
        // Each note starts 0.06 s after the last and is shortened by its own start, so all three
        // end together at 0.6 s.
        const float start = static_cast<float>(i) * 0.06f;
        Tone(s, start, 0.6f - start, Note(notes[i]), Wave::Bell, {0.002f, 0.18f, 0.05f}, 0.45f,
             (static_cast<float>(i) - 1.0f) * 0.3f);
    }
    NoiseBurst(
        s, 0.0f, 0.05f, [](float) { return 8000.0f; }, {0.001f, 0.01f, 0.01f}, 0.15f, 3u, true);
    return s;
}

Signal FireBall() {
    Signal s(0.75f);
    // The cutoff swells from 400 Hz to 3600 Hz at 0.36 s and back. Its 0.72 must match the burst's
    // duration: in a longer burst the sine would turn negative and pull the cutoff below zero.
    NoiseBurst(
        s, 0.0f, 0.72f,
        [](float t) { return 400.0f + 3200.0f * std::sin(std::numbers::pi_v<float> * t / 0.72f); },
        {0.15f, 0.4f, 0.2f, 0.4f}, 0.9f, 41u);
    Tone(
        s, 0.0f, 0.72f, [](float t) { return 70.0f + 30.0f * t; }, Wave::Sine,
        {0.1f, 0.4f, 0.2f, 0.3f}, 0.4f);
    return s;
}

// Both tones fall at the same rate, and 990 and 165 are 1.5 times 660 and 110, so the second stays
// a fifth above the first throughout. The equal vibrato keeps that ratio too.
Signal MoveBack() {
    Signal s(0.65f);
    Tone(
        s, 0.0f, 0.62f, [](float t) { return 660.0f * std::exp(-t * 2.2f) + 110.0f; },
        Wave::Triangle, {0.02f, 0.35f, 0.08f, 0.3f}, 0.7f, 0.0f, 0.03f);
    Tone(
        s, 0.0f, 0.62f, [](float t) { return 990.0f * std::exp(-t * 2.2f) + 165.0f; }, Wave::Sine,
        {0.02f, 0.3f, 0.08f}, 0.25f, 0.2f, 0.03f);
    return s;
}

Signal PauseSound() {
    Signal s(0.75f);
    Tone(s, 0.0f, 0.4f, Note(79), Wave::Bell, {0.003f, 0.15f, 0.05f}, 0.5f, -0.2f);    // G5
    Tone(s, 0.16f, 0.58f, Note(72), Wave::Bell, {0.003f, 0.22f, 0.08f}, 0.55f, 0.2f);  // C5
    return s;
}

Signal Win() {
    Signal s(1.6f);
    const float notes[5] = {72, 76, 79, 84, 88};  // C E G C' E'
    for (int i = 0; i < 5; ++i) {
        const float start = static_cast<float>(i) * 0.11f;
        // The last note starts at 4 * 0.11 = 0.44 s and rings 1.1 s, the same span as the chord
        // below; change the spacing and the chord's start together.
        const float length = i == 4 ? 1.1f : 0.35f;
        Tone(s, start, length, Note(notes[i]), Wave::Pluck, {0.004f, i == 4 ? 0.45f : 0.15f, 0.1f},
             0.5f, (static_cast<float>(i) - 2.0f) * 0.2f);
    }
    // A held major chord under the last note.
    for (float n : {60.0f, 64.0f, 67.0f}) {
        Tone(s, 0.44f, 1.1f, Note(n), Wave::Triangle, {0.05f, 0.6f, 0.2f, 0.3f}, 0.22f);
    }
    return s;
}

Signal Fail() {
    Signal s(1.7f);
    const float notes[4] = {67, 66, 65, 64};  // G F# F E, the last held
    for (int i = 0; i < 4; ++i) {
        const float start = static_cast<float>(i) * 0.3f;
        const float length = i == 3 ? 0.75f : 0.3f;
        // Halving the frequency puts the line an octave below the written notes. The pitch is
        // constant, yet it goes in as a function because the fixed-pitch overload takes no
        // vibrato, which the last note needs.
        Tone(
            s, start, length, [hz = Note(notes[i]) * 0.5f](float) { return hz; }, Wave::Saw,
            {0.02f, i == 3 ? 0.5f : 0.25f, 0.06f, 0.5f}, 0.5f, 0.0f, i == 3 ? 0.012f : 0.0f);
    }
    return s;
}

Signal ChangeColor() {
    Signal s(0.6f);
    const float notes[6] = {79, 83, 86, 91, 95, 98};
    for (int i = 0; i < 6; ++i) {
        const float start = static_cast<float>(i) * 0.045f;
        Tone(s, start, 0.3f, Note(notes[i]), Wave::Sine, {0.002f, 0.08f, 0.04f}, 0.4f,
             (i % 2 == 0) ? -0.4f : 0.4f);
    }
    NoiseBurst(
        s, 0.0f, 0.5f, [](float) { return 9000.0f; }, {0.05f, 0.15f, 0.1f}, 0.08f, 5u, true);
    return s;
}

Signal Button() {
    Signal s(0.07f);
    // The glide is a straight line, from 1500 Hz to 1240 Hz over this short click; it would reach
    // zero at 0.375 s, so it does not suit a much longer tone.
    Tone(
        s, 0.0f, 0.065f, [](float t) { return 1500.0f - 4000.0f * t; }, Wave::Sine,
        {0.001f, 0.018f, 0.01f}, 0.7f);
    NoiseBurst(
        s, 0.0f, 0.01f, [](float) { return 5000.0f; }, {0.0005f, 0.003f, 0.003f}, 0.2f, 13u);
    return s;
}

// ---- Music ----

struct Song {
    float bpm;
    int root;                                  // midi note of the key
    // The pad plays the first three entries and the bass builds on the first; the fourth is heard
    // only in the lead.
    std::array<std::array<int, 4>, 4> chords;  // semitones above root, one chord per bar pair
    Wave lead;
    Wave pad;
    bool drums;
    // Drives the lead's choices and also offsets the noise seeds of the drums or shaker.
    std::uint32_t seed;
};

// The drop from 155 Hz to about 45 Hz is mostly over within 0.1 s, which gives the thump its
// attack.
void Kick(Signal& s, float at) {
    Tone(
        s, at, 0.3f, [](float t) { return 45.0f + 110.0f * std::exp(-t * 30.0f); }, Wave::Sine,
        {0.001f, 0.12f, 0.05f}, 0.55f);
}

void Hat(Signal& s, float at, std::uint32_t seed, float gain) {
    NoiseBurst(
        s, at, 0.05f, [](float) { return 7000.0f; }, {0.001f, 0.012f, 0.01f}, gain, seed, true,
        0.3f);
}

void Snare(Signal& s, float at, std::uint32_t seed) {
    NoiseBurst(
        s, at, 0.18f, [](float) { return 4500.0f; }, {0.001f, 0.06f, 0.03f}, 0.3f, seed, false,
        -0.1f);
    Tone(s, at, 0.12f, 190.0f, Wave::Sine, {0.001f, 0.04f, 0.02f}, 0.2f);
}

Signal RenderSong(const Song& song) {
    constexpr int BARS = 8;
    const float beat = 60.0f / song.bpm;
    const float bar = beat * 4.0f;
    // The length follows from the tempo: at 88 bpm a bar lasts about 2.73 s and the loop about
    // 21.8 s. Being circular, it carries the tails of the last bar into the first.
    Signal s(bar * BARS, true);
    // The lead draws from this one sequence, so an added or removed pick changes the melody from
    // there on.
    Noise choice(song.seed);
    const auto pick = [&](int n) {
        // Maps the noise to 0..n-1. The 0.999 keeps the top of the range below n: for n = 5 it
        // gives 4.995, cut to 4, so chord indices stay in bounds.
        return static_cast<int>((choice.Next() * 0.5f + 0.5f) * static_cast<float>(n) * 0.999f);
    };
    for (int b = 0; b < BARS; ++b) {
        // Bars 0 and 1 take the first chord, bars 6 and 7 the fourth.
        const auto& chord = song.chords[static_cast<std::size_t>((b / 2) % 4)];
        const float t0 = static_cast<float>(b) * bar;
        // Pad: the chord held over the bar, a little past it so bars blend.
        for (int k = 0; k < 3; ++k) {
            Tone(s, t0, bar + 0.15f,
                 Note(static_cast<float>(song.root + chord[static_cast<std::size_t>(k)])), song.pad,
                 {0.25f, 1.2f, 0.3f, 0.55f}, 0.09f, (static_cast<float>(k) - 1.0f) * 0.5f);
        }
        // Bass: root on beats 1 and 3, fifth on the "and" of 4.
        const float bassNote = static_cast<float>(song.root - 24 + chord[0]);
        Tone(s, t0, beat * 1.8f, Note(bassNote), Wave::Triangle, {0.005f, 0.4f, 0.05f, 0.4f},
             0.32f);
        Tone(s, t0 + beat * 2.0f, beat * 1.4f, Note(bassNote), Wave::Triangle,
             {0.005f, 0.35f, 0.05f, 0.4f}, 0.3f);
        Tone(s, t0 + beat * 3.5f, beat * 0.5f, Note(bassNote + 7.0f), Wave::Triangle,
             {0.005f, 0.15f, 0.04f, 0.3f}, 0.22f);
        // Lead: eighth notes from the chord and its octave, with rests, seeded.
        for (int e = 0; e < 8; ++e) {
            // About one eighth in five is a rest. It uses up a single draw, where a sounded note
            // uses three.
            if (pick(5) == 0) continue;
            const int tone = chord[static_cast<std::size_t>(pick(4))] + (pick(3) == 0 ? 12 : 0);
            const float at = t0 + static_cast<float>(e) * beat * 0.5f;
            Tone(s, at, beat * 0.9f, Note(static_cast<float>(song.root + 12 + tone)), song.lead,
                 {0.004f, 0.18f, 0.05f}, 0.16f, (e % 2 == 0) ? -0.35f : 0.35f);
        }
        if (song.drums) {
            for (int q = 0; q < 4; ++q) {
                const float at = t0 + static_cast<float>(q) * beat;
                if (q % 2 == 0)
                    Kick(s, at);
                else
                    Snare(s, at, song.seed + static_cast<std::uint32_t>(b * 4 + q));
                Hat(s, at + beat * 0.5f, song.seed + 97u + static_cast<std::uint32_t>(b * 4 + q),
                    0.12f);
            }
        } else {
            // A soft shaker keeps the calm loop moving.
            for (int e = 0; e < 8; ++e) {
                // These seeds depend on e alone, so the shaker pattern repeats exactly in each
                // bar, slightly louder on the beat than off it.
                Hat(s, t0 + static_cast<float>(e) * beat * 0.5f,
                    song.seed + static_cast<std::uint32_t>(e), e % 2 == 0 ? 0.05f : 0.03f);
            }
        }
    }
    return s;
}

}  // namespace

// Has to be kept in step with the name chain in SynthesizeEffect; a name added here alone yields
// an empty sound.
std::vector<std::string> EffectNames() {
    return {"Shoot", "Hit", "Explosion", "Match",       "FireBall", "MoveBack",
            "Pause", "Win", "Fail",      "ChangeColor", "Button"};
}

Pcm SynthesizeEffect(std::string_view name) {
    // Signal has no default constructor, so an empty one stands in until a recipe replaces it.
    Signal s(0.0f);
    if (name == "Shoot")
        s = Shoot();
    else if (name == "Hit")
        s = Hit();
    else if (name == "Explosion")
        s = Explosion();
    else if (name == "Match")
        s = Match();
    else if (name == "FireBall")
        s = FireBall();
    else if (name == "MoveBack")
        s = MoveBack();
    else if (name == "Pause")
        s = PauseSound();
    else if (name == "Win")
        s = Win();
    else if (name == "Fail")
        s = Fail();
    else if (name == "ChangeColor")
        s = ChangeColor();
    else if (name == "Button")
        s = Button();
    else
        return {};
    // Fading comes before Finish so that the peak is measured on the samples that are kept.
    FadeEdges(s);
    return Finish(s);
}

std::vector<std::string> MusicNames() {
    return {"Home", "Main1", "Main2", "Main3"};
}

Pcm SynthesizeMusic(std::string_view name) {
    // Chords as semitones above the key's root.
    Song song{};
    if (name == "Home") {
        // On root 60 the chords are C, A minor, F and G. Without drums this song gets the soft
        // shaker.
        song = {88.0f,
                60,
                {{{0, 4, 7, 12}, {9, 12, 16, 21}, {5, 9, 12, 17}, {7, 11, 14, 19}}},
                Wave::Bell,
                Wave::Triangle,
                false,
                101u};
    } else if (name == "Main1") {
        song = {118.0f,
                67,
                {{{0, 4, 7, 12}, {7, 11, 14, 19}, {9, 12, 16, 21}, {5, 9, 12, 17}}},
                Wave::Pluck,
                Wave::Triangle,
                true,
                202u};
    } else if (name == "Main2") {
        song = {108.0f,
                57,
                {{{0, 3, 7, 12}, {8, 12, 15, 20}, {3, 7, 10, 15}, {10, 14, 17, 22}}},
                Wave::Bell,
                Wave::Sine,
                true,
                303u};
    } else if (name == "Main3") {
        // The last chord begins below the key's root, at -2, so its bass is note 62 - 24 - 2 = 36.
        song = {126.0f,
                62,
                {{{0, 3, 7, 10}, {5, 9, 12, 15}, {0, 3, 7, 10}, {-2, 2, 5, 10}}},
                Wave::SoftSquare,
                Wave::Triangle,
                true,
                404u};
    } else {
        return {};
    }
    // No FadeEdges here: a fade would be heard as a dip each time the loop comes round.
    return Finish(RenderSong(song));
}

// Bytes are pushed low first by shifting, so the little-endian layout does not depend on the host.
std::vector<std::uint8_t> ToWav(const Pcm& pcm) {
    std::vector<std::uint8_t> out;
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the format chunk and 8 for the data
    // chunk's tag and size.
    out.reserve(44 + pcm.samples.size() * 2);
    const auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const auto put16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto dataBytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    tag("RIFF");
    // This size counts what follows the field itself, hence 44 - 8 = 36 plus the samples.
    put32(36 + dataBytes);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(Pcm::CHANNELS);
    put32(Pcm::SAMPLE_RATE);
    // Bytes per second: 44100 * 2 channels * 2 bytes = 176400. The next field is the 4 bytes of
    // one stereo frame.
    put32(Pcm::SAMPLE_RATE * Pcm::CHANNELS * 2);
    put16(Pcm::CHANNELS * 2);
    put16(16);
    tag("data");
    put32(dataBytes);
    // The unsigned cast keeps the two's complement bits, so -1 is written as FF FF.
    for (std::int16_t v : pcm.samples)
        put16(static_cast<std::uint16_t>(v));
    return out;
}

}  // namespace orbrail::art

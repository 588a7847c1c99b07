// The kept copies of the backgrounds and the music loops are named by PICTURE_VERSION and
// MUSIC_VERSION, which are raised by hand: a drawing or a synthesis changed without them
// leaves players on stale files. These tests take a digest of what the versioned code makes
// now (each background small, the first second of each loop) and compare it with the one
// recorded beside the version.
#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "art/picture_art.h"
#include "art/sound_synth.h"

namespace orbrail::art {
namespace {

// FNV-1a, 64 bits, over the bytes given in turn.
struct Fnv1a {
    std::uint64_t value = 0xcbf29ce484222325ull;
    void Add(const std::uint8_t* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            value ^= bytes[i];
            value *= 0x100000001b3ull;
        }
    }
};

std::string Hex(std::uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

std::string RaiseMessage(const char* version, int now, const char* digest, std::uint64_t got) {
    return std::string("what the versioned code makes has changed: raise ") + version + " (now " +
           std::to_string(now) +
           ") so that players' kept copies are made anew, and "
           "record the new digest as " +
           digest + " = " + Hex(got) + "ull beside it";
}

TEST(ArtVersion, TheBackgroundsDigestIsTheOneRecordedWithPictureVersion) {
    Fnv1a digest;
    for (int theme = 1; theme <= 8; ++theme) {
        // Small, but large enough that every part of a theme shows in some pixels.
        const Image image = DrawPicture("bg/" + std::to_string(theme), 36, 64, {});
        ASSERT_EQ(image.rgba.size(), 36u * 64u * 4u) << "bg/" << theme;
        digest.Add(image.rgba.data(), image.rgba.size());
    }
    for (int chapter = 1; chapter <= CHAPTERS; ++chapter) {
        const Image image = DrawPicture(ChapterBandName(chapter), 36, 96, {});
        ASSERT_EQ(image.rgba.size(), 36u * 96u * 4u) << chapter;
        digest.Add(image.rgba.data(), image.rgba.size());
    }
    EXPECT_EQ(digest.value, PICTURE_DIGEST)
        << RaiseMessage("PICTURE_VERSION", PICTURE_VERSION, "PICTURE_DIGEST", digest.value);
}

TEST(ArtVersion, TheMusicDigestIsTheOneRecordedWithMusicVersion) {
    Fnv1a digest;
    for (const std::string& name : MusicNames()) {
        const Pcm loop = SynthesizeMusic(name);
        const std::size_t second = static_cast<std::size_t>(Pcm::SAMPLE_RATE) * Pcm::CHANNELS;
        ASSERT_GE(loop.samples.size(), second) << name;
        for (std::size_t i = 0; i < second; ++i) {
            const auto s = static_cast<std::uint16_t>(loop.samples[i]);
            const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(s & 0xff),
                                           static_cast<std::uint8_t>(s >> 8)};
            digest.Add(bytes, 2);
        }
    }
    EXPECT_EQ(digest.value, MUSIC_DIGEST)
        << RaiseMessage("MUSIC_VERSION", MUSIC_VERSION, "MUSIC_DIGEST", digest.value);
}

}  // namespace
}  // namespace orbrail::art

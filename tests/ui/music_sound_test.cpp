/*
 * Checks the music and effects players against a silent audio backend that records what it was
 * asked to play. Requests go through the static calls of Music and Sound, frames pass so that
 * fades can run, and the tests then read the track, volume, mute state and started sounds. Each
 * test begins on an empty in-memory store, so no setting carries over from another.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "support/engine_test.h"
#include "ui/music.h"
#include "ui/sound.h"

namespace orbrail {
namespace {

class AudioPlayersTest : public EngineTest {
  protected:
    void SetUp() override { CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>()); }
    void TearDown() override { CPlayerPrefs::Current().SetStore(nullptr); }
    SilentAudio& audio() { return dynamic_cast<SilentAudio&>(engine.audio()); }
    // Music and effects share the one `played` record, so effects are filtered out. The const_cast
    // is needed only because audio() is not const; nothing is changed through it.
    int MusicStarts() const {
        int n = 0;
        for (const auto& p : const_cast<AudioPlayersTest*>(this)->audio().played)
            n += p.music ? 1 : 0;
        return n;
    }
};

TEST_F(AudioPlayersTest, BothAreOnWithoutAStoredSetting) {
    EXPECT_TRUE(Music::IsEnabled());
    EXPECT_TRUE(Sound::IsEnabled());
    Sound::Get();
    EXPECT_FALSE(audio().effectsMuted());
}

TEST_F(AudioPlayersTest, ANewTrackFadesOutTheOldOneForHalfASecondThenPlaysFromFullVolume) {
    Music::Play(Music::Type::Home);
    Seconds(0.6f);
    ASSERT_EQ(audio().music, "Home");
    EXPECT_FLOAT_EQ(audio().musicVolume, 1.0f);
    Music::Play(Music::Type::Main2);
    // Half way through the 0.5 s fade. The next wait ends at 0.55 s, just past it, when the new
    // track must not have kept the faded volume.
    Seconds(0.25f);
    EXPECT_EQ(audio().music, "Home") << "the old track plays on while it fades";
    EXPECT_LT(audio().musicVolume, 0.5f);
    Seconds(0.3f);
    EXPECT_EQ(audio().music, "Main2");
    EXPECT_FLOAT_EQ(audio().musicVolume, 1.0f);
    EXPECT_EQ(Music::Get().currentType, Music::Type::Main2);
}

TEST_F(AudioPlayersTest, ThePlayingTrackIsNotRestartedAndNoneChangesNothing) {
    Music::Play(Music::Type::Home);
    Seconds(0.6f);
    Music::Play(Music::Type::Home);
    // Neither this nor the repeated request may begin a fade; a restart would show as a second
    // start in the record.
    Music::Play(Music::Type::None);
    Seconds(1.0f);
    EXPECT_EQ(audio().music, "Home");
    EXPECT_EQ(MusicStarts(), 1);
}

TEST_F(AudioPlayersTest, MusicOffStopsAtOnceAndOnResumesTheOldTrackAfterTheFade) {
    Music::Play(Music::Type::Main1);
    Seconds(0.6f);
    Music::SetEnabled(false, true);
    EXPECT_FALSE(Music::IsPlaying());
    EXPECT_TRUE(Music::IsMuted());
    // While off, a new track is not switched to: the old one stays the current one.
    Music::Play(Music::Type::Home);
    Seconds(0.6f);
    EXPECT_FALSE(Music::IsPlaying());
    EXPECT_EQ(Music::Get().currentType, Music::Type::Main1);
    Music::SetEnabled(true, true);
    // 0.45 s is still inside the half-second fade; the 0.1 s after it leads just past the end.
    Seconds(0.45f);
    EXPECT_FALSE(Music::IsPlaying()) << "the fade steps run first";
    Seconds(0.1f);
    EXPECT_EQ(audio().music, "Main1");
    Frames(1);
    EXPECT_EQ(MusicStarts(), 2) << "from the start again";
}

TEST_F(AudioPlayersTest, MusicOnAfterAStartWithMusicOffPlaysTheScenesTrackAtOnce) {
    Music::SetEnabled(false, true);
    Music::Play(Music::Type::Main3);  // the scene's track, asked for at its start
    Seconds(0.6f);
    ASSERT_FALSE(Music::IsPlaying());
    // Nothing played before music went off, so there is no old track to resume. In the test above
    // the current track won over the later request; here the requested one must be used.
    ASSERT_EQ(Music::Get().currentType, Music::Type::None);
    Music::SetEnabled(true, true);
    Seconds(0.6f);
    EXPECT_TRUE(Music::IsPlaying());
    EXPECT_EQ(audio().music, "Main3");
    EXPECT_EQ(Music::Get().currentType, Music::Type::Main3);
}

TEST_F(AudioPlayersTest, SoundOffMutesTheEffectsPlayerButNotTheRepeatingOne) {
    Sound::Play(Sound::Others::Match);
    Sound::SetEnabled(false);
    EXPECT_TRUE(audio().effectsMuted()) << "effects already playing are silenced too";
    EXPECT_FALSE(CPlayerPrefs::Current().GetBool("sound_enabled", true));
    Sound::Play(Sound::Others::Hit);
    Sound::PlayLooping(Sound::Others::Pause);
    // Looping effects are kept apart: this one runs while effects are muted, yet does not appear
    // among the started ones below.
    EXPECT_EQ(audio().loopingEffect, "Pause");
    EXPECT_EQ(Sound::TakeStarted(), std::vector<std::string>{"Match"})
        << "a muted effect is not started";
    Sound::StopLooping();
    EXPECT_TRUE(audio().loopingEffect.empty());
    Sound::SetEnabled(true);
    EXPECT_FALSE(audio().effectsMuted());
}

TEST_F(AudioPlayersTest, ButtonClicksPlayAtTheVolumeTheLastEffectLeft) {
    Sound::PlayButton();
    Sound::Play(Sound::Others::Win, 0.5f);
    Sound::PlayButton();
    ASSERT_EQ(audio().played.size(), 3u);
    EXPECT_FLOAT_EQ(audio().played[0].volume, 1.0f);
    EXPECT_EQ(audio().played[1].name, "Win");
    // PlayButton is given no volume, so the 0.5 of Win still holds.
    EXPECT_FLOAT_EQ(audio().played[2].volume, 0.5f);
    EXPECT_EQ(Sound::TakeStarted(), (std::vector<std::string>{"Button", "Win", "Button"}));
    // Taking the list empties it.
    EXPECT_TRUE(Sound::TakeStarted().empty());
}

}  // namespace
}  // namespace orbrail

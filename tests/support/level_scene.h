#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/audio.h"
#include "engine/engine.h"
#include "level/main_controller.h"
#include "platform/analytics.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "support/chain_scene.h"
#include "support/pointer.h"

namespace orbrail::testing_level {

using testing_chain::Level;
using testing_chain::Listed;
using testing_chain::Straight;

// A level scene over a fresh in-memory saved game and memory analytics. The default level
// is one short wave on a straight path, slow enough to stay on the path for the first twenty
// seconds.
class LevelTest : public testing_chain::ChainTest {
  protected:
    CPlayerPrefs prefs;  // the test's saved game

    void SetUp() override {
        CPlayerPrefs::Current().SetStore(std::make_shared<MemoryPrefsStore>());
        analytics = std::make_shared<MemoryAnalytics>();
        Analytics::Set(analytics);
    }
    void TearDown() override {
        testing_chain::ChainTest::TearDown();
        Analytics::Set(nullptr);
        CPlayerPrefs::Current().SetStore(nullptr);
    }
    void PlayDefault(std::uint64_t seed = 1) {
        Play(Level({Listed("1 2 3 4 5 1 2 3")}, 0.05f, {Straight(-4, 4)}), seed);
        Frames(1);
    }
    SilentAudio& audio() { return dynamic_cast<SilentAudio&>(session_->engine().audio()); }
    int EffectsPlayed(const std::string& name) {
        int n = 0;
        for (const auto& p : audio().played)
            if (!p.music && p.name == name) ++n;
        return n;
    }
    // Taps the visible control `name` as a player would; false when none has that name.
    bool Tap(std::string_view name) {
        return TapControl([this](int n) { Frames(n); }, name);
    }

    std::shared_ptr<MemoryAnalytics> analytics;
};

}  // namespace orbrail::testing_level

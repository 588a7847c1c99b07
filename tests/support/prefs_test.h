#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/prefs_store.h"
#include "platform/wall_clock.h"
#include "progress/c_player_prefs.h"

namespace orbrail {

// Each test gets a fresh in-memory store, the cipher on, the default salts and a frozen
// wall clock.
class PrefsTest : public ::testing::Test {
  protected:
    CPlayerPrefs prefs;  // the test's, which the code under test reaches

    void SetUp() override {
        store = std::make_shared<MemoryPrefsStore>();
        CPlayerPrefs::Current().SetStore(store);
        CPlayerPrefs::Current().SetSecrets(PrefsSecrets::Defaults());
        CPlayerPrefs::Current().useRijndael(true);
        WallClock::Set(1'800'000'000.0);
    }
    void TearDown() override {
        CPlayerPrefs::Current().SetStore(nullptr);
        CPlayerPrefs::Current().useRijndael(true);
        WallClock::UseSystem();
    }

    std::shared_ptr<MemoryPrefsStore> store;
};

}  // namespace orbrail

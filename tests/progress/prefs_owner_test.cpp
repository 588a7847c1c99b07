// Who serves CPlayerPrefs::Current(): preferences are objects that a run, a command or a test
// owns, each with its own store, salts and ciphers, so two games in one process never share
// a saved game.
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"

namespace orbrail {
namespace {

TEST(PrefsOwner, InstancesKeepTheirOwnStoreSaltsAndCiphers) {
    CPlayerPrefs a;
    PrefsSecrets other = PrefsSecrets::Defaults();
    other.salt += 1;
    CPlayerPrefs b(nullptr, other);
    a.useRijndael(true);
    b.useRijndael(true);
    a.SetInt("coins", 5);
    EXPECT_FALSE(b.HasKey("coins"));
    EXPECT_NE(a.encrypt("coins", "5"), b.encrypt("coins", "5"));
    // The same entry copied under other salts does not read.
    b.Store().SetString("coins", a.encrypt("coins", "5"));
    EXPECT_EQ(b.GetInt("coins", -1), -1);
    EXPECT_EQ(a.GetInt("coins", -1), 5);
}

TEST(PrefsOwner, CurrentIsTheEnginesAttachedThenTheNewestThenTheEnginesOwn) {
    EXPECT_THROW(CPlayerPrefs::Current(), std::logic_error);
    {
        Engine one;
        CPlayerPrefs& own = CPlayerPrefs::Current();  // the engine's, in memory
        own.SetInt("level", 3);
        Engine two;
        EXPECT_NE(&CPlayerPrefs::Current(), &own);
        Engine::Scope scope(one);
        EXPECT_EQ(&CPlayerPrefs::Current(), &own);
    }
    auto older = std::make_unique<CPlayerPrefs>();
    auto newer = std::make_unique<CPlayerPrefs>();
    EXPECT_EQ(&CPlayerPrefs::Current(), newer.get());
    Engine a, b;
    auto attached = std::make_unique<CPlayerPrefs>();
    attached->Attach(a);
    {
        Engine::Scope scope(a);
        EXPECT_EQ(&CPlayerPrefs::Current(), attached.get());
    }
    Engine::Scope scope(b);
    EXPECT_EQ(&CPlayerPrefs::Current(), attached.get());  // the newest of the thread
    newer.reset();
    attached.reset();  // a reads the thread's newest again, not freed memory
    Engine::Scope again(a);
    EXPECT_EQ(&CPlayerPrefs::Current(), older.get());
}

}  // namespace
}  // namespace orbrail

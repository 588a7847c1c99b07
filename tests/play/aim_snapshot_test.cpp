// The snapshot's `aim`: the aim line's forecast for the cannon's present aim, null with the
// switch off, and no part of the state hash.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "chain/game_state.h"
#include "level/ball_shooter.h"
#include "level/shot_forecast.h"
#include "play/snapshot.h"
#include "progress/c_player_prefs.h"
#include "support/chain_scene.h"
#include "ui/settings_dialog.h"

namespace orbrail {
namespace {

using testing_chain::Level;
using testing_chain::Listed;
using testing_chain::Straight;

class AimSnapshotTest : public testing_chain::ChainTest {};

TEST_F(AimSnapshotTest, TellsTheForecastOfThePresentAimUnlessTheLineIsOff) {
    Play(Level({Listed("1 1 2 3 3")}, 0.2f, {Straight(-12, 4, 3)}), 2);
    ASSERT_TRUE(RunUntil([&] { return path().completeSpawning; }, 20.0f));
    Seconds(5.0f);
    BallShooter& shooter = *BallShooter::instance;
    ASSERT_NE(shooter.slots[0].sphere.get(), nullptr);
    // Aimed at the second marble the shot meets a marble of the chain.
    shooter.AimAt(Marbles()[1]->position());
    const ShotForecast f =
        ForecastShot(*shooter.slots[0].sphere, CurrentLineOfFire(shooter), main());
    ASSERT_TRUE(f.marble);

    const nlohmann::ordered_json snap = Snapshot(1);
    const auto& aim = snap.at("aim");
    ASSERT_TRUE(aim.is_object()) << aim.dump();
    EXPECT_EQ(aim.at("drawn"), false);
    EXPECT_EQ(aim.at("hit"), f.marble->serial());
    EXPECT_EQ(aim.at("ahead"), f.ahead);
    EXPECT_EQ(aim.at("groupSize"), f.groupSize);
    EXPECT_EQ(aim.at("group").size(), f.group.size());
    EXPECT_NEAR(aim.at("x").get<double>(), f.end.x, 1e-2);
    EXPECT_NEAR(aim.at("y").get<double>(), f.end.y, 1e-2);
    // A forecast is no state of play.
    EXPECT_EQ(StateText(snap).find("\"aim\""), std::string::npos);

    CPlayerPrefs::Current().SetBool(SettingsDialog::AIM_LINE_KEY, false);
    EXPECT_TRUE(Snapshot(2).at("aim").is_null());
}

}  // namespace
}  // namespace orbrail

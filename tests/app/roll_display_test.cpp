// Headless plays leave the marbles' roll out (nothing draws them). That is only sound while
// no rule, trigger volume, child node, bot aim or snapshot reads a rolling marble's
// rotation: a bot play must then pass through the same states frame by frame either way.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "bot/autoplay.h"
#include "chain/attacks.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/engine.h"
#include "level/level_session.h"
#include "play/snapshot.h"

namespace orbrail {
namespace {

struct RolledPlay {
    std::vector<std::string> states;  // the snapshot text of every 30th frame
    bool turned = false;              // a marble of a chain turned between two frames
};

RolledPlay PlayWithRolls(const Attacks& level, bool shown) {
    constexpr int kFrames = 60 * 40;
    LevelSession session(level, 3);
    Sphere::ShowRolls(session.engine(), shown);
    Autoplay bot(3);
    RolledPlay play;
    std::map<std::uint64_t, glm::quat> last;  // each chain marble's rotation a frame ago
    for (int f = 1; f <= kFrames; ++f) {
        Engine::Scope scope(session.engine());
        bot.BeforeFrame();
        session.Run(1);
        if (f % 30 == 0) play.states.push_back(StateText(Snapshot(f)));
        for (int p = 0; p < 2; ++p) {
            const SphereController* c = session.path(p);
            if (c == nullptr) continue;
            for (const auto& m : c->spheres) {
                if (!m || m->type == Sphere::Type::Pusher || m->status != Sphere::Status::Moving)
                    continue;
                const glm::quat now = m->node()->rotation();
                const auto seen = last.find(m->serial());
                if (seen != last.end() && seen->second != now) play.turned = true;
                last[m->serial()] = now;
            }
        }
    }
    return play;
}

TEST(RollDisplay, ABotPlayPassesThroughTheSameStatesWithTheRollShownOrLeftOut) {
    // Two paths, ice, hidden and special marbles, pushers and the bot's shots.
    for (const int n : {30, 40}) {
        SCOPED_TRACE("level " + std::to_string(n));
        const Attacks level = LoadLevel(n);
        const RolledPlay shown = PlayWithRolls(level, true);
        const RolledPlay hidden = PlayWithRolls(level, false);
        EXPECT_TRUE(shown.turned);
        EXPECT_FALSE(hidden.turned);
        ASSERT_EQ(shown.states.size(), hidden.states.size());
        for (std::size_t i = 0; i < shown.states.size(); ++i)
            ASSERT_EQ(shown.states[i], hidden.states[i]) << "frame " << (i + 1) * 30;
    }
}

}  // namespace
}  // namespace orbrail

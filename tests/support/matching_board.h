#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "chain/game_state.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/collider.h"
#include "level/level_session.h"
#include "level/score_number.h"
#include "support/chain_scene.h"

namespace orbrail::testing_chain {

// One marble of a hand-placed segment: its kind and ice layers.
struct M {
    Sphere::Type type;
    int ice = 0;
};

// A level scene whose one path runs straight along x from −4 (entrance) to +4 (hole) at
// y = 0, with its spawning stopped, so every marble on it is placed by the test.
class MatchingTest : public ChainTest {
  protected:
    void SetUp() override { Board(); }

    void Board(float levelSpeed = 1.0f) {
        Play(Level({}, levelSpeed), 1);
        session_->Run(1);
        path().StopAllRoutines();  // no tracer, no waves, never "all spawned"
    }

    int score() const { return ScoreNumber::instance ? ScoreNumber::instance->number() : -1; }

    // The segment's marbles, front first, the head at x = headX, appended behind everything
    // already on the path (so segments are made front first). After one frame the head runs
    // at `speed` with no ramp.
    std::vector<Sphere*> Segment(const std::vector<M>& marbles, float headX, float speed) {
        std::vector<Sphere*> out;
        for (const M& m : marbles) {
            Sphere* s = path().Spawn(out.empty(), m.type);
            s->iceLayer = m.ice;
            Place(*s, headX - Sphere::SPACING * static_cast<float>(out.size()));
            out.push_back(s);
        }
        Frames(1);  // their first frame (entry ramp, shadow, ice cover)
        out.front()->tweeningTo.reset();
        out.front()->SetSpeedAtOnce(speed);
        return out;
    }

    // Puts a marble at x on the path with the matching path index.
    void Place(Sphere& s, float x) {
        const auto w = path().waypoints();
        int i = 0;
        while (i + 2 < static_cast<int>(w.size()) && w[static_cast<std::size_t>(i + 1)].x <= x)
            ++i;
        s.pathIndex = i;
        s.SetPosition({x, 0.0f, 0.0f});
    }

    // A fired marble of `kind` at `from`, flying along `direction`.
    Sphere* Fire(Sphere::Type kind, glm::vec3 from, glm::vec3 direction) {
        Sphere* s = SphereController::Spawn(kind);
        s->SetPosition(from);
        s->flyingDirection = glm::normalize(direction);
        s->Fly();
        return s;
    }

    // A shot of `kind` dropped from above straight onto o; it touches o first.
    Sphere* DropOn(Sphere::Type kind, const Sphere& o) {
        const glm::vec3 p = o.position();
        return Fire(kind, {p.x, p.y + 1.5f, 0.0f}, {0, -1, 0});
    }

    // A fired marble at o's position + offset, told at once that it touches o (the hit
    // without waiting for the trigger step).
    Sphere* HitAt(Sphere::Type kind, Sphere& o, glm::vec3 offset, glm::vec3 direction) {
        Sphere* s = Fire(kind, o.position() + offset, direction);
        s->OnTriggerEnter(*o.GetComponent<Collider>());
        return s;
    }

    int IndexOf(const Sphere* s) { return path().IndexOf(s); }
    // The segments of the path as kinds, front first.
    std::vector<std::vector<Sphere::Type>> Segments() {
        std::vector<std::vector<Sphere::Type>> out;
        for (const auto& h : path().spheres) {
            if (h->isHeader()) out.emplace_back();
            out.back().push_back(h->type);
        }
        return out;
    }
};

}  // namespace orbrail::testing_chain

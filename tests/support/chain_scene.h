#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec3.hpp>

#include "chain/attacks.h"
#include "chain/sphere_controller.h"
#include "engine/time.h"
#include "level/level_session.h"
#include "level/main_controller.h"

namespace orbrail::testing_chain {

// A straight path along x at y = 0 from x0 to x1: after sampling, waypoints are evenly
// spaced and the arc distance equals the x distance.
inline std::vector<glm::vec3> Straight(float x0, float x1, float y = 0.0f) {
    return {{x0, y, 0.0f}, {x1, y, 0.0f}};
}

inline Attacks Level(std::vector<Attack> waves, float speed = 1.0f,
                     std::vector<std::vector<glm::vec3>> paths = {Straight(-4, 4)}) {
    Attacks a;
    a.speed = speed;
    a.numPaths = static_cast<int>(paths.size());
    a.attacks = std::move(waves);
    a.paths = "test";
    a.pathSet.name = "test";
    a.pathSet.paths = std::move(paths);
    return a;
}

inline Attack Listed(const char* list, float delay = 0.0f) {
    Attack a;
    a.listBalls = list;
    a.delay = delay;
    return a;
}

inline Attack RandomWave(int from, int to, int hidden = 0, int black = 0) {
    Attack a;
    a.ballFrom = from;
    a.ballTo = to;
    a.numHidden = hidden;
    a.numBlack = black;
    return a;
}

// A level scene on its own engine; one per test.
class ChainTest : public ::testing::Test {
  protected:
    void Play(const Attacks& level, std::uint64_t seed = 1) {
        session_.reset();
        session_ = std::make_unique<LevelSession>(level, seed);
    }
    void TearDown() override { session_.reset(); }

    SphereController& path(int i = 0) { return *session_->path(i); }
    MainController& main() { return *MainController::instance; }
    void Frames(int n) { session_->Run(n); }
    // Runs frames for `s` seconds of game time (60 frames a second).
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    // Runs frames until `done` holds (checked after each frame); false when it never did.
    template <class Pred>
    bool RunUntil(Pred done, float maxSeconds) {
        const int limit = static_cast<int>(maxSeconds * 60.0f);
        for (int f = 0; f < limit; ++f) {
            session_->Run(1);
            if (done()) return true;
        }
        return false;
    }
    std::vector<Sphere*> Marbles(int i = 0) {
        std::vector<Sphere*> out;
        for (const auto& h : path(i).spheres)
            out.push_back(h.get());
        return out;
    }
    std::vector<Sphere::Type> Kinds(int i = 0) {
        std::vector<Sphere::Type> out;
        for (Sphere* s : Marbles(i))
            out.push_back(s->type);
        return out;
    }

    std::unique_ptr<LevelSession> session_;
};

}  // namespace orbrail::testing_chain

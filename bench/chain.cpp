// The chain step: one frame of one chain controller (every marble's MyUpdate) for a single
// segment of N marbles on one long path. The cost must grow linearly with N.
#include <benchmark/benchmark.h>

#include <memory>

#include "chain/attacks.h"
#include "level/level_session.h"
#include "chain/path_geometry.h"
#include "chain/sphere_controller.h"
#include "engine/time.h"

namespace orbrail {
namespace {

// A gentle zigzag, 2 units per node, so the waypoints are as dense as on the game's paths.
Attacks LongLevel(int marbles) {
    Attacks a;
    a.speed = 0.5f;
    a.paths = "bench";
    a.pathSet.name = "bench";
    const int nodes = static_cast<int>(static_cast<float>(marbles) * Sphere::SPACING / 2.0f) + 8;
    std::vector<glm::vec3> path;
    for (int i = 0; i < nodes; ++i) {
        path.emplace_back(2.0f * static_cast<float>(i), (i % 2) * 0.5f, 0.0f);
    }
    a.pathSet.paths.push_back(std::move(path));
    return a;
}

void BM_ChainStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    LevelSession session(LongLevel(count), 1);
    session.Run(1);  // the controller's set-up
    SphereController& c = *session.path(0);
    const auto w = c.waypoints();
    const float front = static_cast<float>(count) * Sphere::SPACING + 2.0f;
    for (int i = 0; i < count; ++i) {
        Sphere* m = c.Spawn(i == 0, NormalKind(i % kNormalKinds));
        const auto at = PositionAlong(w, w[0], 0, 1, front - static_cast<float>(i) * Sphere::SPACING);
        m->SetPosition(at->point);
        m->pathIndex = at->pathIndex;
    }
    session.Run(1);  // the marbles' first frame
    // The head holds still so that millions of steps leave the chain where it is; every step
    // still moves the head by its (zero) step and places each follower behind its leader.
    Sphere* head = c.spheres.front().get();
    head->tweeningTo.reset();
    head->SetSpeedAtOnce(0.0f);
    // Each step below reads the deltaTime of the session's last frame: 1/60 s.
    for (auto _ : state) {
        c.Update();
        benchmark::ClobberMemory();
    }
    state.SetComplexityN(count);
    state.counters["marbles"] = static_cast<double>(c.spheres.size());
}

BENCHMARK(BM_ChainStep)->Arg(50)->Arg(150)->Arg(300)->Arg(600)->Complexity(benchmark::oN);

}  // namespace
}  // namespace orbrail

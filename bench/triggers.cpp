// One fixed step of the trigger system (volumes gathered, overlaps found on the grid,
// diffed against the last step, events delivered) with N moving marbles on the 9 x 16 area.
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/trigger_system.h"

namespace {

using namespace orbrail;

struct Counter : Behaviour {
    long events = 0;
    void OnTriggerEnter(const Collider&) override { ++events; }
    void OnTriggerExit(const Collider&) override { ++events; }
};

void TriggerStep(benchmark::State& state) {
    Engine engine;
    Random::Seed(1);
    const int count = static_cast<int>(state.range(0));
    struct Marble {
        Node* node;
        glm::vec3 velocity;  // world units per step
    };
    std::vector<Marble> marbles;
    long events = 0;
    for (int i = 0; i < count; ++i) {
        Node* n = Node::Create("marble");
        n->SetPosition({Random::Range(-4.5f, 4.5f), Random::Range(-8.0f, 8.0f), 0.0f});
        n->AddComponent<CircleCollider>(0.26f);
        n->AddComponent<Counter>();
        marbles.push_back({n, {Random::Range(-0.05f, 0.05f), Random::Range(-0.05f, 0.05f), 0.0f}});
    }
    engine.Run(1);  // start the behaviours
    for (auto _ : state) {
        for (Marble& m : marbles) {
            glm::vec3 p = m.node->position() + m.velocity;
            if (p.x < -4.5f || p.x > 4.5f) m.velocity.x = -m.velocity.x;
            if (p.y < -8.0f || p.y > 8.0f) m.velocity.y = -m.velocity.y;
            m.node->SetPosition(p);
        }
        engine.triggers().Step();
        benchmark::DoNotOptimize(engine.triggers().overlaps().size());
    }
    for (Marble& m : marbles)
        events += m.node->GetComponent<Counter>()->events;
    state.counters["overlaps"] = static_cast<double>(engine.triggers().overlaps().size());
    state.counters["events/step"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
}

BENCHMARK(TriggerStep)->Arg(100)->Arg(300)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

// Several engines in one process: each keeps its own objects, clock, input, camera, random
// draws and per-engine values, so a simulation run beside another (interleaved frame by
// frame, or on another thread) goes exactly as it goes alone.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/engine_local.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween.h"

namespace orbrail {
namespace {

// Counts, per engine, the sparks made so far.
struct SparkCount {
    int made = 0;
};
const EngineLocal<SparkCount> kSparks;

// Wanders with tweens at random times, drifts every frame, makes sparks on a delayed call
// (each destroyed after a random delay) and logs what it meets.
class Wanderer : public Behaviour {
  public:
    static inline Instance<Wanderer> instance;  // the first one made in the engine

    explicit Wanderer(std::string* log) : log_(log) {}

    void Awake() override {
        if (!instance) instance = this;
    }
    void Start() override {
        StartRoutine(Hop());
        InvokeRepeating("spark", 0.1f, 0.25f, [this] { Spark(); });
    }
    void Update() override {
        node()->SetPosition(node()->position() + glm::vec3(0.3f * Time::deltaTime(), 0, 0));
    }
    void FixedUpdate() override { ++fixedSteps_; }
    void OnTriggerEnter(const Collider& other) override {
        *log_ += " " + node()->name + ">" + other.node()->name;
    }

  private:
    Routine Hop() {
        while (true) {
            co_await Wait(Random::Range(0.05f, 0.3f));
            const glm::vec3 to(Random::Range(-4.0f, 4.0f), Random::Range(-8.0f, 8.0f), 0.0f);
            Tween::MoveTo(*node(), to, 0.2f, TweenOptions().Ease("easeOutSine"));
        }
    }
    void Spark() {
        Node* spark = Instantiate("spark", node()->position());
        spark->name = "spark" + std::to_string(++kSparks->made);
        Destroy(spark, Random::Range(0.1f, 0.6f));
    }

    std::string* log_;
    int fixedSteps_ = 0;
};

// One simulation with its own engine, seeded; `log` gets a line per frame.
struct World {
    Engine engine;
    std::string log;

    explicit World(std::uint64_t seed) {
        Engine::Scope scope(engine);
        Random::Seed(seed);
        engine.RegisterTemplate("spark", [] {
            Node* n = Node::Create("spark");
            n->AddComponent<CircleCollider>(0.3f);
            return n;
        });
        for (int i = 0; i < 3; ++i) {
            Node* n = Node::Create("w" + std::to_string(i));
            n->SetPosition({Random::Range(-2.0f, 2.0f), Random::Range(-4.0f, 4.0f), 0.0f});
            n->AddComponent<CircleCollider>(0.5f);
            n->AddComponent<Wanderer>(&log);
        }
    }

    void Frame() {
        engine.Run(1);
        Engine::Scope scope(engine);
        char line[160];
        glm::vec3 sum(0.0f);
        for (Node* r : engine.roots())
            sum += r->position();
        std::snprintf(line, sizeof line, "\n%lld t=%.5f roots=%zu sum=%.5f,%.5f first=%llu",
                      static_cast<long long>(Time::frameCount()), static_cast<double>(Time::time()),
                      engine.roots().size(), static_cast<double>(sum.x), static_cast<double>(sum.y),
                      static_cast<unsigned long long>(Wanderer::instance->id()));
        log += line;
    }
};

constexpr int kFrames = 240;

std::string RunAlone(std::uint64_t seed) {
    World w(seed);
    for (int i = 0; i < kFrames; ++i)
        w.Frame();
    return w.log;
}

TEST(Engines, RunSideBySideExactlyAsAlone) {
    const std::string aloneA = RunAlone(1);
    const std::string aloneB = RunAlone(2);
    ASSERT_NE(aloneA, aloneB);
    ASSERT_NE(aloneA.find("spark"), std::string::npos);  // the sparks met the wanderers

    {
        World a(1), b(2);
        for (int i = 0; i < kFrames; ++i) {
            a.Frame();
            b.Frame();
        }
        EXPECT_EQ(a.log, aloneA);
        EXPECT_EQ(b.log, aloneB);
    }
    {
        World a(1), b(2);
        std::thread ta([&a] {
            for (int i = 0; i < kFrames; ++i)
                a.Frame();
        });
        std::thread tb([&b] {
            for (int i = 0; i < kFrames; ++i)
                b.Frame();
        });
        ta.join();
        tb.join();
        EXPECT_EQ(a.log, aloneA);
        EXPECT_EQ(b.log, aloneB);
    }
}

TEST(Engines, SeeOnlyTheirOwnObjectsAndValues) {
    World a(1), b(2);
    a.Frame();
    b.Frame();
    Handle<Wanderer> fromA, fromB;
    {
        Engine::Scope scope(a.engine);
        fromA = Wanderer::instance;
        Input::PressPointer();
        Camera::main().SetViewport(100, 100);
    }
    {
        Engine::Scope scope(b.engine);
        fromB = Wanderer::instance;
        ASSERT_TRUE(fromB);
        EXPECT_FALSE(fromA);  // A's objects do not resolve in B, though ids may be equal
        EXPECT_EQ(fromA.id(), fromB.id());
        EXPECT_FALSE(fromA == fromB);
        EXPECT_FALSE(Input::PointerHeld());
        EXPECT_EQ(Camera::main().viewport(), glm::ivec2(540, 960));
    }
    Engine::Scope scope(a.engine);
    EXPECT_EQ(Wanderer::instance.get(), fromA.get());
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_FALSE(fromB);
}

TEST(Engines, TheNewestLiveEngineOfTheThreadIsCurrent) {
    EXPECT_FALSE(Engine::HasCurrent());
    EXPECT_FALSE(Wanderer::instance);  // reads null, not a crash, without an engine
    EXPECT_EQ(Time::frameCount(), 0);
    auto a = std::make_unique<Engine>();
    auto b = std::make_unique<Engine>();
    EXPECT_EQ(&Engine::Current(), b.get());
    {
        Engine::Scope scope(*a);
        EXPECT_EQ(&Engine::Current(), a.get());
        b->Run(2);  // runs as current, then gives the thread back
        EXPECT_EQ(&Engine::Current(), a.get());
        EXPECT_EQ(Time::frameCount(), 0);
    }
    auto c = std::make_unique<Engine>();
    b.reset();  // out of order: c stays current, a stays in the list
    EXPECT_EQ(&Engine::Current(), c.get());
    c.reset();
    EXPECT_EQ(&Engine::Current(), a.get());
    a.reset();
    EXPECT_FALSE(Engine::HasCurrent());
    EXPECT_THROW(Node::Create("orphan"), std::logic_error);
}

}  // namespace
}  // namespace orbrail

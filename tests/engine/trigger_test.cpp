#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collider.h"
#include "engine/overlap_grid.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "support/engine_test.h"

namespace orbrail {
namespace {

struct Events : Behaviour {
    std::vector<std::string>* log;
    explicit Events(std::vector<std::string>* l) : log(l) {}
    void OnTriggerEnter(const Collider& o) override {
        log->push_back(node()->name + " enter " + o.node()->name + "/" + o.node()->tag);
    }
    void OnTriggerExit(const Collider& o) override {
        log->push_back(node()->name + " exit " + o.node()->name);
    }
};

class TriggerTest : public EngineTest {
  protected:
    std::vector<std::string> log;

    Node* Ball(const std::string& name, glm::vec3 at, float radius = 0.26f) {
        Node* n = Node::Create(name);
        n->tag = "Ball";
        n->SetPosition(at);
        n->AddComponent<CircleCollider>(radius);
        n->AddComponent<Events>(&log);
        return n;
    }
    // One frame that holds exactly one fixed step.
    void Step() { engine.Frame(0.02); }
};

TEST_F(TriggerTest, TouchingAndOverlappingBeginLeavingEnds) {
    Ball("a", {0, 0, 0});
    Node* b = Ball("b", {0.52f, 0, 0});  // exactly touching: 0.26 + 0.26
    Node* c = Ball("c", {3, 0, 0});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a enter b/Ball", "b enter a/Ball"}));
    log.clear();
    Step();  // still overlapping: no new events
    EXPECT_TRUE(log.empty());
    b->SetPosition({0.6f, 0, 0});
    c->SetPosition({0.3f, 0, 0});
    Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"a exit b", "b exit a", "a enter c/Ball", "c enter a/Ball",
                                        "b enter c/Ball", "c enter b/Ball"}));
}

TEST_F(TriggerTest, DestroyedDisabledOrInactiveVolumesEndTheirOverlaps) {
    Ball("a", {0, 0, 0});
    Node* b = Ball("b", {0.3f, 0, 0});
    Node* c = Ball("c", {-0.4f, 0, 0});
    Node* d = Ball("d", {0, 0.4f, 0});
    Step();
    log.clear();
    Destroy(b);                                          // only the live side hears of it
    c->GetComponent<CircleCollider>()->enabled = false;  // its node still listens
    d->SetActive(false);                                 // an inactive node hears nothing
    Step();
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"a exit b", "a exit c", "a exit d", "c exit a"}));
    log.clear();
    Step();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.pendingReleaseCount(), 0u);  // b's memory went once its exits were out
    d->SetActive(true);
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"a enter d/Ball", "d enter a/Ball"}));
}

TEST_F(TriggerTest, EventsComeAfterTheWholeStep) {
    // Both movers step into each other in FixedUpdate; events follow both moves.
    struct Mover : Behaviour {
        std::vector<std::string>* log;
        float dx;
        Mover(std::vector<std::string>* l, float d) : log(l), dx(d) {}
        void FixedUpdate() override {
            node()->SetPosition(node()->position() + glm::vec3(dx, 0, 0));
            log->push_back(node()->name + " moved");
        }
    };
    // Each move alone leaves a gap; together they overlap.
    Ball("a", {-1, 0, 0})->AddComponent<Mover>(&log, 0.8f);
    Ball("b", {1, 0, 0})->AddComponent<Mover>(&log, -0.8f);
    Frames(1);  // starts them; no step yet
    Step();
    EXPECT_EQ(log,
              (std::vector<std::string>{"a moved", "b moved", "a enter b/Ball", "b enter a/Ball"}));
}

TEST(OverlapTest, ShapesTouchingCountAndRotatedBoxes) {
    using S = Volume::Shape;
    auto circle = [](float x, float y, float r) {
        Volume v;
        v.shape = S::Circle;
        v.centre = {x, y};
        v.radius = r;
        return v;
    };
    auto box = [](float x, float y, float hw, float hh, float angle = 0.0f) {
        Volume v;
        v.shape = S::Box;
        v.centre = {x, y};
        v.halfSize = {hw, hh};
        v.angle = angle;
        return v;
    };
    const float quarter = 0.7853982f;  // 45 degrees
    struct Case {
        Volume a, b;
        bool overlap;
    } cases[] = {
        {circle(0, 0, 1), circle(2, 0, 1), true},  // touching
        {circle(0, 0, 1), circle(2.01f, 0, 1), false},
        {circle(0, 0, 0.5f), box(1, 0, 0.5f, 0.5f), true},              // touching an edge
        {circle(0, 0, 0.5f), box(1, 1, 0.5f, 0.5f), false},             // near a corner, outside
        {circle(0, 0, 0.5f), box(1.2f, 0, 0.5f, 0.5f, quarter), true},  // rotated corner in reach
        {box(0, 0, 1, 1), box(2, 0, 1, 1), true},
        {box(0, 0, 1, 1), box(2.5f, 2.5f, 1, 1, quarter), false},
        {box(0, 0, 1, 1), box(2.3f, 0, 1, 1, quarter), true},  // the diamond's tip reaches in
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Overlaps(c.a, c.b), c.overlap);
        EXPECT_EQ(Overlaps(c.b, c.a), c.overlap);
    }
}

TEST(OverlapTest, GridFindsExactlyThePairsOfTheBruteForce) {
    Engine engine;  // the random generator is the engine's
    const auto bruteForce = [](const std::vector<Volume>& volumes) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
        for (std::uint32_t i = 0; i < volumes.size(); ++i)
            for (std::uint32_t j = i + 1; j < volumes.size(); ++j)
                if (Overlaps(volumes[i], volumes[j])) pairs.emplace_back(i, j);
        return pairs;
    };
    // 40 and 400 volumes take the sweep, 1200 the grid; the last set is a chain standing on
    // one line, its marbles touching, with two stacked on the same place (equal sweep starts).
    for (const int count : {40, 400, 1200, -60}) {
        Random::Seed(11);
        std::vector<Volume> volumes;
        for (int i = 0; i < std::abs(count); ++i) {
            Volume v;
            v.centre = {Random::Range(-4.5f, 4.5f), Random::Range(-8.0f, 8.0f)};
            if (count < 0) {
                v.centre = {1.5f, -7.8f + 0.52f * static_cast<float>(i == 7 ? 6 : i)};
                v.radius = 0.26f;
                volumes.push_back(v);
                continue;
            }
            if (i % 5 == 0) {
                v.shape = Volume::Shape::Box;
                v.halfSize = {Random::Range(0.1f, 1.5f), Random::Range(0.1f, 0.4f)};
                v.angle = Random::Range(0.0f, 3.0f);
            } else {
                v.radius = i % 50 == 1 ? 3.0f : 0.26f;  // a few large ones cross many cells
            }
            volumes.push_back(v);
        }
        Volume broken;
        broken.centre = {NAN, 0.0f};
        broken.radius = 1.0f;
        volumes.insert(volumes.begin() + 3, broken);  // overlaps nothing, breaks nothing

        OverlapGrid grid;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
        grid.Find(volumes, found);
        const auto expected = bruteForce(volumes);
        EXPECT_EQ(found, expected) << count << " volumes";
        EXPECT_GT(expected.size(), static_cast<std::size_t>(std::abs(count)) / 4)
            << count << " volumes";

        // The next steps on the same finder: every volume moved a little (the kept order is
        // out of date), then one became broken and the broken one whole again (the same
        // number of volumes, another set).
        for (Volume& v : volumes)
            v.centre += glm::vec2(Random::Range(-0.6f, 0.6f), Random::Range(-0.6f, 0.6f));
        grid.Find(volumes, found);
        EXPECT_EQ(found, bruteForce(volumes)) << count << " volumes, moved";
        volumes[3].centre = {0.0f, 0.0f};
        volumes[5].centre = {NAN, 0.0f};
        grid.Find(volumes, found);
        EXPECT_EQ(found, bruteForce(volumes)) << count << " volumes, another broken";
    }
}

}  // namespace
}  // namespace orbrail

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/collider.h"
#include "engine/renderer.h"
#include "engine/scene_manager.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "support/engine_test.h"

namespace orbrail {
namespace {

// Shared by the tests of this file and kept between them, so it is cleared before each one. Being
// global, it can also be written from lambdas without captures.
std::vector<std::string> trace;

// Records every engine call it receives, with its name.
class Recorder : public Behaviour {
  public:
    explicit Recorder(std::string n) : name(std::move(n)) {}
    std::string name;
    void Awake() override { trace.push_back(name + ".Awake"); }
    void Start() override { trace.push_back(name + ".Start"); }
    void Update() override { trace.push_back(name + ".Update"); }
    void FixedUpdate() override { trace.push_back(name + ".Fixed"); }
    void OnTriggerEnter(const Collider& o) override {
        trace.push_back(name + ".Enter:" + o.node()->name);
    }
    void OnDestroy() override { trace.push_back(name + ".OnDestroy"); }
};

// Marks the point in the frame where drawing happens, so the trace shows what comes before it.
class TraceRenderer : public Renderer {
  public:
    void Render(Engine&) override { trace.push_back("render"); }
};

// Counts destructor runs, which tells the release of memory apart from the call to Destroy. The
// count outlives a test, so its user resets it first.
struct Counted : Behaviour {
    static inline int destroyed = 0;
    ~Counted() override { ++destroyed; }
};

class FrameTest : public EngineTest {
  protected:
    void SetUp() override {
        trace.clear();
        engine.SetRenderer(std::make_unique<TraceRenderer>());
    }
};

TEST_F(FrameTest, PhasesRunInTheDocumentedOrder) {
    Node* a = Node::Create("a");
    Recorder* rec = a->AddComponent<Recorder>("a");
    a->AddComponent<CircleCollider>(0.5f);
    Node* b = Node::Create("b");
    // The centres are 0.5 apart and the radii add up to 1, so the circles overlap from the first
    // fixed step. The trace holds one Enter, as the second step finds them still touching.
    b->SetPosition({0.5f, 0.0f, 0.0f});
    b->AddComponent<CircleCollider>(0.5f);
    // The lambda captures nothing on purpose: it is a temporary that is gone before the routine
    // resumes, so captures read after co_await would dangle.
    rec->StartRoutine([]() -> Routine {
        co_await NextFrame();
        trace.push_back("routine");
    }());
    rec->Invoke("call", 0.0f, [] { trace.push_back("invoke"); });
    // With a duration of 0 the tween calls back once and ends, which gives one entry.
    Tween::Value(*a, 0.0f, 1.0f, 0.0f, [](float) { trace.push_back("tween"); });
    Node* doomed = Node::Create("doomed");
    doomed->AddComponent<Recorder>("d");
    // Drops the Awake entries, which were written as soon as the components were added.
    trace.clear();

    // 2/60 s holds one fixed step (0.02 s <= 0.0333 s).
    engine.Frame(2.0 / 60.0);
    Destroy(doomed);  // between frames: its OnDestroy comes at the next flush
    engine.Frame(1.0 / 60.0);

    // Frame 2 (total 3/60 s) holds the second fixed step. The delayed call's wait ended
    // at time 0, the routine's frame wait at this frame: the call goes first.
    const std::vector<std::string> expected = {"a.Start",   "d.Start",     "a.Fixed",  "d.Fixed",
                                               "a.Enter:b", "a.Update",    "d.Update", "invoke",
                                               "routine",   "tween",       "render",   "a.Fixed",
                                               "a.Update",  "d.OnDestroy", "render"};
    // The destroyed "d" gets no Fixed or Update in frame 2, and its OnDestroy comes after a.Update
    // but before render, so the flush runs ahead of drawing.
    EXPECT_EQ(trace, expected);
}

TEST_F(FrameTest, ObjectsMadeDuringAPhaseStartInTheNextFrame) {
    struct Spawner : Behaviour {
        bool spawned = false;
        void Update() override {
            // Without this guard a further child would be made in the second frame and add its
            // Awake to the trace.
            if (spawned) return;
            spawned = true;
            Node::Create("child")->AddComponent<Recorder>("c");
        }
    };
    Node::Create("s")->AddComponent<Spawner>();
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"c.Awake", "render"}));
    trace.clear();
    Frames(1);
    // Frame 2 ends at 2/60 s, about 0.033 s, past the first fixed step at 0.02 s; hence the
    // c.Fixed entry.
    EXPECT_EQ(trace, (std::vector<std::string>{"c.Start", "c.Fixed", "c.Update", "render"}));
}

TEST_F(FrameTest, HandlesReadNullAtOnceAndMemoryGoesAtTheFlush) {
    Counted::destroyed = 0;
    Node* n = Node::Create("n");
    Node* child = Node::Create("child", n);
    Handle<Counted> component = child->AddComponent<Counted>();
    Handle<Node> handle = n->handle();
    Handle<Node> childHandle = child->handle();

    // Destroying the parent takes the child and its component with it, so all three handles turn
    // null although just `n` was named.
    Destroy(n);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(childHandle);
    EXPECT_FALSE(component);
    EXPECT_EQ(Counted::destroyed, 0);  // still in memory until the flush
    EXPECT_TRUE(engine.roots().empty());
    Frames(1);
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(engine.pendingReleaseCount(), 0u);
}

TEST_F(FrameTest, HandlesCompareAndNeverMatchALaterObject) {
    Node* a = Node::Create("a");
    Handle<Node> h1 = a->handle(), h2 = a->handle();
    EXPECT_EQ(h1, h2);
    Destroy(a);
    Frames(1);
    Node* b = Node::Create("b");  // may reuse a's table slot
    EXPECT_FALSE(h1);
    EXPECT_NE(Handle<Node>(b), h1);
    EXPECT_EQ(Handle<Node>(b).get(), b);
}

TEST_F(FrameTest, DelayedDestroyHappensAtTheFlushAfterTheDelay) {
    // Kept as a handle because a raw pointer could not be tested after the node's memory is
    // released.
    Handle<Node> n = Node::Create("n")->handle();
    Destroy(n.get(), 0.5f);
    Frames(29);  // 29/60 s < 0.5 s
    EXPECT_TRUE(n);
    Frames(1);  // 30/60 s: destroyed at this frame's flush
    EXPECT_FALSE(n);
}

TEST_F(FrameTest, AwakeWaitsForAnInactiveNodeAndStartForEnabled) {
    Node* n = Node::Create("n");
    n->SetActive(false);
    auto* rec = n->AddComponent<Recorder>("r");
    Frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"render", "render"}));
    trace.clear();
    n->SetActive(true);
    rec->enabled = false;
    Frames(1);
    // Activating the node brings Awake, but while the component is disabled Start, Fixed and
    // Update are all held back. This frame does hold a fixed step, since 3/60 s passes 0.04 s.
    EXPECT_EQ(trace, (std::vector<std::string>{"r.Awake", "render"}));
    trace.clear();
    rec->enabled = true;
    Frames(1);
    EXPECT_EQ(trace, (std::vector<std::string>{"r.Start", "r.Fixed", "r.Update", "render"}));
}

TEST_F(FrameTest, FixedStepsKeepExactTimeOverLongRuns) {
    struct Steps : Behaviour {
        long count = 0;
        void FixedUpdate() override { ++count; }
    };
    auto* s = Node::Create("s")->AddComponent<Steps>();
    Frames(1);  // starts here; its first step is in frame 2
    const long before = s->count;
    Frames(60 * 600);  // ten minutes of 1/60 s frames
    // The run ends at 600 + 1/60 s, still short of the step at 600.02 s, so exactly 30000 steps
    // are due. One step lost or gained by rounding would fail here.
    EXPECT_EQ(s->count - before, 50 * 600);
    EXPECT_EQ(Time::frameCount(), 60 * 600 + 1);
    EXPECT_EQ(Time::ticks(), (60 * 600 + 1) * Time::HEADLESS_FRAME_TICKS);
    EXPECT_NEAR(Time::time(), 600.0 + 1.0 / 60.0, 1e-4);
}

TEST_F(FrameTest, TemplatesAwakeAfterPlacementAtTheGivenPosition) {
    struct ReadsPosition : Behaviour {
        // Starts at a value neither placement uses, so an Awake that did not run would show.
        glm::vec3 seen{-1.0f};
        void Awake() override { seen = node()->position(); }
    };
    engine.RegisterTemplate("ball", [] {
        Node* root = Node::Create("ball");
        // The template's own position; it must give way to the one passed to Instantiate, and
        // before Awake reads it. Awake therefore has to wait until the template function has
        // returned.
        root->SetPosition({7.0f, 7.0f, 0.0f});
        Node::Create("shadow", root)->SetLocalPosition({0.0f, -0.1f, 0.0f});
        root->AddComponent<ReadsPosition>();
        return root;
    });
    Node* placed = Instantiate("ball", {1.0f, 2.0f, 0.0f});
    EXPECT_EQ(placed->GetComponent<ReadsPosition>()->seen, glm::vec3(1.0f, 2.0f, 0.0f));
    // The child follows the placed root: 2.0 - 0.1 = 1.9.
    const glm::vec3 shadow = placed->FindChild("shadow")->position();
    EXPECT_NEAR(shadow.y, 1.9f, 1e-6f);
    EXPECT_NEAR(shadow.x, 1.0f, 1e-6f);
    Node* own = Instantiate("ball");
    EXPECT_EQ(own->position(), glm::vec3(7.0f, 7.0f, 0.0f));
    EXPECT_THROW(Instantiate("nothing"), std::out_of_range);
}

TEST_F(FrameTest, SceneLoadTakesEffectAtTheFlushAndKeepsKeptNodes) {
    std::vector<int> loaded;
    engine.RegisterScene(0, [] { Node::Create("scene0"); });
    engine.RegisterScene(1, [] { Node::Create("scene1"); });
    // Added before the first load, so `loaded` records scene 0 as well.
    engine.sceneLoaded.Add([&](int i) { loaded.push_back(i); });
    engine.LoadSceneNow(0);
    Node* boot = Node::Create("boot");
    DontDestroyOnLoad(Node::Create("child", boot));  // keeps its root
    // scene0 was made by the load, ahead of boot, and so is the first root.
    Handle<Node> scene0 = engine.roots()[0]->handle();
    ASSERT_EQ(scene0->name, "scene0");

    struct Loader : Behaviour {
        void Update() override {
            SceneManager::LoadScene(1);
            // Runs once: the loader is not kept, so it goes with the old scene at this frame's
            // flush.
            EXPECT_EQ(SceneManager::GetActiveSceneIndex(), 0);  // not yet
        }
    };
    Handle<Loader> loader = Node::Create("loader")->AddComponent<Loader>();
    Frames(1);
    EXPECT_FALSE(scene0);
    EXPECT_FALSE(loader);
    EXPECT_EQ(SceneManager::GetActiveSceneIndex(), 1);
    std::vector<std::string> names;
    for (Node* r : engine.roots())
        names.push_back(r->name);
    // The kept root stays ahead of what the new scene makes, and the old scene's nodes and the
    // loader are gone.
    EXPECT_EQ(names, (std::vector<std::string>{"boot", "scene1"}));
    EXPECT_EQ(loaded, (std::vector<int>{0, 1}));
    // An unregistered scene is refused at the call, not at the flush.
    EXPECT_THROW(SceneManager::LoadScene(9), std::out_of_range);
}

TEST_F(FrameTest, FindsByTagAndType) {
    Node* a = Node::Create("a");
    a->tag = "Ball";
    Node* b = Node::Create("b", a);
    b->tag = "Ball";
    b->AddComponent<Recorder>("rb");
    Node* c = Node::Create("c");
    c->AddComponent<Recorder>("rc");
    c->SetActive(false);
    // Both nodes carry the tag; the parent is found before its child.
    EXPECT_EQ(FindWithTag("Ball"), a);
    a->SetActive(false);
    // b's own flag was not touched, but an inactive parent hides it from the search too.
    EXPECT_EQ(FindWithTag("Ball"), nullptr);
    a->SetActive(true);
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    // Passing true adds the recorder on the inactive node c.
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);
    EXPECT_EQ(a->GetComponentInChildren<Recorder>()->name, "rb");
}

}  // namespace
}  // namespace orbrail

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/camera.h"
#include "engine/event.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/routine_scheduler.h"
#include "engine/time.h"
#include "engine/trigger_system.h"

namespace orbrail {

class Audio;
class Control;
class SpriteRenderer;
class TextRenderer;
class Renderer;
class GameRun;
class TweenService;
struct InputState;

// Owns the scene graph, the object table, the clock, the input, the camera, the random
// generator, the services and the per-engine values (EngineLocal, Instance), and runs
// frames. Nothing of a simulation lives outside its engine, so several engines can exist in
// one process and never see each other's objects, time or draws.
//
// The static calls of the runtime (Node::Create, Destroy, Instantiate, Time, Random,
// SceneManager, Tween, Input, Camera::main ...) act on the engine current on the calling
// thread. An engine is current while it runs a frame or any other call of its own that runs
// game code, and while an Engine::Scope for it is open. Besides, constructing an engine makes
// it current on its thread until it is destroyed or another is constructed (then the newest
// engine still alive on the thread is current again), so code with a single engine needs no
// scope. An engine is constructed and destroyed on one thread and used by one thread at a
// time; two engines may run on two threads at once.
//
// One frame, Frame(seconds), in this order:
//   1. clock: Time::time() += seconds (exact ticks), Time::frameCount() += 1
//   2. start: Start() of every behaviour made before this frame that is enabled and active
//      and has not started, in creation order
//   3. fixed steps: as many 0.02 s steps as the game clock has passed since the last one;
//      each step calls FixedUpdate() on every started behaviour, then the trigger system
//      computes overlaps and delivers OnTriggerEnter / OnTriggerExit
//   4. per-frame: touch-area press events, then Update() on every started behaviour
//   5. routines and delayed calls (RoutineScheduler order)
//   6. tweens
//   7. flush: OnDestroy() of everything destroyed, memory released; a pending scene load
//      then destroys the scene (all roots not kept alive), runs the scene's builder and
//      raises sceneLoaded
//   8. render (the current Renderer), then the input edges of this frame are cleared
// A phase calls only the behaviours that existed when it began; objects made during a
// phase get their first calls in the next phase that starts after.
class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine of this thread; Current() throws std::logic_error when none is.
    static Engine& Current();
    static Engine* CurrentOrNull();
    static bool HasCurrent() { return CurrentOrNull() != nullptr; }

    // Makes `engine` current on this thread until the scope closes (scopes nest; close them
    // before their engine is destroyed).
    class Scope {
      public:
        explicit Scope(Engine& engine);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        Engine* previous_;
    };

    // The run this engine is attached to (see GameRun): the run whose GameRun::Scope was open
    // when the engine was constructed, else the current engine's then, else its own.
    GameRun& gameRun() { return *run_; }

    // Unique among the engines of the process (never 0), so handles tell engines apart.
    std::uint32_t serial() const { return serial_; }

    // Runs one frame of `seconds` (rounded to clock ticks; negative counts as 0, more than
    // 1/3 s is cut to 1/3 s so a stall does not run hundreds of fixed steps).
    void Frame(double seconds);
    void FrameTicks(std::int64_t ticks);
    // Runs `frames` headless frames of exactly 1/60 s.
    void Run(int frames);

    // Scene graph.
    Node* CreateNode(std::string name, Node* parent = nullptr);
    // Destroys now (handles read null at once; OnDestroy and memory at the flush) or after
    // `delaySeconds` of game clock. Destroying a node destroys its subtree and components.
    void Destroy(Node* node, float delaySeconds = 0.0f);
    void Destroy(Behaviour* behaviour, float delaySeconds = 0.0f);
    // Live roots of all scenes (kept-alive ones included), in creation order.
    std::vector<Node*> roots() const;
    // First live, active node with this tag (depth first over roots); null when none.
    Node* FindWithTag(std::string_view tag) const;
    std::vector<Node*> FindAllWithTag(std::string_view tag) const;
    // Every live behaviour of type T on an active node, in scene order.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Node* r : roots()) {
            auto found = r->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), found.begin(), found.end());
        }
        return out;
    }
    // The controls registry: every live Control on a node active in the hierarchy, in scene
    // order, exactly as FindObjectsOfType<Control>() lists them (disabled ones included;
    // callers test `enabled`). The pointer's hit tests, the taps by name and the bot's aims
    // read it each frame, so it is kept instead of scanning the tree: it goes stale when a
    // control is added or destroyed, or when a subtree holding one is activated,
    // deactivated, moved to another parent or among its siblings, and is rebuilt at the next
    // read by a walk that enters only the subtrees holding controls. The reference holds
    // until the next change of the tree.
    const std::vector<Control*>& controls() const;
    // The drawing registry: every live SpriteRenderer and every live TextRenderer on a node
    // active in the hierarchy, each list in scene order exactly as
    // FindObjectsOfType<SpriteRenderer>() and FindObjectsOfType<TextRenderer>() list them
    // (disabled and hidden ones included; the renderer tests `enabled` and `visible`). The
    // renderer gathers each frame's pictures from it. It is kept like controls(): stale when
    // a renderer is added or destroyed, or a subtree holding one is activated, deactivated
    // or moved, and rebuilt at the next read by a walk of the subtrees holding renderers.
    // The reference holds until the next change of the tree.
    struct Drawables {
        std::vector<SpriteRenderer*> sprites;
        std::vector<TextRenderer*> texts;
    };
    const Drawables& drawables() const;
    // Counts the changes that make either registry stale (see controls() and drawables()):
    // while it stands still, no control or renderer was added, destroyed, activated,
    // deactivated or moved in the tree. For caches of parts of the tree, such as a scroll
    // area's list of what it clips.
    std::uint64_t registryVersion() const { return registryVersion_; }
    // Keeps the node's root alive across scene loads.
    void DontDestroyOnLoad(Node* node);

    // Scenes.
    void RegisterScene(int buildIndex, std::function<void()> builder);
    // Loads at this frame's flush (the last request of a frame wins).
    void LoadScene(int buildIndex);
    // Loads at once: used to start the first scene before the first frame.
    void LoadSceneNow(int buildIndex);
    int activeSceneIndex() const { return activeScene_; }
    bool HasScene(int buildIndex) const { return scenes_.count(buildIndex) > 0; }
    // Raised after a scene has been built, with its build index.
    Event<int> sceneLoaded;

    // Templates: a factory builds a node tree and returns its root, placed where the
    // template sits. The creation calls of the tree run after it has been placed.
    using Factory = std::function<Node*()>;
    void RegisterTemplate(std::string name, Factory factory);
    bool HasTemplate(std::string_view name) const;
    // At the template's own place; as a child of `parent` (keeping the world place) when
    // given. Throws std::out_of_range naming the template when it is not registered.
    Node* Instantiate(std::string_view name, Node* parent = nullptr);
    // At a world position with no rotation.
    Node* Instantiate(std::string_view name, glm::vec3 position, Node* parent = nullptr);
    Node* Instantiate(std::string_view name, glm::vec3 position, glm::quat rotation,
                      Node* parent = nullptr);

    // Sends OnApplicationPause(paused) to every live behaviour.
    void ApplicationPause(bool paused);

    // The game clock (Time reads the current engine's).
    const Clock& clock() const { return clock_; }
    void SetTargetFrameRate(int framesPerSecond) { clock_.targetFrameRate = framesPerSecond; }
    // What the static calls of Input, Camera::main and Random act on.
    InputState& input() { return *input_; }
    Camera& camera() { return camera_; }
    RandomState& random() { return random_; }

    // The engine's own value for `key` (an EngineLocal's), default-constructed on first use.
    template <class T>
    T& Local(std::size_t key) {
        if (key >= locals_.size()) locals_.resize(key + 1);
        std::shared_ptr<void>& value = locals_[key];
        if (!value) value = std::make_shared<T>();
        return *static_cast<T*>(value.get());
    }
    // A new key for Local: each EngineLocal takes one when the program starts.
    static std::size_t NewLocalKey();

    // Services.
    RoutineScheduler& routines() { return routines_; }
    TriggerSystem& triggers() { return triggers_; }
    TweenService& tweens() { return *tweens_; }
    Renderer& renderer() { return *renderer_; }
    Audio& audio() { return *audio_; }
    void SetRenderer(std::unique_ptr<Renderer> renderer);
    void SetAudio(std::unique_ptr<Audio> audio);

    // Where the frame is (for tests and diagnostics).
    enum class Phase { Idle, Start, Fixed, Update, Routines, Tweens, Flush, Render };
    Phase phase() const { return phase_; }

    // Objects destroyed but not yet released (memory still held), for tests.
    std::size_t pendingReleaseCount() const;

  private:
    friend class Node;
    friend class Behaviour;
    friend class Object;

    // Which object each slot holds. Slot 0 is never used, so a default handle resolves to
    // null. Ids count from 1 and are never reused, so a handle never matches a later object.
    struct ObjectTable {
        using Slot = detail::ObjectSlot;
        std::vector<Slot> slots{Slot{}};
        std::vector<std::uint32_t> free;
        std::uint64_t lastId = 0;
    };
    // The run a new engine attaches to (see gameRun()).
    static std::shared_ptr<GameRun> AttachRun();
    // Makes `engine` (may be null) the current one of this thread, with its object table.
    static void MakeCurrent(Engine* engine);

    void Register(Behaviour* behaviour);
    // The controls registry's bookkeeping: the count of controls in `node`'s subtree went
    // up or down by `delta` (added to it and to every ancestor), or `node`, holding some,
    // moved in the tree or changed its active flag.
    void CountControls(Node* node, int delta);
    // The same for sprite and text renderers (the drawing registry).
    void CountDrawables(Node* node, int delta);
    // `node` moved from under `oldParent` to its present parent: both counts follow it.
    void CountsMoved(Node* node, Node* oldParent);
    void CollectControls(const Node& node) const;
    void CollectDrawables(const Node& node) const;
    void Awaken(Node* node);
    void Deactivated(Node* node);
    void MarkDestroyed(Node* node);
    void MarkDestroyed(Behaviour* behaviour);
    void RunStarts();
    void RunFixedStep();
    void RunUpdates();
    void RunDelayedDestroys();
    void Flush();
    void ReleaseDead();
    void ReleaseDeadIn(std::vector<std::unique_ptr<Node>>& list);
    static bool Pinned(const Node& node);
    // Every behaviour in creation order (the dead ones too, until the flush drops them), in a
    // reused buffer.
    std::vector<Behaviour*> LiveBehaviours();
    // Calls `call` on each behaviour live when the pass began and still live when reached.
    template <class Call>
    void ForEachLiveBehaviour(Call call);
    Node* InstantiateUnplaced(std::string_view name, Node* parent,
                              std::vector<Handle<Behaviour>>& made);
    void AwakePlaced(std::vector<Handle<Behaviour>>& made);
    void CallOnDestroy();

    // The attached run, shared with the engines attached with it (not owned when it came
    // from a GameRun::Scope). First, so that the objects' last calls still reach it.
    std::shared_ptr<GameRun> run_;
    // Next, so that it outlives every object of the engine.
    ObjectTable objects_;
    std::uint32_t serial_;
    // The engines constructed on this thread and still alive, newest last (see Current).
    Engine* olderOnThread_ = nullptr;
    Engine* newerOnThread_ = nullptr;

    Clock clock_;
    std::unique_ptr<InputState> input_;
    Camera camera_;
    RandomState random_;
    // EngineLocal values by key; released after the scene graph.
    std::vector<std::shared_ptr<void>> locals_;

    std::vector<std::unique_ptr<Node>> roots_;
    // Creation order. Raw: a behaviour's memory goes only at the flush (ReleaseDead), which
    // first drops the dead ones from this list, and every destruction sets anyDestroyed_.
    std::vector<Behaviour*> behaviours_;
    // OnDestroy due at the flush. Raw: their handles already read null, and their memory
    // is kept until the flush has called them.
    std::vector<Behaviour*> destroyedBehaviours_;
    std::vector<Behaviour*> destroyBatch_;  // CallOnDestroy's spare buffer
    std::vector<Handle<Behaviour>> toStart_;
    std::vector<Handle<Behaviour>> startSpare_, laterSpare_;  // RunStarts' spare buffers
    struct DelayedDestroy {
        Handle<Object> target;
        bool isNode;
        std::int64_t tick;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<std::unique_ptr<Node>> graveyard_;
    std::vector<std::unique_ptr<Behaviour>> graveyardBehaviours_;

    std::map<int, std::function<void()>> scenes_;
    std::map<std::string, Factory, std::less<>> templates_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    int buildingTemplate_ = 0;  // > 0 while a factory runs: Awake waits
    std::vector<Handle<Behaviour>> awaitingPlacement_;
    std::vector<Behaviour*> phaseList_;  // spare buffer of the behaviour passes
    int passes_ = 0;                     // behaviour passes running (they may nest)

    // The controls registry (see controls()); rebuilt when stale.
    mutable std::vector<Control*> controls_;
    mutable bool controlsStale_ = true;
    // The drawing registry (see drawables()); rebuilt when stale.
    mutable Drawables drawables_;
    mutable bool drawablesStale_ = true;
    std::uint64_t registryVersion_ = 0;

    std::int64_t fixedTicks_ = 0;
    std::uint64_t nextOrder_ = 0;
    bool anyDestroyed_ = false;
    Phase phase_ = Phase::Idle;

    RoutineScheduler routines_;
    TriggerSystem triggers_;
    std::unique_ptr<TweenService> tweens_;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Audio> audio_;
};

// The static calls of the runtime, on the current engine.
void Destroy(Node* node, float delaySeconds = 0.0f);
void Destroy(Behaviour* behaviour, float delaySeconds = 0.0f);
// At the template's own place; as a child of `parent` (keeping that place) when given.
Node* Instantiate(std::string_view templateName, Node* parent = nullptr);
Node* Instantiate(std::string_view templateName, glm::vec3 position, Node* parent = nullptr);
Node* Instantiate(std::string_view templateName, glm::vec3 position, glm::quat rotation,
                  Node* parent = nullptr);
Node* FindWithTag(std::string_view tag);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Current().FindObjectsOfType<T>(includeInactive);
}
void DontDestroyOnLoad(Node* node);

}  // namespace orbrail

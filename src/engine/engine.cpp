/*
 * Drives the frame loop and the lifetime of the node tree. A frame moves the clock, starts new
 * behaviours, takes the fixed steps that are due, updates, runs routines and tweens, flushes and
 * renders. Destruction has two stages: marking makes an object read as dead at once, while
 * OnDestroy and the release of memory wait for the flush, which also performs scene loads. Code
 * that can call back into the game opens a Scope first, so that the static calls at the end reach
 * the right engine. Controls and drawables are counted up the tree as they come and go, and their
 * flat lists are rebuilt only when asked for after a change.
 */
#include "engine/engine.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <utility>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/renderer.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "platform/game_run.h"

namespace orbrail {
namespace {

// The engine the static calls act on, and the newest engine constructed on this thread
// (the head of the list through olderOnThread_).
thread_local Engine* tCurrentEngine = nullptr;
thread_local Engine* tNewestEngine = nullptr;

// Atomic because each thread may construct engines of its own; the first serial handed out is 1.
std::uint32_t NextEngineSerial() {
    static std::atomic<std::uint32_t> last{0};
    return ++last;
}

// A frame longer than this is cut short, so a stall does not run hundreds of fixed steps.
constexpr std::int64_t MAX_FRAME_TICKS = Time::TICKS_PER_SECOND / 3;

// A guard against scene builders or OnDestroy calls that keep destroying forever.
constexpr int MAX_FLUSH_ROUNDS = 64;

// Calls fn on a node before its descendants, depth first. There is no early exit: a search has to
// ignore later matches itself, as FindWithTag does.
template <class Fn>
void ForEachNode(Node* node, const Fn& fn) {
    fn(node);
    for (Node* c : node->children())
        ForEachNode(c, fn);
}

}  // namespace

// Picks the run in order: an open scope's, the current engine's, a new one. The scoped run is
// wrapped by aliasing an empty shared_ptr, which keeps no count, so that run must outlive the
// engine.
std::shared_ptr<GameRun> Engine::AttachRun() {
    // A scope's run belongs to whoever opened the scope: held, not owned.
    if (GameRun* scoped = GameRun::ScopedOrNull())
        return std::shared_ptr<GameRun>(std::shared_ptr<GameRun>(), scoped);
    // Engines constructed while another is current share its run.
    if (tCurrentEngine != nullptr) return tCurrentEngine->run_;
    return std::make_shared<GameRun>();
}

// AttachRun has to be called before MakeCurrent below: it looks at the engine that was current
// until now, and MakeCurrent then binds the run it returned.
Engine::Engine()
    : run_(AttachRun()),
      serial_(NextEngineSerial()),
      input_(std::make_unique<InputState>()),
      tweens_(std::make_unique<TweenService>()) {
    random_.Reseed(0);
    // Links this engine in as the newest of its thread. With A present, constructing B gives
    // B.older = A, A.newer = B, and B becomes the head.
    olderOnThread_ = tNewestEngine;
    if (olderOnThread_ != nullptr) olderOnThread_->newerOnThread_ = this;
    tNewestEngine = this;
    MakeCurrent(this);
    renderer_ = std::make_unique<NullRenderer>();
    audio_ = std::make_unique<SilentAudio>();
}

Engine::~Engine() {
    {
        // The objects' destructors run game code that reaches the engine through the
        // static calls.
        Scope scope(*this);
        // The nodes go without being marked destroyed: the registry is rebuilt from what
        // is left if the teardown's game code reads it.
        controlsStale_ = true;
        drawablesStale_ = true;
        ++registryVersion_;
        // Tweens, routines and triggers are cleared while the nodes they may refer to still exist.
        // The locals go last, so destructors run by the lines above can still reach them.
        tweens_->Clear();
        routines_.Clear();
        triggers_.Clear();
        roots_.clear();
        graveyard_.clear();
        graveyardBehaviours_.clear();
        locals_.clear();
    }
    // Engines may be destroyed in any order. With A, B, C from oldest to newest, destroying B
    // joins C.older to A and A.newer to C; destroying C makes B the head.
    if (newerOnThread_ != nullptr)
        newerOnThread_->olderOnThread_ = olderOnThread_;
    else if (tNewestEngine == this)
        tNewestEngine = olderOnThread_;
    if (olderOnThread_ != nullptr) olderOnThread_->newerOnThread_ = newerOnThread_;
    // The newest engine left on the thread takes over, or none when the list is empty.
    if (tCurrentEngine == this) MakeCurrent(tNewestEngine);
}

Engine& Engine::Current() {
    Engine* e = tCurrentEngine;
    if (e == nullptr) throw std::logic_error("no engine: construct an orbrail::Engine first");
    return *e;
}

Engine* Engine::CurrentOrNull() {
    return tCurrentEngine;
}

// Nested scopes on the same engine cost only a comparison, so methods that call each other can
// each open one.
Engine::Scope::Scope(Engine& engine) : previous_(tCurrentEngine) {
    if (previous_ != &engine) MakeCurrent(&engine);
}

// Compares with what is current now, not with the engine the scope was opened for, so a switch
// made inside the scope is undone as well.
Engine::Scope::~Scope() {
    if (tCurrentEngine != previous_) MakeCurrent(previous_);
}

// Keys are unique across engines and threads, counting up from 0.
std::size_t Engine::NewLocalKey() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

namespace detail {
thread_local constinit CurrentObjects tCurrentObjects;
}  // namespace detail

// The current engine, the bound run and the object slots must change together, so a switch has to
// go through here; assigning tCurrentEngine alone would leave the other two on the previous
// engine. Null resets all three.
void Engine::MakeCurrent(Engine* engine) {
    tCurrentEngine = engine;
    GameRun::BindEngineRun(engine != nullptr ? engine->run_.get() : nullptr);
    detail::tCurrentObjects = engine != nullptr
                                  ? detail::CurrentObjects{engine->serial_, &engine->objects_.slots}
                                  : detail::CurrentObjects{};
}

// Must not be null: FrameTicks calls the renderer unchecked.
void Engine::SetRenderer(std::unique_ptr<Renderer> renderer) {
    renderer_ = std::move(renderer);
}
void Engine::SetAudio(std::unique_ptr<Audio> audio) {
    audio_ = std::move(audio);
}

// Frames have a fixed length here, so the game time that passes does not depend on how fast the
// machine runs them.
void Engine::Run(int frames) {
    Scope scope(*this);
    for (int i = 0; i < frames; ++i)
        FrameTicks(Time::HEADLESS_FRAME_TICKS);
}

void Engine::Frame(double seconds) {
    FrameTicks(Time::SecondsToTicks(seconds));
}

void Engine::FrameTicks(std::int64_t ticks) {
    Scope scope(*this);
    // A negative duration counts as zero. A stall of one second counts as a third of a second, and
    // the rest is dropped rather than caught up later.
    ticks = std::clamp<std::int64_t>(ticks, 0, MAX_FRAME_TICKS);

    // 1. clock
    clock_.ticks += ticks;
    // Derived anew from the integer total instead of adding up floats, so rounding errors do not
    // accumulate over a long run.
    clock_.time = static_cast<float>(Time::TicksToSeconds(clock_.ticks));
    clock_.deltaTime = static_cast<float>(Time::TicksToSeconds(ticks));
    ++clock_.frameCount;

    // 2. start
    phase_ = Phase::Start;
    RunStarts();

    // 3. fixed steps, each followed by its trigger events
    phase_ = Phase::Fixed;
    // During fixed steps deltaTime holds the step's length, so code that reads it in FixedUpdate
    // gets the right value; the frame's own value is put back after the loop.
    const float frameDelta = clock_.deltaTime;
    // Compares running totals, so a remainder carries over to the next frame. With a step of, say,
    // 20 ticks and frames of 50, the first frame steps to 40 (two steps) and the second to 100
    // (three). A short frame may take none.
    while (fixedTicks_ + Time::FIXED_STEP_TICKS <= clock_.ticks) {
        fixedTicks_ += Time::FIXED_STEP_TICKS;
        clock_.deltaTime = clock_.fixedDeltaTime;
        RunFixedStep();
        triggers_.Step();
    }
    clock_.deltaTime = frameDelta;

    // 4. per-frame
    phase_ = Phase::Update;
    // Touches go before the updates, so Update sees what this frame's presses changed.
    DispatchTouchAreas();
    RunUpdates();

    // 5. routines and delayed calls
    phase_ = Phase::Routines;
    routines_.Run(clock_.ticks, clock_.frameCount);

    // 6. tweens
    phase_ = Phase::Tweens;
    tweens_->Step(clock_.ticks, clock_.frameCount);

    // 7. flush
    phase_ = Phase::Flush;
    // Before rendering, so destroyed objects and a replaced scene are gone from the picture of the
    // same frame.
    Flush();

    // 8. render
    phase_ = Phase::Render;
    renderer_->Render(*this);
    Input::EndFrame();
    phase_ = Phase::Idle;
}

std::vector<Behaviour*> Engine::LiveBehaviours() {
    // Dead ones stay in the copy (their memory waits for the flush, and every pass checks
    // alive()): a plain copy costs less than sorting them out.
    std::vector<Behaviour*> out = std::move(phaseList_);
    // Reuses the buffer of the last pass. A pass nested in another finds phaseList_ moved away and
    // fills a buffer of its own. Behaviours registered during the pass are not in the copy and
    // wait for the next one.
    out.assign(behaviours_.begin(), behaviours_.end());
    return out;
}

template <class Call>
void Engine::ForEachLiveBehaviour(Call call) {
    // Raw pointers are safe for the whole pass: no memory is released while a pass runs
    // (ReleaseDead waits for the frame's flush), and a behaviour destroyed meanwhile reads
    // alive() == false.
    std::vector<Behaviour*> list = LiveBehaviours();
    // Counts the passes under way, and ReleaseDead frees nothing while there is one. The
    // destructor lowers the count even when a call throws; otherwise memory would be held back
    // from then on.
    struct Pass {
        int& passes;
        explicit Pass(int& p) : passes(p) { ++passes; }
        ~Pass() { --passes; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
    } pass(passes_);
    for (Behaviour* b : list)
        if (b->alive()) call(*b);
    phaseList_ = std::move(list);  // keeps the capacity for the next pass
}

void Engine::RunStarts() {
    // The lists trade places with spare buffers, which keep their capacity: behaviours that
    // wait for their node to become active are looked at every frame.
    std::vector<Handle<Behaviour>> pending = std::move(toStart_);
    toStart_ = std::move(startSpare_);
    toStart_.clear();
    std::vector<Handle<Behaviour>> later = std::move(laterSpare_);
    later.clear();
    for (const auto& h : pending) {
        Behaviour* b = h.get();
        // The handle is null when the behaviour was destroyed before it could start.
        if (b == nullptr || b->started_) continue;
        // Not ready yet: it keeps its place for the next frame. With A inactive and B ready, and C
        // made by B's Start, the next list is A, C.
        if (!b->awoken_ || !b->isActiveAndEnabled()) {
            later.push_back(h);
            continue;
        }
        // Set before the call, so code that Start runs already finds the behaviour started.
        b->started_ = true;
        b->Start();
    }
    // Behaviours made during this pass start next frame, after the ones still waiting.
    later.insert(later.end(), toStart_.begin(), toStart_.end());
    laterSpare_ = std::move(toStart_);
    toStart_ = std::move(later);
    startSpare_ = std::move(pending);
}

void Engine::RunFixedStep() {
    // The state is checked right before each call, so a behaviour disabled by an earlier one in
    // the same pass is skipped. Requiring started_ keeps one created in mid-frame out until its
    // Start has run.
    ForEachLiveBehaviour([](Behaviour& b) {
        if (!b.noFixedUpdate_ && b.started_ && b.isActiveAndEnabled()) b.FixedUpdate();
    });
}

void Engine::RunUpdates() {
    ForEachLiveBehaviour([](Behaviour& b) {
        if (!b.noUpdate_ && b.started_ && b.isActiveAndEnabled()) b.Update();
    });
}

Node* Engine::CreateNode(std::string name, Node* parent) {
    Scope scope(*this);
    std::unique_ptr<Node> node(new Node());
    node->name = std::move(name);
    Node* raw = node.get();
    // A null or destroyed parent makes the node a root, so the new node is not lost with a dead
    // tree.
    if (parent != nullptr && parent->alive()) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(node));
    } else {
        roots_.push_back(std::move(node));
    }
    return raw;
}

// Needs a fully constructed behaviour with its node set, because the dynamic_casts ask for its
// final type. Awake comes last: it runs game code, which may destroy the behaviour again, and by
// then the counts and lists must already include it.
void Engine::Register(Behaviour* b) {
    Scope scope(*this);
    b->order_ = ++nextOrder_;
    if (!b->node_->alive()) {  // added to a destroyed node: dead from the start
        b->Invalidate();
        anyDestroyed_ = true;
        return;
    }
    behaviours_.emplace_back(b);
    toStart_.emplace_back(b);
    // The casts are done once here. The flags they set let the tree walks use static_cast and let
    // MarkDestroyed take back exactly what was counted.
    if (dynamic_cast<Control*>(b) != nullptr) {
        b->isControl_ = true;
        CountControls(b->node_, +1);
    }
    if (dynamic_cast<SpriteRenderer*>(b) != nullptr) {
        b->drawKind_ = 1;
    } else if (dynamic_cast<TextRenderer*>(b) != nullptr) {
        b->drawKind_ = 2;
    }
    if (b->drawKind_ != 0) CountDrawables(b->node_, +1);
    if (auto* collider = dynamic_cast<Collider*>(b)) triggers_.Register(collider);
    // Inside a template's factory Awake is held back until the tree has its parent and position.
    // On an inactive node it waits for Awaken.
    if (buildingTemplate_ > 0) {
        awaitingPlacement_.emplace_back(b);
    } else if (b->node_->activeInHierarchy()) {
        b->awoken_ = true;
        b->Awake();
    }
}

// Wakes what has not been awake yet in a subtree. The behaviours are gathered first and called
// afterwards, since Awake may add, move or destroy nodes, which would disturb the walk.
void Engine::Awaken(Node* node) {
    Scope scope(*this);
    if (buildingTemplate_ > 0) return;  // the template's placement awakens it
    std::vector<Handle<Behaviour>> due;
    ForEachNode(node, [&](Node* n) {
        if (!n->activeInHierarchy()) return;
        for (Behaviour* b : n->components())
            if (!b->awoken_) due.emplace_back(b);
    });
    for (const auto& h : due) {
        Behaviour* b = h.get();
        // Checked again, because an earlier Awake in this loop may have destroyed, woken or
        // deactivated this one.
        if (b == nullptr || b->awoken_ || !b->node_->activeInHierarchy()) continue;
        b->awoken_ = true;
        b->Awake();
    }
}

// Covers the whole subtree, since descendants become inactive together with their ancestor.
void Engine::Deactivated(Node* node) {
    Scope scope(*this);
    ForEachNode(node, [&](Node* n) {
        for (Behaviour* b : n->components())
            routines_.StopAll(*b);
    });
}

void Engine::Destroy(Node* node, float delaySeconds) {
    if (node == nullptr || !node->alive()) return;
    Scope scope(*this);
    // Due times are looked at in Flush, so the node goes at the end of the first frame whose clock
    // has reached them. Until then it is fully alive. A zero or negative delay marks it at once.
    if (delaySeconds > 0.0f) {
        delayedDestroys_.push_back(
            {Handle<Object>(node), true, clock_.ticks + Time::SecondsToTicks(delaySeconds)});
        return;
    }
    MarkDestroyed(node);
}

// Removes one component; its node and the node's other components stay.
void Engine::Destroy(Behaviour* behaviour, float delaySeconds) {
    if (behaviour == nullptr || !behaviour->alive()) return;
    Scope scope(*this);
    if (delaySeconds > 0.0f) {
        delayedDestroys_.push_back(
            {Handle<Object>(behaviour), false, clock_.ticks + Time::SecondsToTicks(delaySeconds)});
        return;
    }
    MarkDestroyed(behaviour);
}

void Engine::MarkDestroyed(Behaviour* b) {
    // A second destroy does nothing, which keeps the counts from being lowered twice.
    if (!b->alive()) return;
    if (b->isControl_) CountControls(b->node_, -1);
    if (b->drawKind_ != 0) CountDrawables(b->node_, -1);
    // OnDestroy is paired with Awake: a behaviour that was never awake goes without the call.
    if (b->awoken_) destroyedBehaviours_.push_back(b);
    b->Invalidate();
    anyDestroyed_ = true;
}

// Marks the node's components, then its children's subtrees, then the node itself, so OnDestroy is
// later called on a parent's components before those of its children. Nothing is unlinked here;
// the count updates still need the parent chain.
void Engine::MarkDestroyed(Node* node) {
    if (!node->alive()) return;
    for (const auto& c : node->components_)
        MarkDestroyed(c.get());
    for (const auto& child : node->children_)
        MarkDestroyed(child.get());
    node->Invalidate();
    node->worldValid_ = 0;  // a dead node's world values are recomputed on each read
    node->activeCache_ = -1;
    anyDestroyed_ = true;
}

// A destroyed root stays in roots_ until the flush, so it is filtered out here. The result is a
// copy, which stays valid when roots are added.
std::vector<Node*> Engine::roots() const {
    std::vector<Node*> out;
    for (const auto& r : roots_)
        if (r->alive()) out.push_back(r.get());
    return out;
}

// Adds delta to the node itself and to its ancestors: a control on a grandchild of a root raises
// three counts by 1. The new version number tells holders of cached walks, such as ScrollArea, to
// walk again.
void Engine::CountControls(Node* node, int delta) {
    for (Node* n = node; n != nullptr; n = n->parent_)
        n->controlsBelow_ = static_cast<std::uint32_t>(static_cast<int>(n->controlsBelow_) + delta);
    controlsStale_ = true;
    ++registryVersion_;
}

void Engine::CountDrawables(Node* node, int delta) {
    for (Node* n = node; n != nullptr; n = n->parent_)
        n->drawablesBelow_ =
            static_cast<std::uint32_t>(static_cast<int>(n->drawablesBelow_) + delta);
    drawablesStale_ = true;
    ++registryVersion_;
}

// To be called when node->parent_ is already the new parent. The subtree's totals leave the old
// chain and join the new one; an ancestor common to both loses and regains them, ending unchanged.
// The lists go stale even then, because their order may differ.
void Engine::CountsMoved(Node* node, Node* oldParent) {
    const std::uint32_t controls = node->controlsBelow_;
    const std::uint32_t drawables = node->drawablesBelow_;
    // A subtree without controls or drawables does not affect the lists, so they stay valid.
    if (controls == 0 && drawables == 0) return;
    for (Node* n = oldParent; n != nullptr; n = n->parent_) {
        n->controlsBelow_ -= controls;
        n->drawablesBelow_ -= drawables;
    }
    for (Node* n = node->parent_; n != nullptr; n = n->parent_) {
        n->controlsBelow_ += controls;
        n->drawablesBelow_ += drawables;
    }
    if (controls > 0) controlsStale_ = true;
    if (drawables > 0) drawablesStale_ = true;
    ++registryVersion_;
}

void Engine::CollectControls(const Node& node) const {
    // The order of Node::CollectInChildren: the node's own components, then each child's
    // subtree; a subtree without controls is skipped whole.
    if (node.controlsBelow_ == 0 || !node.alive() || !node.activeInHierarchy()) return;
    // The static_cast relies on isControl_, which Register sets only after a successful
    // dynamic_cast.
    for (const auto& c : node.components_)
        if (c->isControl_ && c->alive()) controls_.push_back(static_cast<Control*>(c.get()));
    for (const auto& c : node.children_)
        CollectControls(*c);
}

void Engine::CollectDrawables(const Node& node) const {
    // The order of Node::CollectInChildren, as CollectControls keeps it.
    if (node.drawablesBelow_ == 0 || !node.alive() || !node.activeInHierarchy()) return;
    for (const auto& c : node.components_) {
        if (c->drawKind_ == 0 || !c->alive()) continue;
        if (c->drawKind_ == 1) {
            drawables_.sprites.push_back(static_cast<SpriteRenderer*>(c.get()));
        } else {
            drawables_.texts.push_back(static_cast<TextRenderer*>(c.get()));
        }
    }
    for (const auto& c : node.children_)
        CollectDrawables(*c);
}

// Rebuilt when a change has marked it stale. The reference stays good, but a later call may refill
// the lists, so do not loop over them while calling this again after creating or destroying
// renderers.
const Engine::Drawables& Engine::drawables() const {
    if (drawablesStale_) {
        drawables_.sprites.clear();
        drawables_.texts.clear();
        for (const auto& r : roots_)
            CollectDrawables(*r);
        drawablesStale_ = false;
    }
    return drawables_;
}

// Kept and refilled in the same way as drawables(), with the same limit on looping over it.
const std::vector<Control*>& Engine::controls() const {
    if (controlsStale_) {
        controls_.clear();
        for (const auto& r : roots_)
            CollectControls(*r);
        controlsStale_ = false;
    }
    return controls_;
}

// Gives the first active match in scene order, or null. Later roots are not walked once one has
// matched.
Node* Engine::FindWithTag(std::string_view tag) const {
    Node* found = nullptr;
    for (Node* r : roots()) {
        ForEachNode(r, [&](Node* n) {
            if (found == nullptr && n->tag == tag && n->activeInHierarchy()) found = n;
        });
        if (found != nullptr) break;
    }
    return found;
}

std::vector<Node*> Engine::FindAllWithTag(std::string_view tag) const {
    std::vector<Node*> out;
    for (Node* r : roots())
        ForEachNode(r, [&](Node* n) {
            if (n->tag == tag && n->activeInHierarchy()) out.push_back(n);
        });
    return out;
}

// The mark goes on the root because a scene change looks at roots only. The whole tree is
// therefore kept, not just this node.
void Engine::DontDestroyOnLoad(Node* node) {
    if (node != nullptr && node->alive()) node->root()->keepAlive_ = true;
}

// Registering an index again replaces its builder.
void Engine::RegisterScene(int buildIndex, std::function<void()> builder) {
    scenes_[buildIndex] = std::move(builder);
}

// Only notes the request; the next flush carries it out. Of several requests before that flush the
// last one wins. An unknown index throws and leaves an earlier request in place.
void Engine::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex))
        throw std::out_of_range("LoadScene: no scene with build index " +
                                std::to_string(buildIndex));
    pendingScene_ = buildIndex;
}

// Flushes at once, which also runs due delayed destroys and waiting OnDestroy calls. From inside a
// behaviour pass the old objects die now, but their memory waits for the frame's own flush.
void Engine::LoadSceneNow(int buildIndex) {
    Scope scope(*this);
    LoadScene(buildIndex);
    Flush();
}

void Engine::RegisterTemplate(std::string name, Factory factory) {
    templates_[std::move(name)] = std::move(factory);
}

bool Engine::HasTemplate(std::string_view name) const {
    return templates_.count(name) > 0;
}

Node* Engine::InstantiateUnplaced(std::string_view name, Node* parent,
                                  std::vector<Handle<Behaviour>>& made) {
    auto it = templates_.find(name);
    if (it == templates_.end())
        throw std::out_of_range("Instantiate: no template named '" + std::string(name) + "'");
    // Sets an enclosing template's list aside, so that `made` receives only the behaviours of this
    // factory.
    std::vector<Handle<Behaviour>> outer = std::move(awaitingPlacement_);
    awaitingPlacement_.clear();
    ++buildingTemplate_;
    Node* root = nullptr;
    try {
        root = it->second();
    } catch (...) {
        // Without this a throwing factory would leave the depth above zero, and later behaviours
        // would be held back from Awake.
        --buildingTemplate_;
        awaitingPlacement_ = std::move(outer);
        throw;
    }
    --buildingTemplate_;
    made = std::move(awaitingPlacement_);
    awaitingPlacement_ = std::move(outer);
    // Parented before the caller runs AwakePlaced, so Awake already sees the final parent.
    if (root != nullptr && parent != nullptr) root->SetParent(parent, true);
    return root;
}

void Engine::AwakePlaced(std::vector<Handle<Behaviour>>& made) {
    // When template A's factory instantiates B, B arrives here at depth 1 and its behaviours join
    // A's list. They wake at depth 0, once A has been placed.
    if (buildingTemplate_ > 0) {  // inside an outer template: it awakens the whole tree
        awaitingPlacement_.insert(awaitingPlacement_.end(), made.begin(), made.end());
        return;
    }
    for (const auto& h : made) {
        Behaviour* b = h.get();
        // Those on inactive nodes are left for Awaken.
        if (b == nullptr || b->awoken_ || !b->node_->activeInHierarchy()) continue;
        b->awoken_ = true;
        b->Awake();
    }
}

Node* Engine::Instantiate(std::string_view name, Node* parent) {
    Scope scope(*this);
    std::vector<Handle<Behaviour>> made;
    Node* root = InstantiateUnplaced(name, parent, made);
    AwakePlaced(made);
    return root;
}

Node* Engine::Instantiate(std::string_view name, glm::vec3 position, Node* parent) {
    // glm takes w first, so this is the identity rotation.
    return Instantiate(name, position, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
}

Node* Engine::Instantiate(std::string_view name, glm::vec3 position, glm::quat rotation,
                          Node* parent) {
    Scope scope(*this);
    std::vector<Handle<Behaviour>> made;
    Node* root = InstantiateUnplaced(name, parent, made);
    // A factory may return null; then nothing is placed and the caller gets null. Otherwise the
    // position is set after parenting and before Awake.
    if (root != nullptr) {
        root->SetPosition(position);
        root->SetRotation(rotation);
    }
    AwakePlaced(made);
    return root;
}

void Engine::ApplicationPause(bool paused) {
    Scope scope(*this);
    ForEachLiveBehaviour([paused](Behaviour& b) {
        // Looser than the update passes: a behaviour that is disabled or has not started yet is
        // told as well, provided it has been awake and its node is active.
        if (b.awoken_ && b.node_->activeInHierarchy()) b.OnApplicationPause(paused);
    });
}

// A dead node counts as one here, however large the subtree that goes with it.
std::size_t Engine::pendingReleaseCount() const {
    return graveyard_.size() + graveyardBehaviours_.size();
}

// Looks through the whole subtree, because releasing a node frees its components and descendants
// with it; one pin anywhere holds all of it.
bool Engine::Pinned(const Node& node) {
    if (node.pins_ > 0) return true;
    for (const auto& c : node.components_)
        if (c->pins_ > 0) return true;
    for (const auto& c : node.children_)
        if (Pinned(*c)) return true;
    return false;
}

void Engine::ReleaseDeadIn(std::vector<std::unique_ptr<Node>>& list) {
    for (auto it = list.begin(); it != list.end();) {
        Node& n = **it;
        // A dead node moves out whole, subtree included, so it is not searched further. Within a
        // live node the dead components are taken out one by one before its children are visited.
        if (!n.alive()) {
            graveyard_.push_back(std::move(*it));
            it = list.erase(it);
            continue;
        }
        for (auto c = n.components_.begin(); c != n.components_.end();) {
            if (!(*c)->alive()) {
                graveyardBehaviours_.push_back(std::move(*c));
                c = n.components_.erase(c);
            } else {
                ++c;
            }
        }
        ReleaseDeadIn(n.children_);
        ++it;
    }
}

void Engine::ReleaseDead() {
    // Spares quiet frames the walk of the tree. The graveyards below are looked at regardless,
    // since something kept back earlier may have lost its pins by now.
    if (anyDestroyed_) {
        anyDestroyed_ = false;
        ReleaseDeadIn(roots_);
        // Before any memory goes: the dead ones are still readable here.
        std::erase_if(behaviours_, [](const Behaviour* b) { return !b->alive(); });
    }
    // A pass over the behaviours holds raw pointers (a scene loaded at once from inside
    // one): the memory waits for the frame's own flush.
    if (passes_ > 0) return;
    // Colliders still in an overlap pair keep their memory until the exit is delivered.
    std::erase_if(graveyard_, [](const std::unique_ptr<Node>& n) { return !Pinned(*n); });
    std::erase_if(graveyardBehaviours_,
                  [](const std::unique_ptr<Behaviour>& b) { return b->pins_ == 0; });
}

void Engine::RunDelayedDestroys() {
    if (delayedDestroys_.empty()) return;
    std::vector<DelayedDestroy> due;
    std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
        // Already destroyed by other means: the entry is dropped.
        if (!d.target) return true;
        if (d.tick > clock_.ticks) return false;
        due.push_back(d);
        return true;
    });
    for (const auto& d : due) {
        Object* o = d.target.get();
        // With a node and its child both due, marking the node kills the child too, and the
        // child's handle then gives null.
        if (o == nullptr) continue;
        // The handle knows only an Object, so the flag stored by Destroy decides which type to
        // cast to.
        if (d.isNode)
            MarkDestroyed(static_cast<Node*>(o));
        else
            MarkDestroyed(static_cast<Behaviour*>(o));
    }
}

void Engine::CallOnDestroy() {
    // OnDestroy calls may destroy more; those are called in the same flush.
    // The batch and the list trade buffers, so a flush allocates nothing once both grew.
    std::vector<Behaviour*> batch = std::move(destroyBatch_);
    while (!destroyedBehaviours_.empty()) {
        batch.clear();
        // The swap leaves an empty list for OnDestroy to add to while the batch is being walked.
        // Those additions form the next batch.
        batch.swap(destroyedBehaviours_);
        for (Behaviour* b : batch)
            b->OnDestroy();
    }
    batch.clear();
    destroyBatch_ = std::move(batch);
    // Routines are collected and memory released only after the last OnDestroy, so those calls can
    // still read other objects that died in the same flush.
    routines_.Collect();
    ReleaseDead();
}

void Engine::Flush() {
    RunDelayedDestroys();
    CallOnDestroy();
    for (int round = 0; round < MAX_FLUSH_ROUNDS && pendingScene_ >= 0; ++round) {
        // Taken out before the builder runs, so a builder or a sceneLoaded listener may request
        // another scene; the next round loads it. A request left after the last round stays
        // pending for a later flush.
        const int index = std::exchange(pendingScene_, -1);
        for (const auto& r : roots_)
            if (r->alive() && !r->keepAlive_) MarkDestroyed(r.get());
        // The old scene's OnDestroy calls finish before the new scene is built, so they do not
        // meet its objects.
        CallOnDestroy();
        // Set before the builder is called, so it already sees its own index as the active scene.
        activeScene_ = index;
        scenes_.at(index)();
        sceneLoaded.Raise(index);
        CallOnDestroy();
    }
}

// The static calls.
void Destroy(Node* node, float delaySeconds) {
    // Acts on the calling thread's current engine, like the functions below, and throws
    // std::logic_error when there is none.
    Engine::Current().Destroy(node, delaySeconds);
}
void Destroy(Behaviour* behaviour, float delaySeconds) {
    Engine::Current().Destroy(behaviour, delaySeconds);
}
Node* Instantiate(std::string_view templateName, Node* parent) {
    return Engine::Current().Instantiate(templateName, parent);
}
Node* Instantiate(std::string_view templateName, glm::vec3 position, Node* parent) {
    return Engine::Current().Instantiate(templateName, position, parent);
}
Node* Instantiate(std::string_view templateName, glm::vec3 position, glm::quat rotation,
                  Node* parent) {
    return Engine::Current().Instantiate(templateName, position, rotation, parent);
}
Node* FindWithTag(std::string_view tag) {
    return Engine::Current().FindWithTag(tag);
}
void DontDestroyOnLoad(Node* node) {
    Engine::Current().DontDestroyOnLoad(node);
}

}  // namespace orbrail

#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/object.h"
#include "engine/routine.h"

namespace orbrail {

class Collider;
class Node;

// Base of every component attached to a node. The engine calls, in this order of a life:
//   Awake()        once, inside AddComponent (or when the node first becomes active, or
//                  after a template has been placed)
//   Start()        once, at the beginning of the first frame after Awake in which the
//                  behaviour is enabled and its node active (never in the frame it was made)
//   FixedUpdate()  every fixed step of 0.02 s, then the trigger events of that step
//   Update()       once per frame
//   OnDestroy()    at the flush of the frame in which it (or its node) was destroyed
// plus OnTriggerEnter/Exit after fixed steps and OnApplicationPause when the app is paused
// or resumed. Disabled behaviours (enabled = false) and behaviours of inactive nodes get
// no Start, Update, FixedUpdate or trigger calls; their routines and delayed calls go on
// (deactivating the node stops the routines, not the delayed calls).
class Behaviour : public Object {
  public:
    ~Behaviour() override;

    bool enabled = true;

    Node* node() const { return node_; }
    // Enabled and on a node that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    virtual void Awake() {}
    virtual void Start() {}
    // The base versions do nothing and mark the behaviour, so that the engine's passes leave
    // it out from then on (most behaviours have no per-frame or fixed-step work, and a pass
    // over every behaviour of a level runs each frame). An override never calls them.
    virtual void Update() { noUpdate_ = true; }
    virtual void FixedUpdate() { noFixedUpdate_ = true; }
    virtual void OnTriggerEnter(const Collider& /*other*/) {}
    virtual void OnTriggerExit(const Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnDestroy() {}

    // Routines (see routine.h). Starting on a behaviour whose node is inactive does
    // nothing and returns a handle that is not running.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle routine);
    void StopAllRoutines();

    // Delayed calls of this object's own operations, by name. `name` identifies the call
    // for CancelInvoke / IsInvoking; `call` is what runs. They run in the routine phase
    // (delay <= 0: the next frame's), die with this behaviour, and go on while it is
    // disabled or its node inactive. A repeating call first runs after `delay`, then every
    // `interval` seconds of game clock (at most once per frame; interval <= 0: every frame).
    void Invoke(std::string name, float delay, std::function<void()> call);
    void InvokeRepeating(std::string name, float delay, float interval, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    template <class T>
    T* GetComponent() const;

  private:
    friend class Node;
    friend class Engine;

    Node* node_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool noUpdate_ = false;       // Update is the base one: the update pass skips it
    bool noFixedUpdate_ = false;  // FixedUpdate is the base one: the fixed pass skips it
    bool isControl_ = false;      // a Control: counted in its nodes' controlsBelow_ while alive
    // A SpriteRenderer (1) or TextRenderer (2), counted in its nodes' drawablesBelow_ while
    // alive; 0 for everything else.
    std::uint8_t drawKind_ = 0;
    std::uint64_t order_ = 0;  // creation order; ties in every engine phase go by it
};

}  // namespace orbrail

// Node is needed by every user of Behaviour; node.h defines Behaviour::GetComponent.
#include "engine/node.h"

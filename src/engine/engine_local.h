#pragma once

#include <cstddef>

#include "engine/engine.h"
#include "engine/object.h"

namespace orbrail {

// A value that each engine holds its own of: a static EngineLocal is the way game code keeps
// state that would otherwise be process-wide (a "last played" setting, a registry of a
// scene). Reading it acts on the current engine's value, default-constructed there on first
// use; it throws std::logic_error when no engine is current.
template <class T>
class EngineLocal {
  public:
    EngineLocal() : key_(Engine::NewLocalKey()) {}
    EngineLocal(const EngineLocal&) = delete;
    EngineLocal& operator=(const EngineLocal&) = delete;

    T& get() const { return Engine::Current().Local<T>(key_); }
    T& get(Engine& engine) const { return engine.Local<T>(key_); }
    // The current engine's value; null when no engine is current.
    T* find() const {
        Engine* e = Engine::CurrentOrNull();
        return e != nullptr ? &e->Local<T>(key_) : nullptr;
    }
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }

  private:
    std::size_t key_;
};

// The single object of its kind in the current engine's scene, as a static member:
// `static inline Instance<MainController> instance;`, set in Awake with `instance = this`.
// It reads like a Handle<T> of the current engine: null when that object is gone, when none
// was set, and when no engine is current, so two engines each see only their own.
template <class T>
class Instance {
  public:
    Instance() = default;
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // `instance = this`, `instance = nullptr`, `instance = handle` (not `= {}`: ambiguous).
    Instance& operator=(Handle<T> object) {
        slot_.get() = object;
        return *this;
    }
    void Reset() {
        if (Engine* e = Engine::CurrentOrNull()) slot_.get(*e).Reset();
    }

    Handle<T> handle() const {
        Engine* e = Engine::CurrentOrNull();
        return e != nullptr ? slot_.get(*e) : Handle<T>();
    }
    operator Handle<T>() const { return handle(); }  // NOLINT: reads like a handle
    T* get() const { return handle().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const Instance& a, std::nullptr_t) { return a.get() == nullptr; }
    friend bool operator==(const Instance& a, const Handle<T>& b) { return a.handle() == b; }
    friend bool operator==(const Instance& a, const T* b) { return a.get() == b; }

  private:
    EngineLocal<Handle<T>> slot_;
};

}  // namespace orbrail

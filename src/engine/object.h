#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace orbrail {

class Engine;

// Base of everything the engine owns that game code can refer to across frames (nodes and
// behaviours). An object belongs to the engine current when it was made; it has an id unique
// within that engine (never reused, counted from 1 in each engine, so ids and their order do
// not depend on what other engines did before), and a slot in that engine's object table
// while it is alive. Destroying an object clears its slot at once, so every Handle to it
// reads null from then on; its memory is released later, at the frame's flush.
class Object {
  public:
    // Throws std::logic_error when no engine is current.
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Never 0, never reused within the object's engine.
    std::uint64_t id() const { return id_; }
    // False from the moment the object is destroyed.
    bool alive() const { return alive_; }
    // The engine that owns the object (it outlives every object it owns).
    Engine& engine() const { return *engine_; }

  protected:
    // Clears the table slot (handles read null from now on). Idempotent.
    void Invalidate();

  private:
    template <class T>
    friend class Handle;
    friend class Engine;
    friend class TriggerSystem;

    Engine* engine_ = nullptr;
    std::uint32_t slot_ = 0;
    std::uint32_t engineSerial_ = 0;  // Engine::serial() of engine_
    std::uint64_t id_ = 0;
    bool alive_ = true;
    // While positive the flush keeps the memory although the object is dead (the trigger
    // system pins colliders until their last exit events are delivered).
    int pins_ = 0;
};

namespace detail {
// One entry of an engine's object table: the object in the slot and its id (null and 0 when
// the slot is free).
struct ObjectSlot {
    Object* object = nullptr;
    std::uint64_t id = 0;
};
// The object table of the engine current on this thread, kept beside the current engine
// (Engine::Scope and the engine's life set both), so that resolving a handle, which game code
// does millions of times a level, is a few loads inline. serial 0: no engine is current.
struct CurrentObjects {
    std::uint32_t serial = 0;
    const std::vector<ObjectSlot>* slots = nullptr;
};
extern thread_local constinit CurrentObjects tCurrentObjects;

// The object in `slot` of the current engine's table when that engine is the one with
// `engineSerial` and the slot still holds `id`; null otherwise (no engine current, another
// engine current, or the object destroyed).
inline Object* ResolveObject(std::uint32_t engineSerial, std::uint32_t slot, std::uint64_t id) {
    const CurrentObjects& current = tCurrentObjects;
    if (id == 0 || current.serial != engineSerial || current.serial == 0) return nullptr;
    const std::vector<ObjectSlot>& slots = *current.slots;
    if (slot >= slots.size()) return nullptr;
    const ObjectSlot& s = slots[slot];
    return s.id == id ? s.object : nullptr;
}
}  // namespace detail

// A generation-checked reference: reads null as soon as its object is destroyed. Copyable,
// comparable, cheap. Converts to a handle of a base class. Default-constructed: null.
// It resolves only while its object's engine is current, so one engine never reaches the
// objects of another.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) {  // NOLINT: implicit on purpose, like a pointer
        if (object != nullptr && object->alive()) {
            slot_ = object->slot_;
            engine_ = object->engineSerial_;
            id_ = object->id_;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : slot_(other.slot_), engine_(other.engine_), id_(other.id_) {}

    T* get() const {
        Object* object = detail::ResolveObject(engine_, slot_, id_);
        return object != nullptr ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // The id of the object this handle was made from (0 for a null handle); stays after
    // the object is destroyed, so handles compare equal to the same (dead) object.
    std::uint64_t id() const { return id_; }

    void Reset() { *this = Handle(); }

    friend bool operator==(const Handle& a, const Handle& b) {
        return a.id_ == b.id_ && a.engine_ == b.engine_;
    }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    template <class U>
    friend class Handle;

    std::uint32_t slot_ = 0;
    std::uint32_t engine_ = 0;  // serial of the object's engine
    std::uint64_t id_ = 0;
};

// Dynamic handle cast: null unless the object is alive and a T.
template <class T, class U>
Handle<T> HandleCast(const Handle<U>& handle) {
    return Handle<T>(dynamic_cast<T*>(handle.get()));
}

}  // namespace orbrail

template <class T>
struct std::hash<orbrail::Handle<T>> {
    std::size_t operator()(const orbrail::Handle<T>& h) const noexcept {
        return std::hash<std::uint64_t>()(h.id());
    }
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

namespace orbrail {

// Base of everything the engine owns that game code can refer to across frames (nodes and
// behaviours). Each object has a process-unique id that is never reused, and a slot in the
// object table while it is alive. Destroying an object clears its slot at once, so every
// Handle to it reads null from then on; its memory is released later, at the frame's flush.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Never 0, never reused within the process.
    std::uint64_t id() const { return id_; }
    // False from the moment the object is destroyed.
    bool alive() const { return alive_; }

  protected:
    // Clears the table slot (handles read null from now on). Idempotent.
    void Invalidate();

  private:
    template <class T>
    friend class Handle;
    friend class Engine;
    friend class TriggerSystem;

    std::uint32_t slot_ = 0;
    std::uint64_t id_ = 0;
    bool alive_ = true;
    // While positive the flush keeps the memory although the object is dead (the trigger
    // system pins colliders until their last exit events are delivered).
    int pins_ = 0;
};

namespace detail {
// The object in `slot` when its id is still `id`; null otherwise.
Object* ResolveObject(std::uint32_t slot, std::uint64_t id);
}  // namespace detail

// A generation-checked reference: reads null as soon as its object is destroyed. Copyable,
// comparable, cheap. Converts to a handle of a base class. Default-constructed: null.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* object) {  // NOLINT: implicit on purpose, like a pointer
        if (object != nullptr && object->alive()) {
            slot_ = object->slot_;
            id_ = object->id_;
        }
    }
    template <class U>
    requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& other)
        : slot_(other.slot_), id_(other.id_) {}

    T* get() const {
        Object* object = detail::ResolveObject(slot_, id_);
        return object != nullptr ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    // The id of the object this handle was made from (0 for a null handle); stays after
    // the object is destroyed, so handles compare equal to the same (dead) object.
    std::uint64_t id() const { return id_; }

    void Reset() { *this = Handle(); }

    friend bool operator==(const Handle& a, const Handle& b) { return a.id_ == b.id_; }
    friend bool operator==(const Handle& a, std::nullptr_t) { return a.get() == nullptr; }

  private:
    template <class U>
    friend class Handle;

    std::uint32_t slot_ = 0;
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

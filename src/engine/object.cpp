/*
 * Enters each object in its engine's slot table at construction and releases the slot for reuse
 * once, at the latest in the destructor.
 */
#include "engine/object.h"

#include "engine/engine.h"

namespace orbrail {

Object::Object() {
    Engine& e = Engine::Current();
    Engine::ObjectTable& t = e.objects_;
    engine_ = &e;
    engineSerial_ = e.serial_;
    id_ = ++t.lastId;
    if (!t.free.empty()) {
        slot_ = t.free.back();
        t.free.pop_back();
    } else {
        slot_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[slot_] = {this, id_};
}

Object::~Object() {
    Invalidate();
}

void Object::Invalidate() {
    // Without this return, destroying an already invalidated object would clear a slot that a
    // newer object may hold by then.
    if (!alive_) return;
    alive_ = false;
    Engine::ObjectTable& t = engine_->objects_;
    t.slots[slot_] = {};
    t.free.push_back(slot_);
}

}  // namespace orbrail

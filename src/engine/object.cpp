#include "engine/object.h"

#include <vector>

namespace orbrail {
namespace {

// The object table. Slot 0 is never used, so a default handle resolves to null. Ids come
// from a counter that is never reset, so a handle can never match a later object, even
// across engines.
struct Table {
    struct Slot {
        Object* object = nullptr;
        std::uint64_t id = 0;
    };
    std::vector<Slot> slots{Slot{}};
    std::vector<std::uint32_t> free;
    std::uint64_t lastId = 0;
};

Table& TheTable() {
    static Table table;
    return table;
}

}  // namespace

Object::Object() {
    Table& t = TheTable();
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
    if (!alive_) return;
    alive_ = false;
    Table& t = TheTable();
    t.slots[slot_] = {};
    t.free.push_back(slot_);
}

namespace detail {
Object* ResolveObject(std::uint32_t slot, std::uint64_t id) {
    if (id == 0) return nullptr;
    const Table& t = TheTable();
    if (slot >= t.slots.size()) return nullptr;
    const auto& s = t.slots[slot];
    return s.id == id ? s.object : nullptr;
}
}  // namespace detail

}  // namespace orbrail

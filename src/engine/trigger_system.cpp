/*
 * Builds a volume for each usable collider, lets the grid find overlapping pairs, and compares
 * them with the last step's to send exits and enters. Pairs store ids, which Find resolves by
 * binary search at the time of use, so a collider that has left the list gives null. A stored pair
 * holds one pin on each collider and its node: Step takes it when the pair begins, and Step,
 * Unregister or Clear returns it when the pair goes.
 */
#include "engine/trigger_system.h"

#include <algorithm>
#include <cmath>

#include "engine/collider.h"
#include "engine/node.h"

namespace orbrail {
namespace {

// Step asks this before VolumeOf, which reads the node without a null test.
bool Takes(const Collider& c) {
    return c.alive() && c.enabled && c.node() != nullptr && c.node()->alive() &&
           c.node()->activeInHierarchy();
}

using Kind = TriggerSystem::Kind;

// The casts need a fully built collider: run from the base constructor, they would both fail and
// give Other.
Kind KindOf(const Collider& c) {
    if (dynamic_cast<const CircleCollider*>(&c) != nullptr) return Kind::Circle;
    if (dynamic_cast<const BoxCollider*>(&c) != nullptr) return Kind::Box;
    return Kind::Other;
}

// A collider of neither kind is a point: a circle of radius 0.
Volume VolumeOf(const Collider& c, Kind kind) {
    const Node& node = *c.node();
    Volume v;
    const glm::vec3 centre = c.offset == glm::vec2(0.0f)
                                 ? node.WorldOrigin()
                                 : node.TransformPoint(glm::vec3(c.offset, 0.0f));
    v.centre = {centre.x, centre.y};
    const glm::vec3 scale = node.lossyScale();
    if (kind == Kind::Circle) {
        const auto* circle = static_cast<const CircleCollider*>(&c);
        v.shape = Volume::Shape::Circle;
        // The larger axis scale wins, so the shape stays a circle: radius 0.5 at scale (2, -3)
        // gives 1.5.
        v.radius = circle->radius * std::max(std::abs(scale.x), std::abs(scale.y));
    } else if (kind == Kind::Box) {
        const auto* box = static_cast<const BoxCollider*>(&c);
        v.shape = Volume::Shape::Box;
        v.halfSize = 0.5f * box->size * glm::abs(glm::vec2(scale.x, scale.y));
        const glm::vec3 xAxis = node.rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
        v.angle = std::atan2(xAxis.y, xAxis.x);
    }
    return v;
}

// Tells every enabled behaviour of `self`'s node about `other`.
template <class Call>
void Deliver(Collider& self, const Collider& other, std::vector<Behaviour*>& receivers, Call call) {
    // The collider's enabled flag is not tested, so a pair ended by disabling it can still report
    // the exit.
    if (!self.alive() || self.node() == nullptr || !self.node()->alive()) return;
    self.node()->CollectComponents(receivers);
    for (Behaviour* b : receivers) {
        // Tested just before each call, because an earlier handler may have destroyed or disabled
        // this behaviour.
        const Handle<Behaviour> h(b);
        if (h && b->isActiveAndEnabled()) call(*b, other);
    }
}

}  // namespace

Volume TriggerVolume(const Collider& collider) {
    return VolumeOf(collider, KindOf(collider));
}

void TriggerSystem::Register(Collider* collider) {
    // Ids grow with creation, so appending keeps the list sorted.
    colliders_.push_back({collider->id(), collider, KindOf(*collider)});
}

void TriggerSystem::Unregister(Collider* collider) {
    auto it = std::lower_bound(colliders_.begin(), colliders_.end(), collider->id(),
                               [](const Entry& e, std::uint64_t id) { return e.id < id; });
    if (it != colliders_.end() && it->id == collider->id()) colliders_.erase(it);
    // A collider freed while still paired (engine teardown) leaves its pairs.
    const std::uint64_t id = collider->id();
    std::erase_if(current_, [&](const auto& p) {
        if (p.first != id && p.second != id) return false;
        // Only the partner is unpinned, as this collider is already off the list. Pin does not
        // touch current_, so it may run during the erase.
        Pin(p.first == id ? p.second : p.first, -1);
        return true;
    });
}

Collider* TriggerSystem::Find(std::uint64_t id) const {
    auto it = std::lower_bound(colliders_.begin(), colliders_.end(), id,
                               [](const Entry& e, std::uint64_t x) { return e.id < x; });
    return it != colliders_.end() && it->id == id ? it->collider : nullptr;
}

void TriggerSystem::Pin(std::uint64_t id, int delta) {
    if (Collider* c = Find(id)) {
        c->pins_ += delta;
        if (c->node() != nullptr) c->node()->pins_ += delta;
    }
}

void TriggerSystem::Step() {
    volumes_.clear();
    volumeOwners_.clear();
    for (std::uint32_t i = 0; i < colliders_.size(); ++i) {
        const Collider& c = *colliders_[i].collider;
        if (!Takes(c)) continue;
        volumes_.push_back(VolumeOf(c, colliders_[i].kind));
        // Maps the dense volume index back to the collider: with the second of three skipped,
        // volume 1 belongs to colliders_[2].
        volumeOwners_.push_back(i);
    }
    grid_.Find(volumes_, indexPairs_);
    next_.clear();
    next_.reserve(indexPairs_.size());
    for (const auto& [i, j] : indexPairs_) {
        // colliders_ is sorted by id, and i < j index it in order: first < second.
        next_.emplace_back(colliders_[volumeOwners_[i]].id, colliders_[volumeOwners_[j]].id);
    }
    // Index order is id order, so next_ is already sorted like the index pairs.

    auto& ended = ended_;
    auto& begun = begun_;
    ended.clear();
    begun.clear();
    // Both lists must be sorted. From {(1,2), (1,3)} to {(1,3), (2,4)}, (1,2) ended and (2,4)
    // began.
    std::set_difference(current_.begin(), current_.end(), next_.begin(), next_.end(),
                        std::back_inserter(ended));
    std::set_difference(next_.begin(), next_.end(), current_.begin(), current_.end(),
                        std::back_inserter(begun));
    // Pins are taken before any handler runs, and they count per pair: a collider in three pairs
    // holds three.
    for (const auto& p : begun) {
        Pin(p.first, +1);
        Pin(p.second, +1);
    }
    current_.swap(next_);

    // Events go out after the whole step has been computed.
    for (const auto& [a, b] : ended) {
        Collider* ca = Find(a);
        Collider* cb = Find(b);
        if (ca != nullptr && cb != nullptr) {
            Deliver(*ca, *cb, receivers_,
                    [](Behaviour& x, const Collider& o) { x.OnTriggerExit(o); });
            Deliver(*cb, *ca, receivers_,
                    [](Behaviour& x, const Collider& o) { x.OnTriggerExit(o); });
        }
        // Released only after both sides were told, since the handlers receive references to these
        // colliders.
        Pin(a, -1);
        Pin(b, -1);
    }
    for (const auto& [a, b] : begun) {
        Collider* ca = Find(a);
        Collider* cb = Find(b);
        if (ca == nullptr || cb == nullptr) continue;
        Deliver(*ca, *cb, receivers_, [](Behaviour& x, const Collider& o) { x.OnTriggerEnter(o); });
        Deliver(*cb, *ca, receivers_, [](Behaviour& x, const Collider& o) { x.OnTriggerEnter(o); });
    }
}

void TriggerSystem::Clear() {
    // Pins go back before the list is emptied, as it is the record of who holds them. Pairs still
    // touching at a later Step would enter again.
    for (const auto& [a, b] : current_) {
        Pin(a, -1);
        Pin(b, -1);
    }
    current_.clear();
}

}  // namespace orbrail

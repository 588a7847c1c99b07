/*
 * Animates nodes and plain values over game time. The Tween functions build an item and hand it to
 * the current engine's service, whose Step advances the items, applies the eased progress and runs
 * the completion callbacks. Callbacks may start or stop tweens during a Step, so new items wait in
 * a second list and stopped ones are merely marked; both are settled once the loop is over. Times
 * are held in clock ticks, and a tween first moves in a frame after the one that created it.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/catmull_rom.h"
#include "engine/easing.h"
#include "engine/engine.h"
#include "engine/time.h"

namespace orbrail {
namespace {

// Samples per Catmull-Rom section of a MoveAlong curve.
constexpr int PATH_SAMPLES_PER_SECTION = 16;

TweenService& Service() {
    return Engine::Current().tweens();
}

// Moves the completion callback out of `options`, so build one item per options object. Zero,
// negative or non-finite seconds become 0 ticks, and such a tween ends on its first active step.
TweenService::Item MakeItem(Node& node, TweenService::Item::Kind kind, float seconds,
                            TweenOptions& options) {
    TweenService::Item item;
    item.node = Handle<Node>(&node);
    item.kind = kind;
    item.durationTicks = Time::SecondsToTicks(seconds);
    item.delayTicks = Time::SecondsToTicks(options.delay);
    item.ease = EaseByName(options.ease);
    item.onComplete = std::move(options.onComplete);
    return item;
}

// The curve through `points` (the end points mirrored, as for paths), as a polyline that
// starts at the first point and ends at the last.
std::vector<glm::vec3> CurveThrough(const std::vector<glm::vec3>& points) {
    std::vector<glm::vec3> out;
    if (points.empty()) return out;
    out.push_back(points.front());
    if (points.size() < 2) return out;
    std::vector<glm::vec3> c;
    // A section needs a neighbour on both sides, so each end gets a mirrored extra point: from 0
    // and 1 on an axis, the one before is -1.
    c.push_back(points[0] + (points[0] - points[1]));
    c.insert(c.end(), points.begin(), points.end());
    const std::size_t n = points.size();
    c.push_back(points[n - 1] + (points[n - 1] - points[n - 2]));
    // n points give n - 1 sections. `k` starts at 1 because a section's start is already in the
    // list; three points yield 1 + 2 * 16 = 33 samples.
    for (std::size_t s = 0; s + 3 < c.size(); ++s)
        for (int k = 1; k <= PATH_SAMPLES_PER_SECTION; ++k)
            out.push_back(CatmullRomPoint(c[s], c[s + 1], c[s + 2], c[s + 3],
                                          static_cast<float>(k) / PATH_SAMPLES_PER_SECTION));
    return out;
}

// Finds the point at distance `arc` along the polyline; the path must not be empty. With lengths
// {0, 2, 5} and arc 3, the search stops at index 2 and the result lies a third of the way from
// point 1 to point 2.
glm::vec3 PointAtArc(const TweenService::Item& item, float arc) {
    const auto& p = item.path;
    const auto& len = item.pathLength;
    // Written so that a NaN arc or length (a path too long for a float) ends at an end point
    // instead of searching outside the lengths: then 0 < arc < len.back() holds below.
    if (p.size() == 1 || !(arc > 0.0f)) return p.front();
    if (!(arc < len.back())) return p.back();
    const auto it = std::upper_bound(len.begin(), len.end(), arc);
    // len[i-1] <= arc < len[i]; the clamp keeps a list of lengths that is not sorted (NaN
    // among them) inside it.
    const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - len.begin()), 1,
                                                  len.size() - 1);
    const float segment = len[i] - len[i - 1];
    // Repeated points make a segment of zero length, which must not be divided by.
    const float f = segment > 0.0f ? (arc - len[i - 1]) / segment : 0.0f;
    return p[i - 1] + (p[i] - p[i - 1]) * f;
}

}  // namespace

TweenId Tween::MoveTo(Node& node, glm::vec3 target, float seconds, TweenOptions options) {
    auto item = MakeItem(node, TweenService::Item::Kind::Move, seconds, options);
    item.to = target;
    return Service().Add(std::move(item));
}

TweenId Tween::MoveLocalTo(Node& node, glm::vec3 target, float seconds, TweenOptions options) {
    auto item = MakeItem(node, TweenService::Item::Kind::MoveLocal, seconds, options);
    item.to = target;
    return Service().Add(std::move(item));
}

TweenId Tween::MoveAlong(Node& node, std::vector<glm::vec3> points, float speed,
                         TweenOptions options) {
    auto item = MakeItem(node, TweenService::Item::Kind::Path, 0.0f, options);
    item.path = CurveThrough(points);
    item.pathLength.assign(item.path.size(), 0.0f);
    // Running distance from the start, one entry per sample, which lets progress follow distance
    // rather than sample number.
    for (std::size_t i = 1; i < item.path.size(); ++i)
        item.pathLength[i] = item.pathLength[i - 1] + glm::distance(item.path[i - 1], item.path[i]);
    const float length = item.pathLength.empty() ? 0.0f : item.pathLength.back();
    item.speed = speed;
    // Length 6 at speed 2 takes 3 s, or 900000 ticks. A speed that is zero, negative or not finite
    // gives 0 ticks, so the node goes to the path's end on the first active step.
    item.durationTicks =
        speed > 0.0f && std::isfinite(speed) ? Time::SecondsToTicks(length / speed) : 0;
    // Placed at the start at once, even when a delay holds back the movement.
    if (!item.path.empty()) node.SetPosition(item.path.front());
    return Service().Add(std::move(item));
}

// The owner's transform is left alone; it ties the tween to a node's lifetime and lets StopAll
// find it.
TweenId Tween::Value(Node& owner, float from, float to, float seconds,
                     std::function<void(float)> onUpdate, TweenOptions options) {
    auto item = MakeItem(owner, TweenService::Item::Kind::Value, seconds, options);
    item.valueFrom = from;
    item.valueTo = to;
    item.onUpdate = std::move(onUpdate);
    return Service().Add(std::move(item));
}

TweenId Tween::ScaleTo(Node& node, glm::vec3 scale, float seconds, TweenOptions options) {
    auto item = MakeItem(node, TweenService::Item::Kind::Scale, seconds, options);
    item.to = scale;
    return Service().Add(std::move(item));
}

void Tween::Stop(TweenId id) {
    Service().Stop(id);
}
void Tween::StopAll(Node& node) {
    Service().StopAll(node);
}
bool Tween::IsTweening(const Node& node) {
    return Service().IsTweening(node);
}
bool Tween::IsRunning(TweenId id) {
    return Service().IsRunning(id);
}

TweenId TweenService::Add(Item item) {
    item.id = ++nextId_;
    // The delay and the duration both count from this tick, not from the first Step that sees the
    // item.
    item.startTick = Time::ticks();
    item.createdFrame = Time::frameCount();
    const TweenId id = item.id;
    (stepping_ ? added_ : items_).push_back(std::move(item));
    return id;
}

// Marks the item without calling onComplete or erasing it, as this may be called from a callback
// inside Step's loop.
void TweenService::Stop(TweenId id) {
    for (auto* list : {&items_, &added_})
        for (Item& i : *list)
            if (i.id == id) i.stopped = true;
}

void TweenService::StopAll(const Node& node) {
    for (auto* list : {&items_, &added_})
        for (Item& i : *list)
            if (i.node.id() == node.id()) i.stopped = true;
}

bool TweenService::IsTweening(const Node& node) const {
    for (const auto* list : {&items_, &added_})
        for (const Item& i : *list)
            if (!i.stopped && i.node.id() == node.id()) return true;
    return false;
}

// False for an unknown id, and for a tween whose node is gone even before Step removes it.
bool TweenService::IsRunning(TweenId id) const {
    for (const auto* list : {&items_, &added_})
        for (const Item& i : *list)
            if (i.id == id) return !i.stopped && i.node;
    return false;
}

std::size_t TweenService::count() const {
    std::size_t n = 0;
    for (const auto* list : {&items_, &added_})
        for (const Item& i : *list)
            n += !i.stopped && i.node ? 1 : 0;
    return n;
}

// The caller must have checked that the node is alive. Progress of 0.25 from 10 to 20 gives 12.5.
// Eased values outside 0..1 overshoot the end values, except on a path, where PointAtArc stops at
// its ends.
void TweenService::Apply(Item& item, float eased) {
    Node* node = item.node.get();
    const bool end = eased == 1.0f;  // the exact end value, not an interpolation
    switch (item.kind) {
        case Item::Kind::Move:
            node->SetPosition(end ? item.to : item.from + (item.to - item.from) * eased);
            break;
        case Item::Kind::MoveLocal:
            node->SetLocalPosition(end ? item.to : item.from + (item.to - item.from) * eased);
            break;
        case Item::Kind::Scale:
            node->SetLocalScale(end ? item.to : item.from + (item.to - item.from) * eased);
            break;
        case Item::Kind::Path:
            if (!item.path.empty())
                node->SetPosition(PointAtArc(item, eased * item.pathLength.back()));
            break;
        case Item::Kind::Value:
            if (item.onUpdate)
                item.onUpdate(end ? item.valueTo
                                  : item.valueFrom + (item.valueTo - item.valueFrom) * eased);
            break;
    }
}

void TweenService::Step(std::int64_t nowTick, std::int64_t frame) {
    stepping_ = true;
    // Items are not added to items_ while stepping, so references stay valid.
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& item = items_[i];
        if (item.stopped) continue;
        Node* node = item.node.get();
        if (node == nullptr) {  // the node was destroyed: stop silently
            item.stopped = true;
            continue;
        }
        if (frame <= item.createdFrame) continue;
        // Negative while the delay lasts. Started at tick 10000 with a delay of 5000 and a
        // duration of 20000, tick 20000 gives 5000 elapsed and progress 0.25.
        const std::int64_t elapsed = nowTick - item.startTick - item.delayTicks;
        if (elapsed < 0) continue;
        // The start value is read when the delay is over, so the tween sets out from wherever the
        // node is by then.
        if (!item.begun) {
            item.begun = true;
            if (item.kind == Item::Kind::Move) item.from = node->position();
            if (item.kind == Item::Kind::MoveLocal) item.from = node->localPosition();
            if (item.kind == Item::Kind::Scale) item.from = node->localScale();
        }
        // A duration of 0 is done at once, which also keeps it away from the division below.
        const bool done = elapsed >= item.durationTicks;
        const float p = done ? 1.0f
                             : static_cast<float>(static_cast<double>(elapsed) /
                                                  static_cast<double>(item.durationTicks));
        // The last step bypasses the ease, so the exact end is reached whatever the ease returns
        // for 1.
        Apply(item, done ? 1.0f : item.ease(p));
        // onUpdate may have stopped this tween or destroyed its node; in either case onComplete is
        // not called.
        if (done && !item.stopped) {
            // Set before the callback, so inside onComplete this tween already counts as finished.
            item.stopped = true;
            if (item.onComplete && item.node) {
                auto complete = std::move(item.onComplete);
                complete();
            }
        }
    }
    stepping_ = false;
    // Erasing waits until no reference into the list is in use. Tweens added during the loop then
    // follow in the order they were added; one stopped meanwhile is dropped by the next Step.
    std::erase_if(items_, [](const Item& i) { return i.stopped || !i.node; });
    for (Item& i : added_)
        items_.push_back(std::move(i));
    added_.clear();
}

}  // namespace orbrail

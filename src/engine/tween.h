#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/object.h"

namespace orbrail {

class Node;

// Options of a tween, set by chaining: TweenOptions().Ease("easeOutSine").OnComplete(f).
// (Designated initializers that leave fields out trip -Wmissing-field-initializers.)
struct TweenOptions {
    std::string ease = "linear";       // see easing.h; unknown names ease linearly
    float delay = 0.0f;                // game seconds before the tween begins
    std::function<void()> onComplete;  // after the end value has been applied

    TweenOptions& Ease(std::string name) {
        ease = std::move(name);
        return *this;
    }
    TweenOptions& Delay(float seconds) {
        delay = seconds;
        return *this;
    }
    TweenOptions& OnComplete(std::function<void()> call) {
        onComplete = std::move(call);
        return *this;
    }
};

// Identifies a running tween; 0 is none.
using TweenId = std::uint64_t;

// The tweens of the current engine. Each tween belongs to a node: it stops silently (no
// more callbacks) when the node is destroyed, and StopAll(node) stops them without calling
// back. Tweens advance in the engine's tween phase, from the frame after the one they were
// started in; the start value is taken when the tween begins (after its delay). A tween of
// time <= 0 jumps to its end value in its first phase. At the end the exact end value is
// applied, then onComplete runs.
class Tween {
  public:
    // Moves the node's world (MoveTo) or local (MoveLocalTo) position to `target`.
    static TweenId MoveTo(Node& node, glm::vec3 target, float seconds, TweenOptions options = {});
    static TweenId MoveLocalTo(Node& node, glm::vec3 target, float seconds,
                               TweenOptions options = {});
    // Moves the node along the Catmull-Rom curve through `points` (world positions, the
    // node jumps to the first) at `speed` world units per second of arc length; the ease
    // shapes the progress along the arc. onComplete is the arrival callback. Fewer than two
    // points: the node is put on the point (if any) and arrives in the next tween phase.
    static TweenId MoveAlong(Node& node, std::vector<glm::vec3> points, float speed,
                             TweenOptions options = {});
    // Tweens a value from `from` to `to`, calling onUpdate with each value (the last call
    // has exactly `to`).
    static TweenId Value(Node& owner, float from, float to, float seconds,
                         std::function<void(float)> onUpdate, TweenOptions options = {});
    // Scales the node's local scale to `scale`.
    static TweenId ScaleTo(Node& node, glm::vec3 scale, float seconds, TweenOptions options = {});
    static TweenId ScaleTo(Node& node, float scale, float seconds, TweenOptions options = {}) {
        return ScaleTo(node, glm::vec3(scale), seconds, std::move(options));
    }

    static void Stop(TweenId id);
    static void StopAll(Node& node);
    static bool IsTweening(const Node& node);
    static bool IsRunning(TweenId id);
};

// Storage and stepping of tweens; owned by the engine.
class TweenService {
  public:
    struct Item {
        TweenId id = 0;
        Handle<Node> node;
        enum class Kind { Move, MoveLocal, Path, Value, Scale } kind = Kind::Value;
        glm::vec3 from{0.0f}, to{0.0f};
        float valueFrom = 0.0f, valueTo = 0.0f;
        std::vector<glm::vec3> path;    // Path: sampled polyline
        std::vector<float> pathLength;  // Path: arc length up to each point
        float speed = 0.0f;
        std::int64_t startTick = 0;  // when created
        std::int64_t delayTicks = 0;
        std::int64_t durationTicks = 0;
        std::int64_t createdFrame = 0;
        bool begun = false;
        bool stopped = false;
        float (*ease)(float) = nullptr;
        std::function<void(float)> onUpdate;
        std::function<void()> onComplete;
    };

    TweenId Add(Item item);
    void Stop(TweenId id);
    void StopAll(const Node& node);
    bool IsTweening(const Node& node) const;
    bool IsRunning(TweenId id) const;
    std::size_t count() const;

    // The tween phase.
    void Step(std::int64_t nowTick, std::int64_t frame);
    void Clear() { items_.clear(); }

  private:
    void Apply(Item& item, float eased);
    std::vector<Item> items_;
    std::vector<Item> added_;  // started during Step
    bool stepping_ = false;
    TweenId nextId_ = 0;
};

}  // namespace orbrail

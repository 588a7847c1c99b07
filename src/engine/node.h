#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Engine;

// A scene object: name, tag, active flag, parent and children, a transform and its
// components (behaviours). Nodes are owned by the engine (roots) or by their parent; game
// code keeps Handle<Node> across frames, never a Node*.
//
// Transform: local position, rotation and scale relative to the parent. World values are
// cached per node and recomputed lazily on read: a local change or a new parent marks the
// node and its subtree stale (see the cache fields below). Units: world units, rotations as
// quaternions or Euler angles in degrees (applied z, then x, then y, as the editor shows them).
class Node final : public Object {
  public:
    // Makes a node in the active scene, under `parent` when given (local position 0).
    static Node* Create(std::string name = "Node", Node* parent = nullptr);

    ~Node() override;

    std::string name;
    std::string tag = "Untagged";

    Handle<Node> handle() { return Handle<Node>(this); }

    // Active flags. Deactivating stops every routine of the behaviours in the subtree;
    // activating runs the creation calls that waited for it.
    void SetActive(bool active);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;

    // Hierarchy. SetParent(nullptr) makes the node a root of its scene. With
    // keepWorldPosition the world position, rotation and scale stay as they were.
    Node* parent() const { return parent_; }
    void SetParent(Node* parent, bool keepWorldPosition = true);
    // Live children in sibling order (destroyed ones are left out).
    std::vector<Node*> children() const;
    std::size_t childCount() const { return children().size(); }
    Node* child(std::size_t index) const;
    // First live direct child with this name; null when none.
    Node* FindChild(std::string_view childName) const;
    int siblingIndex() const;
    void SetSiblingIndex(int index);
    Node* root();

    // Transform, local.
    glm::vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        Moved();
    }
    glm::quat localRotation() const { return localRotation_; }
    void SetLocalRotation(glm::quat q) {
        localRotation_ = glm::normalize(q);
        Moved();
    }
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 localScale() const { return localScale_; }
    void SetLocalScale(glm::vec3 s) {
        localScale_ = s;
        Moved();
    }
    void SetLocalScale(float s) { SetLocalScale(glm::vec3(s)); }

    // Transform, world.
    glm::vec3 position() const;
    void SetPosition(glm::vec3 world);
    glm::quat rotation() const;
    void SetRotation(glm::quat world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(glm::vec3 degrees);
    // Product of the scales up the hierarchy (ignores rotation, like a lossy scale).
    glm::vec3 lossyScale() const;
    // Rotates by Euler angles in degrees about the world axes (world = true) or the node's
    // own axes.
    void Rotate(glm::vec3 degrees, bool world = true);
    // Rotate(degrees, world) with the turn given as EulerRotation(degrees), for callers
    // that turn by the same angles frame after frame and keep the quaternion.
    void Rotate(const glm::quat& turn, bool world = true);
    // The rotation of Euler angles in degrees (z, then x, then y).
    static glm::quat EulerRotation(glm::vec3 degrees);
    glm::mat4 localToWorld() const;
    glm::vec3 TransformPoint(glm::vec3 local) const;
    // TransformPoint(0): the world point of the node's origin, computed as the world
    // matrix's translation column alone when that matrix is not cached (zeros may differ in
    // sign). The trigger volumes read it each fixed step for nodes that moved since.
    glm::vec3 WorldOrigin() const;
    glm::vec3 InverseTransformPoint(glm::vec3 world) const;

    // Components. AddComponent runs the creation call (Awake) at once when the node is
    // active in the hierarchy (and not inside a template being built); otherwise when it
    // becomes so.
    template <class T, class... Args>
    requires std::is_base_of_v<Behaviour, T> T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    // First live component of type T (or derived); null when none.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this node first; inactive nodes are skipped unless includeInactive.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Node* c : children())
            if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    // Every live component, in the order added.
    std::vector<Behaviour*> components() const;
    // The same into `out` (cleared first), whose capacity a caller keeps between calls.
    void CollectComponents(std::vector<Behaviour*>& out) const;

  private:
    friend class Engine;
    friend class Behaviour;

    Node() = default;
    void Attach(std::unique_ptr<Behaviour> component);

    // The local transform changed: every cached world value of this node and its subtree
    // is stale. Cheap when nothing was cached (a node with no valid bit has a subtree with
    // none, see worldValid_).
    void Moved() {
        if (worldValid_ != 0 || !alive()) InvalidateWorld();
    }
    void InvalidateWorld();
    // The active flag of this node or an ancestor changed, or the parent did.
    void InvalidateActive();
    // The cached world values, each brought up to date first.
    const glm::mat4& WorldMatrix() const;
    const glm::mat4& WorldInverse() const;
    const glm::quat& WorldRotation() const;
    // glm::inverse(WorldRotation()), kept for the children that turn in world axes each
    // frame under a parent that holds still.
    const glm::quat& WorldRotationInverse() const;
    const glm::vec3& WorldScale() const;
    // Keeps a value computed for a dead node from being reused: a dead node leaves its
    // parent's child list at the flush, so a later move of the parent would not reach it.
    void Validate(std::uint8_t bit) const {
        if (alive()) worldValid_ |= bit;
    }

    // GetComponents<T>() of this node, then of each live child's subtree, in order; walks
    // the lists in place (the scene scans for controls run every frame).
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (const auto& c : components_)
            if (c->alive())
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (const auto& c : children_)
            if (c->alive()) c->CollectInChildren<T>(out, includeInactive);
    }

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Behaviour>> components_;
    bool activeSelf_ = true;
    bool keepAlive_ = false;  // survives scene loads (roots only)
    // Live Control components in this node's subtree (this node's own included), active or
    // not: the engine's controls registry walks only subtrees where this is not 0, and a
    // change to a subtree where it is 0 leaves the registry as it is.
    std::uint32_t controlsBelow_ = 0;
    // The same count for sprite and text renderers (the drawing registry's).
    std::uint32_t drawablesBelow_ = 0;

    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};

    // World cache. A set bit in worldValid_ means that value is up to date. Computing a
    // node's value reads its parent's value first (the matrix for position and matrix),
    // so a node with any valid bit has live ancestors with valid bits: a node with none
    // has a subtree with none, which lets an invalidation stop there.
    static constexpr std::uint8_t VALID_MATRIX = 1, VALID_INVERSE = 2, VALID_ROTATION = 4,
                                  VALID_SCALE = 8, VALID_POSITION = 16, VALID_ROTATION_INVERSE = 32;
    mutable std::uint8_t worldValid_ = 0;
    // activeInHierarchy() cached: -1 unknown, else 0 or 1. Same rule as the world cache: a
    // known value needs known values in the live ancestors, and dead nodes never keep one.
    mutable std::int8_t activeCache_ = -1;
    mutable glm::vec3 worldPosition_{0.0f};
    mutable glm::vec3 worldScale_{1.0f};
    mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::quat worldRotationInverse_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable glm::mat4 worldMatrix_{1.0f};
    mutable glm::mat4 worldInverse_{1.0f};
};

template <class T>
T* Behaviour::GetComponent() const {
    return node_->GetComponent<T>();
}

}  // namespace orbrail

#include "engine/node.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/engine.h"

namespace orbrail {
namespace {

// glm::angleAxis, without the sine and cosine of a zero angle: sin(±0) is ±0 and cos(±0)
// is 1 exactly, so the answer is the same to the bit. A marble rolling in the play plane
// turns about z by zero every frame.
glm::quat AngleAxis(float radians, const glm::vec3& axis) {
    if (radians == 0.0f) return glm::quat(1.0f, axis * (radians * 0.5f));
    return glm::angleAxis(radians, axis);
}

// Euler angles in degrees, applied z, then x, then y (rotation = Ry * Rx * Rz).
glm::quat EulerToQuat(glm::vec3 degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = AngleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = AngleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = AngleAxis(r.z, glm::vec3(0, 0, 1));
    return glm::normalize(qy * qx * qz);
}

// EulerToQuat, keeping the last answer of the thread: the marbles of a chain turn by the
// same angles one after the other (same speed, same stretch of path), and each answer costs
// three sines and cosines. The input is matched bit for bit, so the answer is exactly the
// one EulerToQuat gives.
glm::quat QuatFromEuler(glm::vec3 degrees) {
    thread_local glm::vec3 lastDegrees{NAN};
    thread_local glm::quat lastQuat{1.0f, 0.0f, 0.0f, 0.0f};
    if (std::memcmp(&degrees, &lastDegrees, sizeof degrees) != 0) {
        lastQuat = EulerToQuat(degrees);
        lastDegrees = degrees;
    }
    return lastQuat;
}

float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
}

glm::vec3 EulerFromQuat(glm::quat q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));  // m[column][row]
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    const float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // looking straight up or down: put the whole turn in y
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    const glm::vec3 d = glm::degrees(glm::vec3(x, y, z));
    return {Wrap360(d.x), Wrap360(d.y), Wrap360(d.z)};
}

// glm's matrix × (p, 1), term by term in its order, so the result is the same to the bit,
// but inline: positions go through a parent's matrix several times per marble and frame.
inline glm::vec3 MapPoint(const glm::mat4& m, const glm::vec3& p) {
    return glm::vec3((m[0] * p.x + m[1] * p.y) + (m[2] * p.z + m[3] * 1.0f));
}

float SafeDiv(float a, float b) {
    return b != 0.0f ? a / b : 0.0f;
}

}  // namespace

Node* Node::Create(std::string name, Node* parent) {
    return Engine::Current().CreateNode(std::move(name), parent);
}

Node::~Node() {
    // Components first: their destructors may still read the node.
    components_.clear();
    children_.clear();
}

bool Node::activeInHierarchy() const {
    if (activeCache_ >= 0) return activeCache_ != 0;
    const bool active = activeSelf_ && (parent_ == nullptr || parent_->activeInHierarchy());
    if (alive()) activeCache_ = active ? 1 : 0;
    return active;
}

void Node::InvalidateActive() {
    activeCache_ = -1;
    for (const auto& c : children_)
        // A live child with nothing cached has nothing cached below it either.
        if (c->activeCache_ >= 0 || !c->alive()) c->InvalidateActive();
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active || !alive()) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    InvalidateActive();
    if (controlsBelow_ > 0) engine().controlsStale_ = true;
    if (drawablesBelow_ > 0) engine().drawablesStale_ = true;
    if (controlsBelow_ > 0 || drawablesBelow_ > 0) ++engine().registryVersion_;
    const bool now = activeInHierarchy();
    if (was && !now) engine().Deactivated(this);
    if (!was && now) engine().Awaken(this);
}

void Node::SetParent(Node* parent, bool keepWorldPosition) {
    if (parent == parent_ || !alive()) return;
    for (const Node* p = parent; p != nullptr; p = p->parent_)
        if (p == this) throw std::invalid_argument("Node::SetParent: '" + name + "' under itself");

    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    const bool was = activeInHierarchy();

    Engine& engine = this->engine();
    std::vector<std::unique_ptr<Node>>& from = parent_ ? parent_->children_ : engine.roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    from.erase(it);
    std::vector<std::unique_ptr<Node>>& to = parent ? parent->children_ : engine.roots_;
    to.push_back(std::move(self));
    Node* const oldParent = parent_;
    parent_ = parent;
    engine.CountsMoved(this, oldParent);
    InvalidateWorld();
    InvalidateActive();

    if (keepWorldPosition) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        SetLocalScale(glm::vec3(SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y),
                                SafeDiv(worldScale.z, ps.z)));
    }
    const bool now = activeInHierarchy();
    if (was && !now) engine.Deactivated(this);
    if (!was && now) engine.Awaken(this);
}

std::vector<Node*> Node::children() const {
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (const auto& c : children_)
        if (c->alive()) out.push_back(c.get());
    return out;
}

Node* Node::child(std::size_t index) const {
    const auto live = children();
    return index < live.size() ? live[index] : nullptr;
}

Node* Node::FindChild(std::string_view childName) const {
    for (const auto& c : children_)
        if (c->alive() && c->name == childName) return c.get();
    return nullptr;
}

int Node::siblingIndex() const {
    if (!parent_) return 0;
    int i = 0;
    for (const auto& c : parent_->children_) {
        if (c.get() == this) return i;
        if (c->alive()) ++i;
    }
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& list = parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    list.erase(it);
    // Count live siblings to find the slot.
    auto pos = list.begin();
    for (int live = 0; pos != list.end() && live < index; ++pos)
        if ((*pos)->alive()) ++live;
    list.insert(pos, std::move(self));
    if (controlsBelow_ > 0) engine().controlsStale_ = true;
    if (drawablesBelow_ > 0) engine().drawablesStale_ = true;
    if (controlsBelow_ > 0 || drawablesBelow_ > 0) ++engine().registryVersion_;
}

Node* Node::root() {
    Node* n = this;
    while (n->parent_)
        n = n->parent_;
    return n;
}

glm::vec3 Node::localEulerAngles() const {
    return EulerFromQuat(localRotation_);
}
void Node::SetLocalEulerAngles(glm::vec3 degrees) {
    localRotation_ = QuatFromEuler(degrees);
    Moved();
}

void Node::InvalidateWorld() {
    worldValid_ = 0;
    for (const auto& c : children_)
        // A live child with nothing cached has nothing cached below it either.
        if (c->worldValid_ != 0 || !c->alive()) c->InvalidateWorld();
}

const glm::mat4& Node::WorldMatrix() const {
    if ((worldValid_ & VALID_MATRIX) == 0) {
        const glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition_) *
                                glm::mat4_cast(localRotation_) *
                                glm::scale(glm::mat4(1.0f), localScale_);
        worldMatrix_ = parent_ ? parent_->WorldMatrix() * local : local;
        Validate(VALID_MATRIX);
    }
    return worldMatrix_;
}

const glm::mat4& Node::WorldInverse() const {
    if ((worldValid_ & VALID_INVERSE) == 0) {
        worldInverse_ = glm::inverse(WorldMatrix());
        Validate(VALID_INVERSE);
    }
    return worldInverse_;
}

const glm::quat& Node::WorldRotation() const {
    if ((worldValid_ & VALID_ROTATION) == 0) {
        worldRotation_ =
            parent_ ? glm::normalize(parent_->WorldRotation() * localRotation_) : localRotation_;
        Validate(VALID_ROTATION);
    }
    return worldRotation_;
}

const glm::quat& Node::WorldRotationInverse() const {
    if ((worldValid_ & VALID_ROTATION_INVERSE) == 0) {
        worldRotationInverse_ = glm::inverse(WorldRotation());
        Validate(VALID_ROTATION_INVERSE);
    }
    return worldRotationInverse_;
}

const glm::vec3& Node::WorldScale() const {
    if ((worldValid_ & VALID_SCALE) == 0) {
        worldScale_ = parent_ ? parent_->WorldScale() * localScale_ : localScale_;
        Validate(VALID_SCALE);
    }
    return worldScale_;
}

glm::vec3 Node::position() const {
    if (parent_ == nullptr) return localPosition_;
    if ((worldValid_ & VALID_POSITION) == 0) {
        worldPosition_ = MapPoint(parent_->WorldMatrix(), localPosition_);
        Validate(VALID_POSITION);
    }
    return worldPosition_;
}

void Node::SetPosition(glm::vec3 world) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(world) : world);
}

glm::quat Node::rotation() const {
    return parent_ ? WorldRotation() : localRotation_;
}

void Node::SetRotation(glm::quat world) {
    SetLocalRotation(parent_ ? parent_->WorldRotationInverse() * world : world);
}

glm::vec3 Node::eulerAngles() const {
    return EulerFromQuat(rotation());
}
void Node::SetEulerAngles(glm::vec3 degrees) {
    SetRotation(QuatFromEuler(degrees));
}

glm::vec3 Node::lossyScale() const {
    return parent_ ? WorldScale() : localScale_;
}

glm::quat Node::EulerRotation(glm::vec3 degrees) {
    return QuatFromEuler(degrees);
}

void Node::Rotate(glm::vec3 degrees, bool world) {
    Rotate(QuatFromEuler(degrees), world);
}

void Node::Rotate(const glm::quat& q, bool world) {
    if (!world) {
        SetLocalRotation(localRotation_ * q);
    } else if (parent_ == nullptr || !alive()) {
        SetRotation(q * rotation());
    } else {
        // SetRotation(q * rotation()) in one pass, the same operations in the same order:
        // a marble under its path's node turns so every frame, and the world rotation it
        // reads is stale each time (its last turn made it so).
        const glm::quat above = parent_->WorldRotation();
        const glm::quat now = (worldValid_ & VALID_ROTATION) != 0
                                  ? worldRotation_
                                  : glm::normalize(above * localRotation_);
        localRotation_ = glm::normalize(parent_->WorldRotationInverse() * (q * now));
        Moved();
    }
}

glm::mat4 Node::localToWorld() const {
    return WorldMatrix();
}

glm::vec3 Node::TransformPoint(glm::vec3 local) const {
    return MapPoint(WorldMatrix(), local);
}

glm::vec3 Node::WorldOrigin() const {
    if ((worldValid_ & VALID_MATRIX) != 0) return glm::vec3(worldMatrix_[3]);
    // The local matrix's translation column is (localPosition_, 1) while its rotation and
    // scale are finite (otherwise the product carries NaN into every column).
    const bool finite = std::isfinite(localRotation_.w) && std::isfinite(localRotation_.x) &&
                        std::isfinite(localRotation_.y) && std::isfinite(localRotation_.z) &&
                        std::isfinite(localScale_.x) && std::isfinite(localScale_.y) &&
                        std::isfinite(localScale_.z);
    if (!finite) return TransformPoint(glm::vec3(0.0f));
    if (parent_ == nullptr) return localPosition_;
    // Column 3 of WorldMatrix's product, term by term in its order.
    const glm::mat4& p = parent_->WorldMatrix();
    const glm::vec4 column =
        p[0] * localPosition_.x + p[1] * localPosition_.y + p[2] * localPosition_.z + p[3] * 1.0f;
    return glm::vec3(column);
}

glm::vec3 Node::InverseTransformPoint(glm::vec3 world) const {
    return MapPoint(WorldInverse(), world);
}

std::vector<Behaviour*> Node::components() const {
    std::vector<Behaviour*> out;
    CollectComponents(out);
    return out;
}

void Node::CollectComponents(std::vector<Behaviour*>& out) const {
    out.clear();
    for (const auto& c : components_)
        if (c->alive()) out.push_back(c.get());
}

void Node::Attach(std::unique_ptr<Behaviour> component) {
    Behaviour* raw = component.get();
    raw->node_ = this;
    components_.push_back(std::move(component));
    engine().Register(raw);
}

}  // namespace orbrail

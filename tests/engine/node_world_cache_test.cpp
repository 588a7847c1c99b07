// World values are cached per node: every change that moves a node in the world (its own
// local values, an ancestor's, a new parent) must reach the cached values of its subtree.
// Each case fills the caches, makes one change, and compares every node of a three-level
// chain with the world values composed afresh from the local ones.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/engine.h"
#include "support/engine_test.h"
#include "support/vec_near.h"

namespace orbrail {
namespace {

// The world matrix composed from the local values, without any cache.
glm::mat4 ComposedWorld(const Node& n) {
    const glm::mat4 local = glm::translate(glm::mat4(1.0f), n.localPosition()) *
                            glm::mat4_cast(n.localRotation()) *
                            glm::scale(glm::mat4(1.0f), n.localScale());
    return n.parent() ? ComposedWorld(*n.parent()) * local : local;
}

glm::quat ComposedRotation(const Node& n) {
    return n.parent() ? glm::normalize(ComposedRotation(*n.parent()) * n.localRotation())
                      : n.localRotation();
}

glm::vec3 ComposedScale(const Node& n) {
    return n.parent() ? ComposedScale(*n.parent()) * n.localScale() : n.localScale();
}

// Reads every world value of `n` (filling its cache) and checks it against the composition.
void ExpectFresh(const Node& n, const std::string& when) {
    const std::string what = when + ": " + n.name;
    // Read first, while the change left the matrix stale, and again from the filled cache:
    // the same point as TransformPoint's, to the last bit.
    const glm::vec3 origin = n.WorldOrigin();
    const glm::mat4 world = ComposedWorld(n);
    ExpectNear(n.position(), glm::vec3(world[3]), what + " position");
    const glm::quat q = n.rotation(), r = ComposedRotation(n);
    EXPECT_NEAR(std::abs(glm::dot(q, r)), 1.0f, 1e-4f) << what << " rotation";
    ExpectNear(n.lossyScale(), ComposedScale(n), what + " scale");
    const glm::vec3 probe(0.5f, -1.25f, 2.0f);
    ExpectNear(n.TransformPoint(probe), glm::vec3(world * glm::vec4(probe, 1.0f)),
               what + " TransformPoint");
    // Points are mapped as glm maps them through the same matrix, to the last bit: stored
    // plays replay only if every position comes out the same.
    EXPECT_EQ(n.TransformPoint(probe), glm::vec3(n.localToWorld() * glm::vec4(probe, 1.0f)))
        << what << " TransformPoint bits";
    ExpectNear(n.InverseTransformPoint(n.TransformPoint(probe)), probe,
               what + " InverseTransformPoint");
    EXPECT_EQ(origin, n.TransformPoint(glm::vec3(0.0f))) << what << " WorldOrigin";
    EXPECT_EQ(n.WorldOrigin(), n.TransformPoint(glm::vec3(0.0f))) << what << " WorldOrigin cached";
}

using NodeWorldCacheTest = EngineTest;

TEST_F(NodeWorldCacheTest, EveryChangeReachesTheCachedSubtree) {
    struct Case {
        const char* name;
        std::function<void(Node& grand, Node& parent, Node& child, Node& other)> change;
    };
    const std::vector<Case> cases = {
        {"grandparent moved",
         [](Node& g, Node&, Node&, Node&) {
             g.SetPosition({3, -2, 1});
         }},
        {"grandparent moved locally",
         [](Node& g, Node&, Node&, Node&) {
             g.SetLocalPosition({-1, 4, 0});
         }},
        {"grandparent turned",
         [](Node& g, Node&, Node&, Node&) {
             g.Rotate({0, 0, 35});
         }},
        {"grandparent turned about its own axes",
         [](Node& g, Node&, Node&, Node&) {
             g.Rotate({20, 0, 10}, false);
         }},
        {"grandparent euler angles",
         [](Node& g, Node&, Node&, Node&) {
             g.SetLocalEulerAngles({0, 30, 60});
         }},
        {"grandparent scaled", [](Node& g, Node&, Node&, Node&) { g.SetLocalScale(0.5f); }},
        {"child turned under turned parents",
         [](Node&, Node&, Node& c, Node&) {
             c.Rotate({12, -7, 0});
         }},
        {"parent moved in the world",
         [](Node&, Node& p, Node&, Node&) {
             p.SetPosition({-4, 0.5f, 0});
         }},
        {"parent turned in the world",
         [](Node&, Node& p, Node&, Node&) {
             p.SetEulerAngles({0, 0, 200});
         }},
        {"parent scaled unevenly",
         [](Node&, Node& p, Node&, Node&) {
             p.SetLocalScale({2, 3, 1});
         }},
        {"parent reparented keeping the world place",
         [](Node&, Node& p, Node&, Node& o) { p.SetParent(&o, true); }},
        {"parent reparented keeping the local place",
         [](Node&, Node& p, Node&, Node& o) { p.SetParent(&o, false); }},
        {"parent made a root", [](Node&, Node& p, Node&, Node&) { p.SetParent(nullptr, false); }},
        {"child moved under the other node",
         [](Node&, Node&, Node& c, Node& o) { c.SetParent(&o, false); }},
        {"child's new parent then moved",
         [](Node&, Node&, Node& c, Node& o) {
             c.SetParent(&o, true);
             (void)c.position();
             o.SetPosition({7, 7, 0});
         }},
        {"old parent moved after the child left",
         [](Node&, Node& p, Node& c, Node& o) {
             c.SetParent(&o, true);
             (void)c.position();
             p.SetPosition({-7, 1, 0});
         }},
        {"grandparent moved twice between reads",
         [](Node& g, Node&, Node&, Node&) {
             g.SetPosition({1, 1, 0});
             g.SetPosition({2, 5, 0});
         }},
    };
    for (const Case& c : cases) {
        Node* other = Node::Create("other");
        other->SetPosition({1, 6, 0});
        other->SetEulerAngles({0, 0, -45});
        other->SetLocalScale({1.5f, 1.5f, 1});
        Node* grand = Node::Create("grand");
        grand->SetPosition({2, 1, 0});
        grand->SetEulerAngles({0, 0, 90});
        grand->SetLocalScale(2.0f);
        Node* parent = Node::Create("parent", grand);
        parent->SetLocalPosition({1, 0, 0});
        parent->SetLocalEulerAngles({0, 0, 30});
        parent->SetLocalScale({1, 0.5f, 1});
        Node* child = Node::Create("child", parent);
        child->SetLocalPosition({0.3f, 2.1f, 0.7f});  // every term of its world place counts
        for (Node* n : {other, grand, parent, child})
            ExpectFresh(*n, std::string(c.name) + " (before)");

        c.change(*grand, *parent, *child, *other);
        for (Node* n : {child, parent, grand, other})  // the deepest read first
            ExpectFresh(*n, c.name);

        for (Node* n : {other, grand, parent, child})
            Destroy(n);
        engine.Run(1);
    }
}

TEST_F(NodeWorldCacheTest, ReparentingKeepsTheWorldPlaceThroughRotatedScaledParents) {
    Node* a = Node::Create("a");
    a->SetPosition({1, 2, 0});
    a->SetEulerAngles({0, 0, 90});
    a->SetLocalScale(2.0f);
    Node* b = Node::Create("b");
    b->SetPosition({-3, 0, 0});
    b->SetEulerAngles({0, 0, 45});
    b->SetLocalScale(0.5f);
    Node* n = Node::Create("n", a);
    n->SetLocalPosition({1, 1, 0});
    const glm::vec3 world = n->position();
    const float turn = n->eulerAngles().z;

    n->SetParent(b, true);
    ExpectNear(n->position(), world, "kept position");
    EXPECT_NEAR(n->eulerAngles().z, turn, 1e-3f);
    ExpectNear(n->lossyScale(), {2, 2, 2}, "kept scale");
    n->SetParent(a, false);  // the local values stay, so it lands where it was under a
    ExpectNear(n->localPosition(), b->InverseTransformPoint(world), "local kept");
    ExpectNear(n->position(), a->TransformPoint(n->localPosition()), "moved with a");
}

TEST_F(NodeWorldCacheTest, ADestroyedNodeStillFollowsItsParentUntilReleased) {
    Node* parent = Node::Create("parent");
    Node* child = Node::Create("child", parent);
    child->SetLocalPosition({1, 0, 0});
    ExpectNear(child->position(), {1, 0, 0}, "before");
    Destroy(child);
    parent->SetPosition({5, 0, 0});  // the memory is kept until the flush
    ExpectNear(child->position(), {6, 0, 0}, "dead child");
}

TEST_F(NodeWorldCacheTest, ActiveInHierarchyFollowsAncestorsAndNewParents) {
    Node* grand = Node::Create("grand");
    Node* parent = Node::Create("parent", grand);
    Node* child = Node::Create("child", parent);
    Node* off = Node::Create("off");
    off->SetActive(false);
    EXPECT_TRUE(child->activeInHierarchy());  // cached from here on

    grand->SetActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(parent->activeInHierarchy());
    grand->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());

    parent->SetParent(off);
    EXPECT_FALSE(child->activeInHierarchy());
    off->SetActive(true);
    EXPECT_TRUE(child->activeInHierarchy());
    parent->SetActive(false);
    parent->SetParent(grand);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(grand->activeInHierarchy());
}

}  // namespace
}  // namespace orbrail

/*
 * Checks node transforms, the camera's screen mapping, pointer and key input, the animator's
 * records, seeded random draws and resource loading. The node tests run on the EngineTest fixture,
 * where input set between frames is acted on by the next Frames call. Camera, Input, Random and
 * Resources are reached through static calls, so the order of setup matters: viewport before
 * pointer positions, an engine before random draws, and the resource root put back at the end.
 */
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "support/engine_test.h"
#include "support/temp_folder.h"
#include "support/vec_near.h"

namespace orbrail {
namespace {

using NodeTest = EngineTest;

TEST_F(NodeTest, ParentingKeepsOrMovesTheWorldPlace) {
    Node* parent = Node::Create("p");
    parent->SetPosition({1, 2, 0});
    parent->SetEulerAngles({0, 0, 90});
    parent->SetLocalScale(2.0f);
    Node* child = Node::Create("c");
    child->SetPosition({3, 2, 0});

    child->SetParent(parent, true);
    ExpectNear(child->position(), {3, 2, 0});
    ExpectNear(child->localPosition(), {0, -1, 0});  // 2 units along +x = -y local, halved
    // Dropping the parent with false keeps the local values, so the local {0, -1, 0} becomes the
    // world position.
    child->SetParent(nullptr, false);
    ExpectNear(child->position(), {0, -1, 0});
    EXPECT_THROW(parent->SetParent(parent), std::invalid_argument);
}

TEST_F(NodeTest, EulerAnglesRoundTripAndWorldRotation) {
    Node* n = Node::Create("n");
    // Different angle triples can describe one rotation. These keep x below 90 and every angle
    // from 0 up to 360, and the same numbers are expected back.
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(80, 200, 350), glm::vec3(0, 0, 270)}) {
        n->SetEulerAngles(e);
        ExpectNear(n->eulerAngles(), e, 1e-2f);
    }
    // Rolling: a world-space turn about z by 90 degrees moves local +x onto world +y.
    n->SetRotation(glm::quat(1, 0, 0, 0));
    n->Rotate({0, 0, 90});
    ExpectNear(n->rotation() * glm::vec3(1, 0, 0), {0, 1, 0});
    // The turn is applied after the earlier one, about the world axis. About the node's own x it
    // would leave local +x where it was, at {0, 1, 0}.
    n->Rotate({90, 0, 0});  // world x: +y goes to +z
    ExpectNear(n->rotation() * glm::vec3(1, 0, 0), {0, 0, 1});
}

TEST_F(NodeTest, CameraMapsScreenAndWorldThroughTheLetterbox) {
    Camera& camera = Camera::main();
    // The view is 9 units wide and 16 high, here 120 pixels per unit. Screen y grows downwards, so
    // pixel {0, 0} is the top left corner at {-4.5, 8}.
    camera.SetViewport(1080, 1920);  // exactly 9:16
    ExpectNear(camera.ScreenToWorld({0, 0}), {-4.5f, 8, 0});
    ExpectNear(camera.ScreenToWorld({1080, 1920}), {4.5f, -8, 0});
    camera.SetViewport(1000, 960);  // wide: bars left and right
    // Height sets the scale: 960 / 16 = 60 pixels per unit, so the width is 9 * 60 = 540 and each
    // bar is (1000 - 540) / 2 = 230.
    const Camera::Rect box = camera.Letterbox();
    EXPECT_FLOAT_EQ(box.height, 960.0f);
    EXPECT_FLOAT_EQ(box.width, 540.0f);
    EXPECT_FLOAT_EQ(box.x, 230.0f);
    ExpectNear(camera.ScreenToWorld({230, 960}), {-4.5f, -8, 0});
    const glm::vec2 back = camera.WorldToScreen({1.5f, -3.0f, 0});
    ExpectNear(camera.ScreenToWorld(back), {1.5f, -3.0f, 0});
}

TEST_F(NodeTest, TouchAreasAndControlsUnderThePointer) {
    int begun = 0, ended = 0;
    Node* button = Node::Create("button");
    button->SetPosition({0, -6, 0});
    auto* area = button->AddComponent<TouchArea>(glm::vec2(2, 1));
    area->onPressBegin = [&] { ++begun; };
    area->onPressEnd = [&] { ++ended; };
    Camera::main().SetViewport(540, 960);  // 60 pixels per unit
    Frames(1);                             // on screen before the press begins
    // Off the button's centre but inside its area: (4.5 + 0.5) * 60 = 300 and (8 + 6.2) * 60 = 852
    // pixels. The viewport must be set first, as the conversion depends on it.
    Input::SetPointerPosition(Camera::main().WorldToScreen({0.5f, -6.2f, 0}));
    EXPECT_TRUE(Input::IsPointerOverControl());
    Input::PressPointer();
    Frames(1);
    Input::SetPointerPosition({10, 10});  // released elsewhere: still the end of that press
    EXPECT_FALSE(Input::IsPointerOverControl());
    Input::ReleasePointer();
    Frames(1);
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(Input::PointerUp());  // edges last one frame
    // The key reads as down at once, before a frame has run, and the next frame clears it.
    Input::PressKey("Escape");
    EXPECT_TRUE(Input::KeyDown("Escape"));
    Frames(1);
    EXPECT_FALSE(Input::KeyDown("Escape"));
}

TEST_F(NodeTest, AnimatorRecordsTriggersFlagsAndStates) {
    auto* animator = Node::Create("a")->AddComponent<Animator>();
    animator->states["Show"] = "Open";
    animator->SetTrigger("Show");
    // A trigger without an entry in `states` leaves the state at "Open" but is still recorded,
    // hence two fired triggers.
    animator->SetTrigger("Unknown");
    animator->SetBool("On", true);
    EXPECT_TRUE(animator->IsInState("Open"));
    EXPECT_TRUE(animator->GetBool("On"));
    EXPECT_FALSE(animator->GetBool("Off"));
    EXPECT_EQ(animator->firedTriggers.size(), 2u);
}

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
    Engine engine;  // the random generator is the engine's
    // Reseeding on each call restarts the sequence. Whole-number and fractional draws alternate,
    // so both kinds must repeat from the one seed.
    auto draws = [](std::uint64_t seed) {
        Random::Seed(seed);
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(static_cast<float>(Random::Range(0, 100)));
            out.push_back(Random::Value());
        }
        return out;
    };
    EXPECT_EQ(draws(1234), draws(1234));
    EXPECT_NE(draws(1234), draws(1235));
}

TEST(ResourcesTest, LoadsByNameAndRefusesNamesThatLeaveTheRoot) {
    const TempFolder root("orbrail_resources_test");
    std::filesystem::create_directories(root / "levels");
    { std::ofstream(root / "levels" / "Level_3.json") << "{\"speed\": 1}"; }
    { std::ofstream(root / "secret.json") << "no"; }
    // The root outlives this test, so it is saved here and restored at the end; otherwise later
    // loads would look in the temporary folder.
    const auto oldRoot = Resources::Root();
    // The root is the subfolder, which leaves secret.json just outside it: "../secret" names a
    // file that exists, so the refusal is not merely a failed lookup.
    Resources::SetRoot(root / "levels");
    EXPECT_EQ(Resources::LoadText("Level_3"), "{\"speed\": 1}");
    // The last name starts like an ordinary subfolder and climbs out only further on, so looking
    // at the beginning of a name would not catch it.
    for (const char* bad : {"../secret", "/etc/passwd", "", "a/../../secret"})
        EXPECT_THROW(Resources::LoadText(bad), Resources::Error) << bad;
    try {
        Resources::LoadText("Level_9");
        // Reached only if the missing resource loads without throwing.
        ADD_FAILURE();
    } catch (const Resources::Error& e) {
        EXPECT_NE(std::string(e.what()).find("Level_9"), std::string::npos);
    }
    Resources::SetRoot(oldRoot);
}

}  // namespace
}  // namespace orbrail

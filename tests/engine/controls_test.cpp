#include <gtest/gtest.h>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "support/engine_test.h"

namespace orbrail {
namespace {

class ControlsTest : public EngineTest {
  protected:
    // A press at a world point, released `held` frames later at `releaseAt`.
    void Tap(glm::vec2 at, glm::vec2 releaseAt, int held = 1) {
        TapWorld([this](int n) { Frames(n); }, {at, 0.0f}, {releaseAt, 0.0f}, held);
    }
    void Tap(glm::vec2 at) { Tap(at, at); }
};

// Three layers share the origin in this test: the button at order 20, later the overlay at order
// 10, and the board's touch area at its default order below both. One counter per layer shows
// which of them took a press.
TEST_F(ControlsTest, APressGoesToTheTopControlAndClicksOnlyWhenReleasedOnIt) {
    int board = 0, button = 0;
    Node* boardNode = Node::Create("Board");
    boardNode->AddComponent<TouchArea>(glm::vec2(9.0f, 16.0f))->onPressBegin = [&] { ++board; };
    Button* b = MakeButton(nullptr, "dialog.yes", "Yes", {0.0f, 0.0f}, {2.0f, 1.0f}, 20);
    b->onClick = [&] { ++button; };
    Frames(1);

    Tap({0.0f, 0.0f});
    EXPECT_EQ(button, 1);
    EXPECT_EQ(board, 0) << "the button above the board takes the press";
    Tap({0.0f, 0.0f}, {3.0f, 3.0f});
    EXPECT_EQ(button, 1) << "a press released off the button is no click";
    Tap({3.0f, 3.0f});
    // The count is 1, not 2: the previous tap was released at (3, 3) over the board, and a release
    // there must not count as a press beginning on it.
    EXPECT_EQ(board, 1);

    // A backdrop above the board swallows presses that hit nothing else.
    MakeDimOverlay(nullptr, 10);
    // Lets the new overlay go through a frame before it is pressed.
    Frames(1);
    Tap({3.0f, 3.0f});
    EXPECT_EQ(board, 1);
    Tap({0.0f, 0.0f});
    EXPECT_EQ(button, 2) << "the button above the backdrop still works";

    b->SetInteractable(false);
    // The picture must change within SetInteractable itself, as no frame has run since the call.
    EXPECT_EQ(b->image->sprite, "ui/ButtonOff");
    Tap({0.0f, 0.0f});
    EXPECT_EQ(button, 2) << "a disabled button does nothing";
    EXPECT_EQ(board, 1) << "and still blocks what lies under it";
    // The size of 1 also shows that the board's touch area and the overlay are not listed as
    // buttons. ASSERT stops the test here if the list is wrong.
    ASSERT_EQ(VisibleButtons().size(), 1u);
    EXPECT_EQ(FindVisibleButton("dialog.yes"), b) << "disabled controls are still listed";

    // An inactive node drops its button from the list, unlike a disabled button, which stays in
    // it.
    b->node()->SetActive(false);
    EXPECT_EQ(FindVisibleButton("dialog.yes"), nullptr);
}

// A press belongs to what lay under the pointer when it began: a control that came on
// screen in the frame of the press, or a guarded one (a dialog's) that came up less than
// its delay before, does not take it, and nor does what lies under it.
TEST_F(ControlsTest, AControlTakesOnlyPressesThatBeganAfterItCameOnScreen) {
    int board = 0, button = 0;
    Node* boardNode = Node::Create("Board");
    boardNode->AddComponent<TouchArea>(glm::vec2(9.0f, 16.0f))->onPressBegin = [&] { ++board; };
    Node* panel = Node::Create("Panel");
    auto* guard = panel->AddComponent<PressGuard>();
    Button* b = MakeButton(panel, "dialog.yes", "Yes", {0.0f, 0.0f}, {2.0f, 1.0f}, 20);
    b->onClick = [&] { ++button; };
    panel->SetActive(false);
    Frames(1);

    // Shown, then pressed this many frames later (60 a second; the guard waits 15).
    const struct {
        int after;
        bool takes;
    } cases[] = {{0, false}, {1, false}, {14, false}, {15, true}, {40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        button = board = 0;
        panel->SetActive(true);
        Frames(c.after);
        Tap({0.0f, 0.0f});
        EXPECT_EQ(button, c.takes ? 1 : 0);
        EXPECT_EQ(board, 0) << "a press the button does not take is swallowed";
        panel->SetActive(false);  // off screen: the next show waits anew
        Frames(1);
    }

    // Without a guard, a frame on screen before the press is enough.
    guard->enabled = false;
    button = 0;
    panel->SetActive(true);
    Tap({0.0f, 0.0f});
    EXPECT_EQ(button, 0) << "came on screen in the frame of the press";
    Tap({0.0f, 0.0f});
    EXPECT_EQ(button, 1);

    // A press held on the board while the button comes up under it, released on the
    // button, stays the board's.
    guard->enabled = true;
    panel->SetActive(false);
    board = button = 0;
    Input::SetPointerPosition(Camera::main().WorldToScreen({3.0f, 3.0f, 0.0f}));
    Input::PressPointer();
    Frames(1);
    panel->SetActive(true);
    Frames(30);
    Input::SetPointerPosition(Camera::main().WorldToScreen({0.0f, 0.0f, 0.0f}));
    Input::ReleasePointer();
    Frames(1);
    EXPECT_EQ(board, 1);
    EXPECT_EQ(button, 0) << "a press that began on the board never lands on the button";
    EXPECT_TRUE(b->TakesPressAt(Time::frameCount() + 1, Time::ticks() + Time::HEADLESS_FRAME_TICKS))
        << "a fresh press now would be the button's";
}

// The registry the hit tests read must list exactly what a walk of the tree finds, in the
// same order, through every change that could leave it behind.
TEST_F(ControlsTest, TheControlsRegistryFollowsTheTreeScan) {
    // Compares pointers and order, so a list with the right controls in the wrong order fails too.
    // No frame runs between most steps, which means the registry has to be right as soon as a
    // change is made, not after the next frame.
    const auto expectSame = [&](const char* step) {
        const std::vector<Control*> scanned = FindObjectsOfType<Control>();
        EXPECT_EQ(engine.controls(), scanned) << step;
    };
    Node* panel = Node::Create("Panel");
    Node* board = Node::Create("Board");
    board->AddComponent<TouchArea>(glm::vec2(9.0f, 16.0f));
    Button* yes = MakeButton(panel, "dialog.yes", "Yes", {-1.0f, 0.0f}, {1.5f, 0.8f}, 20);
    Button* no = MakeButton(panel, "dialog.no", "No", {1.0f, 0.0f}, {1.5f, 0.8f}, 20);
    // Gives a subtree that contributes nothing to the registry, so that later steps can move
    // controls into it and add one deep inside it.
    Node* plain = Node::Create("Plain", panel);  // no control below it
    for (int i = 0; i < 3; ++i)
        Node::Create("Marble", plain);
    // Two buttons and the board's touch area make 3. Checking the number first keeps the
    // comparison from passing on two empty lists.
    ASSERT_EQ(engine.controls().size(), 3u);
    expectSame("made");

    MakeDimOverlay(panel, 10, 0.5f, false);
    expectSame("an inactive overlay is left out");
    panel->FindChild("DimOverlay")->SetActive(true);
    expectSame("activated");
    yes->enabled = false;
    expectSame("a disabled control stays listed, as the scan lists it");
    // Puts "no" ahead of "yes" under the panel, so the set of controls stays the same and just
    // their order changes.
    no->node()->SetSiblingIndex(0);
    expectSame("reordered among its siblings");
    yes->node()->SetParent(board);
    expectSame("moved under another root");
    // Plain sits under Panel, so the board's two controls, its own touch area and "yes", now come
    // within Panel's part of the scan.
    board->SetParent(plain);
    expectSame("a subtree holding controls moved under one holding none");
    plain->SetActive(false);
    expectSame("an ancestor deactivated");
    plain->SetActive(true);
    // Takes the component, not its node; destroying a whole node is a separate step further down.
    Destroy(no);
    expectSame("a control destroyed");
    // The first child is a Marble, which puts the new control three levels below the root: Panel,
    // Plain, Marble, Late.
    Node* late = Node::Create("Late", plain->children().front());
    late->AddComponent<Control>(glm::vec2(1.0f));
    expectSame("added deep in a subtree");
    Destroy(board);
    expectSame("a node holding controls destroyed");
    // Until here the destroyed controls were out of the lists but still in memory. After the
    // flush, a pointer left in the registry would dangle.
    Frames(1);  // the flush releases the memory
    expectSame("after the flush");
    // By now all remaining controls hang below Panel, including the one on Late, so destroying
    // this one root must empty the registry.
    Destroy(panel);
    Frames(1);
    EXPECT_TRUE(engine.controls().empty());
}

// The renderer gathers each frame's pictures from the drawing registry: it must list what
// walks of the tree find, in their order, through every change that could leave it behind.
TEST_F(ControlsTest, TheDrawingRegistryFollowsTheTreeScan) {
    // Holds the same rule as the controls test, for two lists at once: sprites and texts are each
    // compared with a scan for their own type, pointers and order included.
    const auto expectSame = [&](const char* step) {
        const Engine::Drawables& kept = engine.drawables();
        EXPECT_EQ(kept.sprites, FindObjectsOfType<SpriteRenderer>()) << step;
        EXPECT_EQ(kept.texts, FindObjectsOfType<TextRenderer>()) << step;
    };
    Node* hud = Node::Create("Hud");
    Node* board = Node::Create("Board");
    Node* empty = Node::Create("Empty", hud);  // nothing drawn below it
    Node::Create("Bare", empty);
    std::vector<SpriteRenderer*> marbles;
    for (int i = 0; i < 3; ++i)
        marbles.push_back(Node::Create("Marble", board)->AddComponent<SpriteRenderer>("m"));
    TextRenderer* score = Node::Create("Score", hud)->AddComponent<TextRenderer>();
    // A node with a sprite and a text: both listed, each in its own list.
    Node* label = Node::Create("Label", hud);
    label->AddComponent<TextRenderer>();
    label->AddComponent<SpriteRenderer>("plate");
    // Three marbles and the label's plate make 4 sprites; the score and the label's text make 2
    // texts.
    ASSERT_EQ(engine.drawables().sprites.size(), 4u);
    ASSERT_EQ(engine.drawables().texts.size(), 2u);
    expectSame("made");

    // Neither flag takes a renderer off the lists, so code that draws from them has to check
    // `enabled` and `visible` itself.
    marbles[1]->enabled = false;
    score->visible = false;
    expectSame("disabled and hidden renderers stay listed, as the scan lists them");
    marbles[2]->node()->SetSiblingIndex(0);
    expectSame("reordered among its siblings");
    marbles[0]->node()->SetParent(hud);
    expectSame("moved under another root");
    // Label carries one renderer of each kind, so this single move must reorder both lists
    // correctly.
    label->SetParent(empty);
    expectSame("a subtree holding renderers moved under one holding none");
    board->SetActive(false);
    expectSame("an ancestor deactivated");
    board->SetActive(true);
    expectSame("and activated again");
    // The first child is Bare, which has held no renderer so far; Label was added behind it.
    Node* late = Node::Create("Late", empty->children().front());
    late->AddComponent<SpriteRenderer>("late");
    late->AddComponent<TextRenderer>();
    expectSame("added deep in a subtree");
    Destroy(marbles[2]);
    expectSame("a renderer destroyed");
    Destroy(label);
    expectSame("a node holding renderers destroyed");
    Frames(1);  // the flush releases the memory
    expectSame("after the flush");
    // Both roots have to go, because marbles[0] was moved from Board to Hud earlier.
    Destroy(hud);
    Destroy(board);
    Frames(1);
    EXPECT_TRUE(engine.drawables().sprites.empty());
    EXPECT_TRUE(engine.drawables().texts.empty());
}

TEST_F(ControlsTest, TogglesFlipAndTabsShowTheirPage) {
    auto* t = MakeButton<Toggle>(nullptr, "pause.music", "", {0.0f, 3.0f}, {2.0f, 1.0f}, 0);
    t->onWords = "Music on";
    t->offWords = "Music off";
    std::vector<bool> changes;
    t->onValueChanged = [&](bool on) { changes.push_back(on); };
    // Starts the toggle in the on state without a callback; that is why `changes` below holds two
    // entries, one for each tap, and not three.
    t->SetIsOnWithoutNotify(true);
    Frames(1);
    Tap({0.0f, 3.0f});
    EXPECT_FALSE(t->isOn());
    EXPECT_EQ(t->label->text, "Music off");
    EXPECT_EQ(t->image->sprite, t->offPicture);
    Tap({0.0f, 3.0f});
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));

    auto* group = Node::Create("Tabs")->AddComponent<TabGroup>();
    std::vector<int> tabs;
    group->onTabChanged = [&](int i) { tabs.push_back(i); };
    Node* page0 = Node::Create("Page0");
    Node* page1 = Node::Create("Page1");
    group->Add(page0, MakeButton<TwoStateButton>(nullptr, "shop.tab.0", "Boosters",
                                                 {-2.0f, -3.0f}, {2.0f, 1.0f}, 0));
    group->Add(page1, MakeButton<TwoStateButton>(nullptr, "shop.tab.1", "Free rubies",
                                                 {2.0f, -3.0f}, {2.0f, 1.0f}, 0));
    // Adding pages is enough to settle what shows: the first page stays active and the second is
    // switched off before a frame or a tap.
    EXPECT_TRUE(page0->activeSelf());
    EXPECT_FALSE(page1->activeSelf());
    Frames(1);
    Tap({2.0f, -3.0f});
    EXPECT_EQ(group->selected(), 1);
    EXPECT_FALSE(page0->activeSelf());
    EXPECT_TRUE(page1->activeSelf());
    EXPECT_TRUE(group->tabs[1]->state());
    EXPECT_FALSE(group->tabs[0]->state());
    group->SetTab(5);
    EXPECT_EQ(group->selected(), 1) << "an unknown tab changes nothing";
    // The single entry comes from the tap. Adding the pages and asking for tab 5 must not report a
    // change.
    EXPECT_EQ(tabs, std::vector<int>{1});
}

// The view is 4 units tall around the origin, so it spans -2 to 2, and the content's top edge
// starts at 2. Rows 0 and 1 then sit at 1 and -1, while row 2 at -3 covers -3.5 to -2.5 and falls
// outside.
TEST_F(ControlsTest, AScrollAreaHidesWhatLiesOutsideItsViewAndADragIsNoClick) {
    Node* view = Node::Create("View");
    auto* area = view->AddComponent<ScrollArea>(glm::vec2(4.0f, 4.0f));
    Node* content = Node::Create("Content", view);
    area->content = content;
    area->contentHeight = 10.0f;
    int clicks = 0;
    // Rows 1 unit tall, 2 units apart, from the content's top edge down.
    for (int i = 0; i < 5; ++i) {
        Button* b = MakeButton(content, "row." + std::to_string(i), "", {0.0f, -1.0f - 2.0f * i},
                               {3.0f, 1.0f}, 0);
        b->onClick = [&clicks] { ++clicks; };
    }
    Frames(1);
    const auto names = [] {
        std::vector<std::string> out;
        for (const Button* b : VisibleButtons())
            out.push_back(b->controlName);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"row.0", "row.1"}));
    // Clipping works through the renderer's `visible` flag, so the row keeps its place among the
    // content's children.
    EXPECT_FALSE(content->child(2)->GetComponent<SpriteRenderer>()->visible);

    // The furthest offset is 10 - 4 = 6. No frame runs before the next checks, so the scroll must
    // show at once. Rows 3 and 4 now sit at 1 and -1.
    area->ScrollTo(100.0f);
    EXPECT_FLOAT_EQ(area->offset(), 6.0f) << "clamped to the content's end";
    EXPECT_EQ(names(), (std::vector<std::string>{"row.3", "row.4"}));

    area->ScrollTo(0.0f);
    // Presses row.1, which sits at -1. The content follows the pointer by 1.5 units, so the row is
    // still under it at 0.5 on release; the click is withheld because of the drag, not because the
    // pointer left the button.
    Input::SetPointerPosition(Camera::main().WorldToScreen({0.0f, -1.0f, 0.0f}));
    Input::PressPointer();
    Frames(1);
    Input::SetPointerPosition(Camera::main().WorldToScreen({0.0f, 0.5f, 0.0f}));
    Frames(1);
    Input::ReleasePointer();
    Frames(1);
    EXPECT_FLOAT_EQ(area->offset(), 1.5f) << "dragging up scrolls the content up";
    EXPECT_EQ(clicks, 0) << "a drag is no click";
    // Row.1 now lies at -1 + 1.5 = 0.5, so a plain tap there has to click it.
    Tap({0.0f, 0.5f});
    EXPECT_EQ(clicks, 1);
}

// The area keeps what it clips between frames: every change of what decides the clipping
// must still be seen at the next frame.
TEST_F(ControlsTest, AScrollAreaSeesEachChangeOfOffsetAreaAndContent) {
    Node* view = Node::Create("View");
    auto* area = view->AddComponent<ScrollArea>(glm::vec2(4.0f, 4.0f));
    // The content lies outside the view's node, so that the view can move over it.
    Node* content = Node::Create("Content");
    area->content = content;
    area->contentHeight = 10.0f;
    // Rows 1 unit tall, 2 units apart, from the content's top edge down; the view shows
    // rows 0 and 1 at offset 0.
    const auto row = [](Node* parent, int i) {
        return MakeButton(parent, "row." + std::to_string(i), "", {0.0f, -1.0f - 2.0f * i},
                          {3.0f, 1.0f}, 0);
    };
    for (int i = 0; i < 5; ++i)
        row(content, i);
    // Runs one frame before listing, because changes made directly to nodes, to `size` or to
    // `content` are picked up at the next frame.
    const auto shown = [this] {
        Frames(1);
        std::vector<std::string> out;
        for (const Button* b : VisibleButtons())
            out.push_back(b->controlName);
        return out;
    };
    using Names = std::vector<std::string>;
    ASSERT_EQ(shown(), (Names{"row.0", "row.1"}));

    // The content's top goes from 2 to 4, which puts rows 0 to 4 at 3, 1, -1, -3 and -5.
    area->ScrollTo(2.0f);
    EXPECT_EQ(shown(), (Names{"row.1", "row.2"})) << "the offset";
    // The view now spans -4 to 0 while the content stays where it was, so rows 2 and 3 at -1 and
    // -3 are inside.
    view->SetLocalPosition({0.0f, -2.0f, 0.0f});
    EXPECT_EQ(shown(), (Names{"row.2", "row.3"})) << "the area moved";
    // With a height of 8 around -2 the view spans -6 to 2, which takes in rows 1 to 4 at 1 to -5.
    area->size.y = 8.0f;
    EXPECT_EQ(shown(), (Names{"row.1", "row.2", "row.3", "row.4"})) << "the area resized";
    content->FindChild("row.1")->SetLocalPosition({0.0f, -20.0f, 0.0f});
    EXPECT_EQ(shown(), (Names{"row.2", "row.3", "row.4"})) << "a row moved within the content";
    Node* late = Node::Create("Late", content);
    late->SetLocalPosition({4.0f, -2.0f, 0.0f});
    row(late, 2);  // at -7: beside row.3
    // The second "row.2" comes last because Late follows the rows among the content's children.
    EXPECT_EQ(shown(), (Names{"row.2", "row.3", "row.4", "row.2"})) << "a row added";
    // Fetched while the row is in view, to check later that clipping reaches a label below the
    // button and not just the button's own picture.
    TextRenderer* lateLabel = late->GetComponentsInChildren<TextRenderer>().front();
    Destroy(content->FindChild("row.3"));
    EXPECT_EQ(shown(), (Names{"row.2", "row.4", "row.2"})) << "a row destroyed";
    late->SetActive(false);
    EXPECT_EQ(shown(), (Names{"row.2", "row.4"})) << "a subtree deactivated";
    late->SetActive(true);
    // Waking the subtree and moving it away in one go: its row ends at 4 + 20 - 5 = 19, far above
    // the view's top at 2.
    late->SetLocalPosition({4.0f, 20.0f, 0.0f});
    Frames(1);
    EXPECT_FALSE(lateLabel->visible) << "the label of a button out of view is hidden";

    // The old content keeps its last clipping; the new one is clipped.
    Node* other = Node::Create("Other");
    // The new content keeps its height of 0, so its row 0 sits at -1 inside the view and its row 4
    // at -9 below the view's bottom at -6.
    other->SetLocalPosition({-4.0f, 0.0f, 0.0f});
    row(other, 0);
    row(other, 4);
    area->content = other;
    EXPECT_EQ(shown(), (Names{"row.2", "row.4", "row.0"})) << "another content";
}

// A backdrop covers what lies beneath it everywhere, not only within its picture: a control
// far off the view (a long list's last rows) is neither listed nor pressable under it, and
// a drag begun on it moves no list beneath.
TEST_F(ControlsTest, ABackdropCoversEveryPointAndAListIsClippedBeforeItsFirstFrame) {
    Node* view = Node::Create("View");
    auto* area = view->AddComponent<ScrollArea>(glm::vec2(4.0f, 4.0f));
    Node* content = Node::Create("Content", view);
    area->content = content;
    area->contentHeight = 60.0f;
    // Rows 1 unit tall, 2 units apart, down to y = -59, built while the list is hidden (as
    // a dialog's list is before it shows) and shown with no frame run since.
    view->SetActive(false);
    for (int i = 0; i < 30; ++i)
        MakeButton(content, "row." + std::to_string(i), "", {0.0f, -1.0f - 2.0f * i}, {3.0f, 1.0f},
                   0);
    area->ScrollTo(0.0f);
    view->SetActive(true);
    const auto names = [] {
        std::vector<std::string> out;
        for (const Button* b : VisibleButtons())
            out.push_back(b->controlName);
        return out;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(), (Names{"row.0", "row.1"})) << "before the area's first update";
    Button* far = FindVisibleButton("row.0");
    ASSERT_NE(far, nullptr);
    Button* last = content->child(29)->GetComponent<Button>();
    EXPECT_EQ(TopControlAt({0.0f, -57.0f, 0.0f}), nullptr) << "a row off the view";
    EXPECT_FALSE(last->IsVisible());

    Node* cover = MakeDimOverlay(nullptr, 10);
    area->ScrollTo(area->maxOffset());
    Frames(1);
    EXPECT_TRUE(last->IsVisible()) << "scrolled into the view";
    EXPECT_EQ(names(), Names{}) << "all under the backdrop";
    EXPECT_EQ(TopControlAt({0.0f, -40.0f, 0.0f}), cover->GetComponent<Control>())
        << "beyond its picture too";
    const float offset = area->offset();
    Input::SetPointerPosition(Camera::main().WorldToScreen({0.0f, 0.0f, 0.0f}));
    Input::PressPointer();
    Frames(1);
    Input::SetPointerPosition(Camera::main().WorldToScreen({0.0f, -1.5f, 0.0f}));
    Frames(1);
    Input::ReleasePointer();
    Frames(1);
    EXPECT_FLOAT_EQ(area->offset(), offset) << "a drag on the backdrop moves no list under it";
}

TEST_F(ControlsTest, ShowAndHideClipsEndOnTime) {
    Node* n = Node::Create("Dialog");
    auto* pop = n->AddComponent<ShowHideAnimation>();
    // The test adds no Animator itself; adding ShowHideAnimation must have put one on the node.
    auto* anim = n->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_TRUE(anim->IsInState("Idle"));
    EXPECT_FLOAT_EQ(anim->ClipLength("Hide"), pop->hideLength);
    Frames(1);
    anim->SetTrigger("show");
    Frames(6);  // 0.1 s
    EXPECT_TRUE(anim->IsInState("Show"));
    EXPECT_LT(n->localScale().x, 1.0f);
    // Makes 18 frames, or 0.3 s, since the trigger, which is past the 0.25-s clip.
    Frames(12);
    EXPECT_TRUE(anim->IsInState("Idle")) << "back to Idle after the 0.25-s clip";
    Frames(1);
    EXPECT_FLOAT_EQ(n->localScale().x, 1.0f);
    anim->SetTrigger("hide");
    // A full second is well past the hide clip, so a transition back to Idle would have happened
    // by now.
    Frames(60);
    EXPECT_TRUE(anim->IsInState("Hide")) << "the hide clip has no state after it";
}

}  // namespace
}  // namespace orbrail

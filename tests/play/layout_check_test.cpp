// The layout check on scenes built for it: a crafted overlap, a label too long for its
// button, a control half off the screen and a pop-up over a panel's words, taken through the
// snapshot's `controls` and `texts` as `orbrail layout-check` takes them.
#include <algorithm>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/controls.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "play/layout_check.h"
#include "play/snapshot.h"
#include "support/engine_test.h"

namespace orbrail {
namespace {

class LayoutCheckTest : public EngineTest {
  protected:
    std::vector<std::string> Check(int width = 540, int height = 960) {
        Frames(1);
        return CheckLayout(Snapshot(1), "test", width, height);
    }
};

TEST_F(LayoutCheckTest, TwoButtonsLaidOnEachOtherFailNamingBoth) {
    MakeButton(nullptr, "dialog.yes", "Yes", {0.0f, 0.0f}, {2.0f, 1.0f}, 20);
    MakeButton(nullptr, "dialog.no", "No", {1.2f, 0.3f}, {2.0f, 1.0f}, 20);
    const auto failures = Check();
    EXPECT_NE(std::find(failures.begin(), failures.end(),
                        "test: control dialog.yes overlaps control dialog.no"),
              failures.end())
        << testing::PrintToString(failures);
}

TEST_F(LayoutCheckTest, ButtonsSideBySideWithTheirLabelsPass) {
    MakeButton(nullptr, "dialog.yes", "Yes", {-1.2f, 0.0f}, {2.0f, 1.0f}, 20);
    MakeButton(nullptr, "dialog.no", "No", {1.2f, 0.0f}, {2.0f, 1.0f}, 20);
    // Words with their shadow a little below: one text to the eye.
    Node* title = Node::Create("Title");
    title->SetPosition({0.0f, 3.0f, 0.0f});
    title->AddComponent<TextRenderer>("Orbrail", 0.8f);
    Node* shadow = Node::Create("Shadow");
    shadow->SetPosition({0.05f, 2.95f, 0.0f});
    shadow->AddComponent<TextRenderer>("Orbrail", 0.8f);
    EXPECT_EQ(Check(), std::vector<std::string>{});
    EXPECT_EQ(Check(1080, 1920), std::vector<std::string>{});
}

TEST_F(LayoutCheckTest, ALabelTooLongAndAControlOffTheEdgeFail) {
    MakeButton(nullptr, "shop.close", "Close this dialog now", {0.0f, 0.0f}, {2.0f, 1.0f}, 20);
    MakeButton(nullptr, "map.home", "Home", {-4.0f, 5.0f}, {2.0f, 1.0f}, 20);
    const auto failures = Check();
    const std::vector<std::string> expected = {
        "test: control map.home is partly off the screen",
        "test: text \"Close this dialog now\" leaves its control shop.close"};
    EXPECT_EQ(failures, expected);
}

TEST_F(LayoutCheckTest, WordsUnderAPopUpAreHiddenButTheirOverlapBesideItIsNot) {
    // A panel with two texts; a pop-up button drawn above covers the first.
    Node* panel = Node::Create("Panel");
    panel->AddComponent<SpriteRenderer>("ui/Panel", glm::vec2(8.0f, 6.0f))->sortingOrder = 10;
    for (const auto& [words, y] : {std::pair{"Hidden words", 1.0f}, std::pair{"Shown", -2.0f}}) {
        Node* n = Node::Create(words, panel);
        n->SetLocalPosition({0.0f, y, 0.0f});
        n->AddComponent<TextRenderer>(words, 0.4f)->sortingOrder = 11;
    }
    MakeButton(nullptr, "sign.award.awardBack", "", {0.0f, 1.0f}, {6.0f, 1.5f}, 30);
    const auto snapshot = (Frames(1), Snapshot(1));
    std::vector<std::string> words;
    for (const auto& t : snapshot.at("texts"))
        words.push_back(t.at("text"));
    EXPECT_EQ(words, std::vector<std::string>{"Shown"});
    EXPECT_EQ(snapshot.at("texts")[0].at("box").at("w"), 8.0);
    // Moved onto the shown words, the pop-up's edge cuts through them.
    FindVisibleButton("sign.award.awardBack")->node()->SetPosition({0.0f, -1.15f, 0.0f});
    EXPECT_EQ(Check(), std::vector<std::string>{
                           "test: text \"Shown\" overlaps control sign.award.awardBack"});
}

}  // namespace
}  // namespace orbrail

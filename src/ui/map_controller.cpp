/*
 * Runs the level map: where it opens, how it scrolls, what each level button shows and how the
 * avatar walks to a newly unlocked level. Stored progress comes from LevelController and the rules
 * from LevelMap; the code here applies their answers to nodes. Button order matters throughout,
 * since a button's place among its siblings gives its level number.
 */
#include "ui/map_controller.h"

#include <glm/vec3.hpp>

#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "engine/tween.h"
#include "progress/level_controller.h"
#include "progress/level_map.h"
#include "ui/back_key.h"
#include "ui/c_utils_scene.h"
#include "ui/dialog_controller.h"
#include "ui/my_button.h"
#include "ui/ui_hooks.h"

namespace orbrail {

namespace {

// The local place of level button `index`; zero when there is none.
glm::vec3 ButtonPlace(const Node* buttons, int index) {
    if (buttons == nullptr || index < 0) return glm::vec3(0.0f);
    const Node* b = buttons->child(static_cast<std::size_t>(index));
    return b != nullptr ? b->localPosition() : glm::vec3(0.0f);
}

int ButtonCount(const Node* buttons) {
    return buttons != nullptr ? static_cast<int>(buttons->childCount()) : 0;
}

}  // namespace

MapController::MapController() {
    sceneName = SCENE_NAME;
    music = Music::Type::Home;
}

void MapController::Awake() {
    BaseController::Awake();
    instance = this;
    unlockLevel = LevelController::GetUnlockLevel();
    const ScrollArea* area = content.get();
    const Node* buttons = levelButtons.get();
    if (area == nullptr || buttons == nullptr) return;
    const int i = LevelMap::NextLevelButton(unlockLevel, ButtonCount(buttons));
    // Button places are measured from the content's top edge (y <= 0); the rule measures
    // from its bottom.
    const float y = area->contentHeight + ButtonPlace(buttons, i).y;
    // With a content height of 40 and a button at -30, y is 10 above the bottom. Half the visible
    // height goes along as the rule's third value.
    SetScroll(LevelMap::OpeningScroll(y, area->contentHeight, area->size.y * 0.5f));
}

void MapController::Start() {
    BaseController::Start();
    // Asked in Start and not in Awake, because DialogController sets its instance in its own
    // Awake.
    if (const auto& shouldAskRate = GameRun::Current().part<UiHooks>().shouldAskRate;
        shouldAskRate && shouldAskRate(unlockLevel)) {
        if (DialogController* d = DialogController::instance.get())
            d->ShowDialog(DialogType::Rate, DialogShow::REPLACE_CURRENT);
    }
}

float MapController::Scroll() const {
    const ScrollArea* area = content.get();
    // Scroll is 0 at the area's largest offset and negative before it: offset 12 of 30 reads as
    // -18. SetScroll turns it back with 30 + -18 = 12.
    return area != nullptr ? area->offset() - area->maxOffset() : 0.0f;
}

void MapController::SetScroll(float scroll) {
    ScrollArea* area = content.get();
    if (area == nullptr) return;
    const float clamped = LevelMap::ClampScroll(scroll, area->contentHeight, area->size.y * 0.5f);
    area->ScrollTo(area->maxOffset() + clamped);
}

void MapController::Update() {
    const ScrollArea* area = content.get();
    // Wheel and keys are ignored while a dialog or panel covers the map, so the map does not move
    // behind it.
    if (area == nullptr || !NoDialogShowing() || ScreenCoveredByPanel()) return;
    // Up shows higher levels: the content moves down, the scroll falls.
    float by = -Input::WheelDelta() * WHEEL_STEP;
    if (Input::KeyDown("Up")) by -= KEY_STEP;
    if (Input::KeyDown("Down")) by += KEY_STEP;
    if (Input::KeyDown("PageUp")) by -= area->size.y * PAGE_FRACTION;
    if (Input::KeyDown("PageDown")) by += area->size.y * PAGE_FRACTION;
    // A step of the full content height overshoots on purpose of reaching the end; ClampScroll in
    // SetScroll brings it back into range.
    if (Input::KeyDown("End")) by -= area->contentHeight;
    if (Input::KeyDown("Home")) by += area->contentHeight;
    // Steps from several keys in one frame add up, and opposite ones cancel out.
    if (by != 0.0f) SetScroll(Scroll() + by);
}

void MapController::OpenShop() {
    DialogController* d = DialogController::instance.get();
    if (d == nullptr) return;
    Dialog* shop = d->GetDialog(DialogType::Shop);
    if (shop == nullptr) return;
    auto tabs = shop->node()->GetComponentsInChildren<TabGroup>(true);
    // The tab is chosen before the dialog is shown. A shop made without its template may have no
    // tabs, hence the test.
    if (!tabs.empty()) tabs.front()->SetTab(0);
    d->ShowDialog(shop, DialogShow::REPLACE_CURRENT);
}

void LevelButton::Awake() {
    // Sibling index 0 is level 1, so reordering or inserting nodes under the same parent renumbers
    // the levels.
    level = node()->siblingIndex() + 1;
    if (TextRenderer* t = levelText.get()) t->text = std::to_string(level);
    const int unlock = LevelController::GetUnlockLevel();
    const LevelMap::ButtonView view =
        LevelMap::LevelButtonView(level, unlock, LevelController::GetNumStar(level, 1));
    if (CButton* look = GetComponent<CButton>()) look->SetActiveSprite(view.pressable);
    if (Node* s = stars.get()) s->SetActive(view.showStars);
    const Handle<Node> shown[] = {star1, star2, star3};
    for (int i = 0; i < 3; ++i) {
        // With view.stars = 2, the first two stars are on and the third is off.
        if (Node* star = shown[i].get()) star->SetActive(i < view.stars);
    }
    // Kept for Start, which places the effect.
    marker_ = view.marker;
}

void LevelButton::Start() {
    if (marker_ && !starEffect.empty() && Templates::Has(starEffect)) {
        Instantiate(starEffect, node()->position() - glm::vec3(0.0f, 0.0f, 1.0f), node());
    }
    if (Button* b = GetComponent<Button>()) {
        // The earlier click action is moved into the new one and runs first; assigning without it
        // would lose that action.
        b->onClick = [before = std::move(b->onClick), self = Handle<LevelButton>(this)] {
            if (before) before();
            if (LevelButton* l = self.get()) l->OnClick();
        };
    }
}

void LevelButton::OnClick() {
    // Stored before the load, because the scene name alone does not say which level to play.
    LevelController::SetCurrentLevel(level);
    CUtils::LoadScene(CUtils::LEVEL_SCENE, true);
}

// Puts the avatar at the button it last stood on, records the unlocked level as reached and, if
// the plan says so, starts the walk to the new button.
void MyAvatar::Start() {
    const Node* buttons = levelButtons.get();
    const int unlock = LevelController::GetUnlockLevel();
    const int moved = LevelController::GetMovedLevel();
    const LevelMap::AvatarPlan plan = LevelMap::PlanAvatar(unlock, moved, ButtonCount(buttons));
    Node* parent = node()->parent();
    // Goes through world space because the buttons and the avatar may have different parents. A
    // missing button counts as the world origin.
    const auto local = [&](int index) {
        const glm::vec3 world = buttons != nullptr && buttons->child(static_cast<std::size_t>(index))
                                    ? buttons->child(static_cast<std::size_t>(index))->position()
                                    : glm::vec3(0.0f);
        return parent != nullptr ? parent->InverseTransformPoint(world) : world;
    };
    // Must be read before the avatar is moved: an offset of (0.5, 0) and a button at (2, -8) put
    // it at (2.5, -8), and reading it later would count the button's place twice.
    const glm::vec3 offset = node()->localPosition();  // where it stands beside a button
    node()->SetLocalPosition(local(plan.from) + offset);
    // Saved before the walk ends, so leaving the map halfway does not make the next visit start
    // from the old level.
    if (unlock != moved) LevelController::SetMovedLevel(unlock);
    if (!plan.walks) return;
    walking = true;
    Tween::MoveLocalTo(*node(), local(plan.to) + offset, LevelMap::AVATAR_WALK_SECONDS,
                       TweenOptions().Ease(LevelMap::AVATAR_WALK_EASE).OnComplete(
                           [self = Handle<MyAvatar>(this)] {
                               // The handle covers an avatar destroyed during the walk.
                               if (MyAvatar* a = self.get()) a->walking = false;
                           }));
}

}  // namespace orbrail

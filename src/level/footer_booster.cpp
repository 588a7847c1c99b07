/*
 * Builds the row of five booster buttons and the label that explains them, and turns a tap or a
 * digit key into a spent booster. Both inputs end in OnClick, which checks the level and the
 * stock, then either takes one from the count and starts the effect or opens the shop. Each
 * FooterBooster times its own press, and BoosterLabel reads that time through the handles BuildRow
 * gave it to pick the booster to explain. BuildRow has to run first, since it makes the buttons,
 * the label and the links between them.
 */
#include "level/footer_booster.h"

#include <algorithm>
#include <string>

#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "level/ball_shooter.h"
#include "level/level_scene.h"
#include "level/main_controller.h"
#include "platform/analytics.h"
#include "progress/boosters.h"
#include "progress/corvane_utils.h"
#include "ui/back_key.h"
#include "ui/booster_texts.h"
#include "ui/dialog_controller.h"
#include "ui/shop_dialog.h"

namespace orbrail {

namespace {

constexpr int ROW_ORDER = 60;  // over the board, like the pause button
constexpr glm::vec2 BOOSTER_SIZE{1.4f, 1.05f};
constexpr int LABEL_ORDER = ROW_ORDER + 10;  // over the row and the board, under dialogs
constexpr float LABEL_HEIGHT = 1.05f;        // world units
constexpr float LABEL_PADDING = 0.6f;        // both sides together, around the widest text
constexpr float LABEL_MARGIN_X = 0.1f;       // kept clear of the play area's sides

// The type of the cannon's current marble; Sphere1 stands in when the slot is empty.
Sphere::Type CurrentMarbleType() {
    // An empty slot reports a plain marble, so the checks in OnClick that refuse a repeat of the
    // same special marble let the booster through.
    const BallShooter* shooter = BallShooter::instance.get();
    const Sphere* s = shooter != nullptr ? shooter->slots[0].sphere.get() : nullptr;
    return s != nullptr ? s->type : Sphere::Type::Sphere1;
}

}  // namespace

void FooterBooster::BuildRow() {
    using namespace level_scene;
    Node* labelNode = Node::Create("booster.label");
    // The component sits on the parent and only the child panel is switched on and off, so hiding
    // the panel leaves the node that runs Update alone.
    auto* label = labelNode->AddComponent<BoosterLabel>();
    Node* panel = Node::Create("panel", labelNode);
    label->panel = panel;
    auto* back = panel->AddComponent<SpriteRenderer>("ui/Panel", glm::vec2(LABEL_HEIGHT));
    back->sortingOrder = LABEL_ORDER;
    label->back = back;
    Node* name = Node::Create("name", panel);
    name->SetLocalPosition({0.0f, 0.2f, 0.0f});
    auto* nameText = name->AddComponent<TextRenderer>("", 0.4f);
    nameText->color = {1.0f, 0.86f, 0.35f, 1.0f};
    nameText->sortingOrder = LABEL_ORDER + 1;
    label->name = nameText;
    Node* about = Node::Create("about", panel);
    about->SetLocalPosition({0.0f, -0.22f, 0.0f});
    auto* aboutText = about->AddComponent<TextRenderer>("", 0.3f);
    aboutText->sortingOrder = LABEL_ORDER + 1;
    label->about = aboutText;
    panel->SetActive(false);

    // Subtracting 2 centres five buttons on x = 0: id 0 stands at -2 spacings, id 2 at 0 and id 4
    // at +2. A different number of boosters needs a different offset.
    for (int id = 0; id < static_cast<int>(BOOSTERS.size()); ++id) {
        const float x = (static_cast<float>(id) - 2.0f) * BOOSTER_SPACING;
        Button* b = MakeButton(nullptr, "booster." + std::to_string(id), "", {x, BOOSTER_Y},
                               BOOSTER_SIZE, ROW_ORDER);
        Node* n = b->node();
        n->name = "FooterBooster";
        n->SetPosition({x, BOOSTER_Y, -1.0f});
        Node* icon = Node::Create("icon", n);
        icon->SetLocalPosition({-0.2f, 0.0f, 0.0f});
        icon->AddComponent<SpriteRenderer>(
                std::string(BOOSTERS[static_cast<std::size_t>(id)].picture), glm::vec2(0.78f))
            ->sortingOrder = ROW_ORDER + 1;
        Node* count = Node::Create("number", n);
        count->SetLocalPosition({0.38f, -0.22f, 0.0f});
        auto* text = count->AddComponent<TextRenderer>("", 0.38f);
        text->sortingOrder = ROW_ORDER + 2;
        auto* number = count->AddComponent<BoosterNumber>();
        number->boosterID = id;
        auto* booster = n->AddComponent<FooterBooster>();
        // The button and its count get the same id here; OnClick picks the effect by the one and
        // reads and spends the stock by the other, so they must stay equal.
        booster->boosterID = id;
        booster->boosterNumber = number;
        b->onClick = [h = Handle<FooterBooster>(booster)] {
            if (FooterBooster* f = h.get()) f->OnPressed();
        };
        label->boosters.emplace_back(booster);
    }
}

void FooterBooster::Update() {
    // The digit keys 1..5 use boosters 0..4 as a tap on the button would: never under a
    // dialog or a panel, which a tap could not reach through either.
    if (Input::KeyDown(std::string(1, static_cast<char>('1' + boosterID))) &&
        !ScreenCoveredByPanel()) {
        // The key path calls OnClick directly, since the long-press check in OnPressed concerns
        // only the button. A missing dialog controller counts as no dialog showing.
        const DialogController* dialogs = DialogController::instance.get();
        if (dialogs == nullptr || !dialogs->IsDialogShowing()) {
            OnClick();
        }
    }
    // Touch areas hear of a release before behaviours update, so OnPressed has seen the
    // long press of a press that ends in this frame before it is forgotten here.
    const Button* button = GetComponent<Button>();
    if (button != nullptr && button->pressed) {
        // The time adds up frame by frame, and once it reaches 0.5 s the flag stays set until
        // OnPressed consumes it or a frame finds the button up.
        heldSeconds_ += Time::deltaTime();
        if (heldSeconds_ >= LONG_PRESS_SECONDS) longPress_ = true;
    } else {
        heldSeconds_ = 0.0f;
        longPress_ = false;
    }
}

void FooterBooster::OnPressed() {
    // Clearing the flag here makes one long press swallow exactly one click; the next short tap
    // goes through to OnClick.
    if (longPress_) {
        longPress_ = false;
        return;
    }
    OnClick();
}

void BoosterLabel::Update() {
    const glm::vec2 pointer = Input::PointerScreen();
    // While the pointer is down, and in the frame it goes up, its position is recorded and
    // hovering is off. After a finger lifts, the position still equals releasedAt_, so no label
    // appears until the pointer moves.
    if (Input::PointerHeld() || Input::PointerUp()) {
        hoverable_ = false;
        releasedAt_ = pointer;
    } else if (pointer != releasedAt_) {
        hoverable_ = true;
    }
    // A long press wins over hovering, and the first held button in row order is taken.
    const FooterBooster* explained = nullptr;
    for (const Handle<FooterBooster>& h : boosters) {
        const FooterBooster* f = h.get();
        if (f == nullptr || !f->isActiveAndEnabled()) continue;
        if (f->longPressed()) {
            explained = f;
            break;
        }
    }
    if (explained == nullptr && hoverable_) {
        // The button on top under the pointer: none under a dialog or the pause panel.
        const Control* top = TopControlAt(Input::PointerWorld());
        for (const Handle<FooterBooster>& h : boosters) {
            const FooterBooster* f = h.get();
            if (f != nullptr && f->isActiveAndEnabled() && top == f->GetComponent<Button>())
                explained = f;
        }
    }
    Show(explained);
}

void BoosterLabel::Show(const FooterBooster* booster) {
    const int id = booster != nullptr ? booster->boosterID : -1;
    Node* p = panel.get();
    if (p == nullptr) return;
    // Update calls this every frame, so an unchanged id returns here and the text is measured and
    // the panel laid out only when the explained booster changes.
    if (id == shown_) return;
    shown_ = id;
    p->SetActive(id >= 0);
    if (id < 0) return;
    TextRenderer* nameText = name.get();
    TextRenderer* aboutText = about.get();
    if (nameText == nullptr || aboutText == nullptr) return;
    // Both texts must be set before the width below is measured from them. If the wider one
    // measures 3.0, the panel becomes 3.6 wide, unless the play area allows less.
    nameText->text = BoosterTexts::Name(id);
    aboutText->text = BoosterTexts::About(id);
    // As wide as its words, within the play area, over its button.
    const float width =
        std::min(std::max(nameText->PreferredWidth(), aboutText->PreferredWidth()) + LABEL_PADDING,
                 2.0f * (Camera::DESIGN_HALF_WIDTH - LABEL_MARGIN_X));
    if (SpriteRenderer* b = back.get()) b->size = {width, LABEL_HEIGHT};
    // This is the furthest the panel's centre may move sideways. The cap on width keeps it from
    // going below zero, which std::clamp needs for its bounds to be in order.
    const float limit = Camera::DESIGN_HALF_WIDTH - LABEL_MARGIN_X - width * 0.5f;
    const glm::vec3 at = booster->node()->position();
    // Half the button, the gap and half the panel add up to 0.525 + 0.2 + 0.525, so the panel's
    // centre is 1.25 above the button's centre.
    const float y = at.y + BOOSTER_SIZE.y * 0.5f + GAP + LABEL_HEIGHT * 0.5f;
    p->SetPosition({std::clamp(at.x, -limit, limit), y, 0.0f});
}

void FooterBooster::OnClick() {
    const MainController* main = MainController::instance.get();
    if (main == nullptr || main->status == MainController::Status::Completed) return;
    const BoosterNumber* label = boosterNumber.get();
    const int id = label != nullptr ? label->boosterID : boosterID;
    // With none left, the press ends in the shop: the tab is chosen before the dialog is shown,
    // and the return keeps the effects below from running.
    if (Corvane::Utils::GetBoosterNumber(id) <= 0) {
        DialogController* dialogs = DialogController::instance.get();
        if (dialogs == nullptr) return;
        Dialog* d = dialogs->GetDialog(DialogType::Shop);
        if (auto* shop = dynamic_cast<ShopDialog*>(d)) shop->SelectTab(0);
        dialogs->ShowDialog(d, DialogShow::REPLACE_CURRENT);
        return;
    }
    BallShooter* shooter = BallShooter::instance.get();
    switch (boosterID) {
        case 0:
            // The rain needs marbles on the board and an object to run its routine; both are
            // checked before the count goes down, so a refused press costs nothing.
            if (MonoUtils::GetTotalBalls() != 0) {
                if (MonoUtils* m = MonoUtils::instance.get()) {
                    Corvane::Utils::ChangeBoosterNumber(id, -1);
                    m->StartRoutine(m->RainBomb());
                }
            }
            break;
        case 1:
            // A cannon already loaded with a bomb refuses another, which would spend a booster for
            // no change. The next two cases guard their own marble types the same way.
            if (shooter != nullptr && CurrentMarbleType() != Sphere::Type::Bomb) {
                Corvane::Utils::ChangeBoosterNumber(id, -1);
                shooter->CreateBomb();
            }
            break;
        case 2:
            if (shooter != nullptr && CurrentMarbleType() != Sphere::Type::MultiColor) {
                Corvane::Utils::ChangeBoosterNumber(id, -1);
                shooter->CreateMultiColors();
            }
            break;
        case 3:
            if (shooter != nullptr && CurrentMarbleType() != Sphere::Type::Color) {
                Corvane::Utils::ChangeBoosterNumber(id, -1);
                shooter->CreateColor();
            }
            break;
        case 4:
            // A roll back already under way refuses a second one, so the stock is not spent on
            // overlapping rewinds.
            if (!GameState::IsBackwarding()) {
                Corvane::Utils::ChangeBoosterNumber(id, -1);
                SphereController::Backward(BACKWARD_SECONDS);
            }
            break;
        default:
            break;
    }
    Analytics::Get().LogEvent("Booster", "Use booster", std::to_string(boosterID), 0);
}

}  // namespace orbrail

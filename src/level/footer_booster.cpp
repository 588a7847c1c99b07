/*
 * Makes the row of booster buttons and carries out a press. OnClick reads the stored count of the
 * booster: at zero it leads to the shop, otherwise it checks that the effect can take hold, takes
 * one from the count and starts the effect in the cannon, the chains or MonoUtils. Each charge
 * sits inside its booster's condition, so a refused press costs nothing.
 */
#include "level/footer_booster.h"

#include <string>

#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "level/ball_shooter.h"
#include "level/level_scene.h"
#include "level/main_controller.h"
#include "platform/analytics.h"
#include "progress/boosters.h"
#include "progress/corvane_utils.h"
#include "ui/dialog_controller.h"
#include "ui/shop_dialog.h"

namespace orbrail {

namespace {

constexpr int ROW_ORDER = 60;  // over the board, like the pause button
constexpr glm::vec2 BOOSTER_SIZE{1.4f, 1.05f};

// The type of the cannon's current marble; Sphere1 stands in when the slot is empty.
Sphere::Type CurrentMarbleType() {
    const BallShooter* shooter = BallShooter::instance.get();
    const Sphere* s = shooter != nullptr ? shooter->slots[0].sphere.get() : nullptr;
    // Sphere1 is none of the types the boosters compare against, so an empty slot does not refuse
    // a booster.
    return s != nullptr ? s->type : Sphere::Type::Sphere1;
}

}  // namespace

void FooterBooster::BuildRow() {
    using namespace level_scene;
    for (int id = 0; id < static_cast<int>(BOOSTERS.size()); ++id) {
        // Subtracting 2 centres a row of five on x = 0: ids 0 to 4 stand at -2, -1, 0, 1 and 2
        // times BOOSTER_SPACING.
        const float x = (static_cast<float>(id) - 2.0f) * BOOSTER_SPACING;
        Button* b = MakeButton(nullptr, "booster." + std::to_string(id), "", {x, BOOSTER_Y},
                               BOOSTER_SIZE, ROW_ORDER);
        Node* n = b->node();
        n->name = "FooterBooster";
        n->SetPosition({x, BOOSTER_Y, -1.0f});
        Node* icon = Node::Create("icon", n);
        icon->SetLocalPosition({-0.2f, 0.0f, 0.0f});
        icon->AddComponent<SpriteRenderer>(std::string(BOOSTERS[static_cast<std::size_t>(id)].picture),
                                           glm::vec2(0.78f))
            ->sortingOrder = ROW_ORDER + 1;
        Node* count = Node::Create("number", n);
        count->SetLocalPosition({0.38f, -0.22f, 0.0f});
        auto* text = count->AddComponent<TextRenderer>("", 0.38f);
        text->sortingOrder = ROW_ORDER + 2;
        auto* number = count->AddComponent<BoosterNumber>();
        number->boosterID = id;
        auto* booster = n->AddComponent<FooterBooster>();
        booster->boosterID = id;
        booster->boosterNumber = number;
        b->onClick = [h = Handle<FooterBooster>(booster)] {
            if (FooterBooster* f = h.get()) f->OnClick();
        };
    }
}

void FooterBooster::OnClick() {
    const MainController* main = MainController::instance.get();
    if (main == nullptr || main->status == MainController::Status::Completed) return;
    const BoosterNumber* label = boosterNumber.get();
    // The label's id names the count that is read and spent, while boosterID picks the effect
    // below, so the two must stay equal, as BuildRow sets them.
    const int id = label != nullptr ? label->boosterID : boosterID;
    if (Corvane::Utils::GetBoosterNumber(id) <= 0) {
        DialogController* dialogs = DialogController::instance.get();
        if (dialogs == nullptr) return;
        Dialog* d = dialogs->GetDialog(DialogType::Shop);
        // The page is chosen before the dialog shows; the cast yields null for another kind of
        // dialog, and then no page is set.
        if (auto* shop = dynamic_cast<ShopDialog*>(d)) shop->SelectTab(0);
        dialogs->ShowDialog(d, DialogShow::REPLACE_CURRENT);
        return;
    }
    BallShooter* shooter = BallShooter::instance.get();
    switch (boosterID) {
        case 0:
            // A total of 0 balls leaves the bombs nothing to hit, so the booster is kept.
            if (MonoUtils::GetTotalBalls() != 0) {
                if (MonoUtils* m = MonoUtils::instance.get()) {
                    Corvane::Utils::ChangeBoosterNumber(id, -1);
                    m->StartRoutine(m->RainBomb());
                }
            }
            break;
        case 1:
            // Refused when the current marble already is a bomb, which would spend a booster for
            // no change; the next two cases follow the same rule with their own type.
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
            // A roll back already running refuses a second one, so the count is not spent on
            // overlapping time.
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

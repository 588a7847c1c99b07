#include "level/hover_aim.h"

#include <glm/geometric.hpp>

#include "chain/game_state.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "level/ball_shooter.h"
#include "level/main_controller.h"
#include "ui/dialog_controller.h"
#include "ui/settings_dialog.h"

namespace orbrail {

namespace {
// The board's half size (world units): the line ends where it leaves it.
constexpr float kBoardHalfWidth = 4.5f, kBoardHalfHeight = 8.0f;
constexpr int kAimLineOrder = 8;  // under the marbles, over the track
}  // namespace

void HoverAim::Start() {
    for (int i = 0; i < DOTS; ++i) {
        Node* dot = Node::Create("AimDot", node());
        auto* s = dot->AddComponent<SpriteRenderer>("ui/Plain", glm::vec2(0.09f));
        s->color = {1.0f, 1.0f, 1.0f, 0.0f};
        s->sortingOrder = kAimLineOrder;
        s->visible = false;
        dots_.emplace_back(dot);
    }
}

void HoverAim::ShowLine(bool on) {
    if (!on && !shown_) return;
    shown_ = on;
    if (!on) {
        for (const Handle<Node>& d : dots_) {
            if (Node* n = d.get()) n->GetComponent<SpriteRenderer>()->visible = false;
        }
    }
}

void HoverAim::Update() {
    BallShooter* shooter = BallShooter::instance.get();
    const MainController* main = MainController::instance.get();
    const DialogController* dialogs = DialogController::instance.get();
    const bool playing = main == nullptr || main->status == MainController::Status::Playing;
    if (!mouseInside || Input::PointerHeld() || shooter == nullptr || !playing ||
        (dialogs != nullptr && dialogs->IsDialogShowing()) || GameState::pauseGame() ||
        Input::IsPointerOverControl() || !SettingsDialog::AimLineOn()) {
        ShowLine(false);
        return;
    }
    const glm::vec3 pointer = Input::PointerWorld();
    const glm::vec3 direction = shooter->AimAt(pointer);
    glm::vec3 at = shooter->pivot()->position();
    at.z = 0.0f;
    shown_ = true;
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        Node* n = dots_[i].get();
        if (n == nullptr) continue;
        // The first dots start clear of the cannon's muzzle.
        at += direction * (i == 0 ? 1.0f : DOT_SPACING);
        auto* s = n->GetComponent<SpriteRenderer>();
        const bool inside = std::abs(at.x) < kBoardHalfWidth && std::abs(at.y) < kBoardHalfHeight;
        s->visible = inside;
        if (!inside) continue;
        n->SetPosition({at.x, at.y, -0.2f});
        // Fainter towards the end of the line.
        s->color.a = 0.45f * (1.0f - static_cast<float>(i) / static_cast<float>(dots_.size()));
    }
}

}  // namespace orbrail

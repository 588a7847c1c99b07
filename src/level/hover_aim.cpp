#include "level/hover_aim.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "chain/game_state.h"
#include "chain/sphere.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "level/ball_shooter.h"
#include "level/main_controller.h"
#include "ui/dialog_controller.h"
#include "ui/settings_dialog.h"

namespace orbrail {

namespace {
// Above the track, the marbles and their effects: the line ends at the first marble the
// shot touches, so it crosses none.
constexpr int kAimLineOrder = 17;
constexpr int kAimRingOrder = 18;
constexpr float kDotSize = 0.15f;  // world units
constexpr float kDotAlpha = 0.9f;
constexpr float kEndRingSize = 0.62f;  // a marble is 0.52 across
constexpr float kGroupRingSize = 0.7f;
constexpr float kGroupPulsePerSecond = 3.0f;  // the group's glow breathes
// The first dot stands clear of the loaded marble at the muzzle.
constexpr float kFirstDot = Sphere::RADIUS + 0.12f;

// The marble to be fired next: the loaded one, or during the move up after a shot the one
// moving into its place.
const Sphere* Loaded(const BallShooter& shooter) {
    if (const Sphere* s = shooter.slots[0].sphere.get()) return s;
    return shooter.isReplacing ? shooter.slots[1].sphere.get() : nullptr;
}

void Show(Node* n, bool on) {
    if (n == nullptr) return;
    if (auto* s = n->GetComponent<SpriteRenderer>()) s->visible = on;
}
}  // namespace

glm::vec3 MarbleTint(Sphere::Type kind) {
    // The five marble colours as the art draws them: red, yellow, green, blue, violet.
    static constexpr glm::vec3 kPalette[5] = {{0.878f, 0.188f, 0.227f},
                                              {1.0f, 0.761f, 0.102f},
                                              {0.22f, 0.753f, 0.333f},
                                              {0.102f, 0.31f, 0.784f},
                                              {0.69f, 0.314f, 0.878f}};
    if (IsNormalKind(kind)) return kPalette[ColourOf(kind) % 5];
    return {1.0f, 1.0f, 1.0f};
}

void HoverAim::Awake() {
    instance = this;
}

Node* HoverAim::MakeSprite(std::string_view name, std::string_view picture, float size, int order) {
    Node* n = Node::Create(std::string(name), node());
    auto* s = n->AddComponent<SpriteRenderer>(std::string(picture), glm::vec2(size));
    s->sortingOrder = order;
    s->visible = false;
    return n;
}

void HoverAim::Start() {
    for (int i = 0; i < DOTS; ++i)
        dots_.emplace_back(MakeSprite("AimDot", "fx/aimDot", kDotSize, kAimLineOrder));
    endRing_ = MakeSprite("AimEnd", "fx/aimRing", kEndRingSize, kAimRingOrder);
    for (int i = 0; i < GROUP_RINGS; ++i)
        groupRings_.emplace_back(
            MakeSprite("AimGroup", "fx/aimRing", kGroupRingSize, kAimRingOrder));
}

void HoverAim::ShowLine(bool on) {
    if (!on && !shown_) return;
    shown_ = on;
    if (on) return;
    for (const Handle<Node>& d : dots_)
        Show(d.get(), false);
    Show(endRing_.get(), false);
    for (const Handle<Node>& r : groupRings_)
        Show(r.get(), false);
    forecast_ = {};
}

void HoverAim::Update() {
    BallShooter* shooter = BallShooter::instance.get();
    const MainController* main = MainController::instance.get();
    const DialogController* dialogs = DialogController::instance.get();
    const bool playing = main != nullptr && main->status == MainController::Status::Playing;
    const Sphere* loaded = shooter != nullptr ? Loaded(*shooter) : nullptr;
    // The keyboard aims the cannon itself: the line then shows its aim, wherever the mouse
    // rests, until the mouse is used again.
    const bool keys = Input::LastDevice() == InputDevice::Keyboard;
    if ((!MouseInside() && !keys) || Input::PointerHeld() || loaded == nullptr || !playing ||
        (dialogs != nullptr && dialogs->IsDialogShowing()) || GameState::pauseGame() ||
        (!keys && Input::IsPointerOverControl()) || !SettingsDialog::AimLineOn()) {
        ShowLine(false);
        return;
    }
    if (!keys) shooter->AimAt(Input::PointerWorld());
    const BallShooter::LineOfFire line = CurrentLineOfFire(*shooter);
    forecast_ = ForecastShot(*loaded, line, *main);
    shown_ = true;

    const glm::vec3 tint = MarbleTint(loaded->type);
    // Lighter for the dots, which a dark marble colour would lose on the dark track.
    const glm::vec3 dotTint = glm::mix(tint, glm::vec3(1.0f), 0.3f);
    const float length = glm::distance(line.from, forecast_.end);
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        Node* n = dots_[i].get();
        if (n == nullptr) continue;
        const float along = kFirstDot + DOT_SPACING * static_cast<float>(i);
        // The dots stop short of the ring where the shot will stand.
        const bool on = along < length - Sphere::RADIUS;
        Show(n, on);
        if (!on) continue;
        const glm::vec3 at = line.from + line.direction * along;
        n->SetPosition({at.x, at.y, -0.3f});
        n->GetComponent<SpriteRenderer>()->color = {dotTint, kDotAlpha};
    }
    if (Node* ring = endRing_.get()) {
        // The ring shows where the shot stands when it touches; none when it touches nothing.
        const bool on = forecast_.marble || forecast_.item || forecast_.entering;
        Show(ring, on);
        ring->SetPosition({forecast_.end.x, forecast_.end.y, -0.3f});
        ring->GetComponent<SpriteRenderer>()->color = {tint, 0.95f};
    }
    const float pulse =
        0.75f + 0.25f * std::sin(static_cast<float>(Time::time()) * kGroupPulsePerSecond * 6.2832f);
    for (std::size_t i = 0; i < groupRings_.size(); ++i) {
        Node* r = groupRings_[i].get();
        if (r == nullptr) continue;
        const Sphere* s = i < forecast_.group.size() ? forecast_.group[i].get() : nullptr;
        Show(r, s != nullptr);
        if (s == nullptr) continue;
        const glm::vec3 at = s->position();
        r->SetPosition({at.x, at.y, -0.3f});
        r->GetComponent<SpriteRenderer>()->color = {glm::mix(tint, glm::vec3(1.0f), 0.35f), pulse};
    }
}

}  // namespace orbrail

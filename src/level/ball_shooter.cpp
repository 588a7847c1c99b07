#include "level/ball_shooter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>

#include "chain/chain_level.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/path_geometry.h"
#include "chain/sphere_controller.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "level/guide.h"
#include "level/guide_controller.h"
#include "level/main_controller.h"
#include "ui/back_key.h"
#include "ui/dialog_controller.h"
#include "ui/sound.h"
#include "ui/timer.h"

namespace orbrail {

namespace {

constexpr glm::vec3 kUp(0.0f, 1.0f, 0.0f);
constexpr int kCannonOrder = 8;  // below the marbles and their shadows

// A marble dropped from a slot goes at once, with its shadow.
void DestroyMarble(Sphere& s) {
    if (Node* shadow = s.shadow.get()) Destroy(shadow);
    Destroy(s.node());
}

bool InCensus(Sphere::Type t) {
    for (const SphereType& entry : ChainLevel::Current().currentTypes) {
        if (entry.type == t) return true;
    }
    return false;
}

// The rotation about z that turns up (0, 1, 0) into d (in the play plane).
glm::quat TurnUpTo(glm::vec3 d) {
    return glm::angleAxis(std::atan2(-d.x, d.y), glm::vec3(0.0f, 0.0f, 1.0f));
}

}  // namespace

Node* BallShooter::pivot() const {
    Node* n = node();
    return n->parent() != nullptr ? n->parent() : n;
}

void BallShooter::Awake() {
    instance = this;
    // The level scene makes its chain state before the cannon; a cannon on its own (a test)
    // has no chain to aim for.
    if (ChainLevel* chain = ChainLevel::Find()) chain->SetCannon(this, this);
}

void BallShooter::Start() {
    const Handle<BallShooter> self(this);
    if (UIEvent* area = uiEvent.get()) {
        area->onMouseDown = [self] {
            if (BallShooter* b = self.get()) b->OnCannonPointerDown();
        };
        area->onMouseUp = [self] {
            if (BallShooter* b = self.get()) b->OnCannonPointerUp();
        };
    }
    SpawnBalls();
    // A new player (never fired, never swapped) is told how to fire as the level opens;
    // the level-start tips wait for the swap guide, so they never come with this one.
    if (!Guide::IsDone(Guide::Type::Shoot) && !Guide::IsDone(Guide::Type::SwitchBalls)) {
        if (GuideController* g = GuideController::instance.get()) g->Show(Guide::Type::Shoot);
    }
    if (!Guide::IsDone(Guide::Type::SwitchBalls)) {
        Timer::Schedule(this, SWITCH_TIP_DELAY, [] {
            // Not when the player has swapped meanwhile.
            if (GuideController* g = GuideController::instance.get();
                g != nullptr && !Guide::IsDone(Guide::Type::SwitchBalls)) {
                g->Show(Guide::Type::SwitchBalls);
            }
        });
    }
}

void BallShooter::Update() {
    // A colour told gone (its last marble rolled into the hole, was repainted or exploded)
    // makes the cannon give up its marbles of that colour, here, at the first frame without
    // a move or a request pending: those refresh when they end. A match's own refresh has
    // already run; an empty board has no colour to take instead.
    if (lostColours_ != 0 && !isReplacing && !isExchanging && !applyUpdate) {
        if (HoldsColourOffTheBoard(lostColours_)) UpdateBalls();
        lostColours_ = 0;
    }
    const DialogController* dialogs = DialogController::instance.get();
    const bool dialogShowing = dialogs != nullptr && dialogs->IsDialogShowing();
    const MainController* main = MainController::instance.get();
    // Without a level driver there is no level to end: the cannon may fire.
    const bool playing = main == nullptr || main->status == MainController::Status::Playing;
    if (!dialogShowing && !ScreenCoveredByPanel()) {
        KeyboardPlay(playing && MonoUtils::Get().numDroppingBomb == 0);
    } else {
        keyAimHeld_ = 0.0f;
        keyAimSide_ = 0;
        wheelNotches_ = 0.0f;
    }
    // The cannon's own area blocks nothing: a press that began on it swaps (and never
    // fires), and a sliding cannon comes to lie under a press held at its height. A press
    // that began on another control (a button, a dialog since closed) is never a shot.
    if (!Input::PointerHeld() || isCannonPointerDown ||
        Input::IsPointerOverControl(uiEvent.get()) || Input::PressBeganOnControl(uiEvent.get())) {
        return;
    }
    if (dialogShowing || !playing) return;
    if (MonoUtils::Get().numDroppingBomb != 0) return;
    Shoot(Input::PointerWorld());
}

float BallShooter::KeyAimStep(Type type, float heldSeconds, float seconds) {
    const bool fast = heldSeconds >= KEY_FAST_AFTER;
    if (type == Type::Rotate) return (fast ? KEY_TURN_FAST_RATE : KEY_TURN_RATE) * seconds;
    return (fast ? KEY_SLIDE_FAST_SPEED : KEY_SLIDE_SPEED) * seconds;
}

void BallShooter::KeyboardPlay(bool mayFire) {
    // The keyboard's Space and Down, the right mouse button and each notch of the wheel
    // swap the marbles like a tap on the cannon.
    wheelNotches_ += Input::WheelDelta();
    const bool wheelSwap = std::abs(wheelNotches_) >= 1.0f;
    if (wheelSwap) wheelNotches_ = 0.0f;
    if (Input::KeyDown("Space") || Input::KeyDown("Down") || Input::SecondaryDown() || wheelSwap)
        SwitchBalls();

    // Left/Right: the one held alone aims; its time held counts from when it went down (or
    // from when the other one was let go).
    const int side = (Input::KeyHeld("Right") ? 1 : 0) - (Input::KeyHeld("Left") ? 1 : 0);
    if (side != keyAimSide_) keyAimHeld_ = 0.0f;
    keyAimSide_ = side;
    if (side != 0) {
        const float dt = Time::deltaTime();
        const float step = KeyAimStep(type, keyAimHeld_, dt);
        keyAimHeld_ += dt;
        if (type == Type::Rotate) {
            TurnBy(-static_cast<float>(side) * step);
        } else {
            SlideBy(static_cast<float>(side) * step);
        }
    }
    if (mayFire && (Input::KeyDown("Up") || Input::KeyDown("Return"))) Shoot(AimPoint());
}

glm::vec3 BallShooter::AimPoint() const {
    const glm::vec3 at = pivot()->position();
    return at + (type == Type::Rotate ? currentDirection : kUp);
}

void BallShooter::TurnBy(float degrees) {
    if (type != Type::Rotate) return;
    const float a = std::atan2(currentDirection.y, currentDirection.x) + glm::radians(degrees);
    currentDirection = {std::cos(a), std::sin(a), 0.0f};
    pivot()->SetRotation(TurnUpTo(currentDirection));
}

void BallShooter::SlideBy(float units) {
    if (type == Type::Rotate) return;
    Node* p = pivot();
    glm::vec3 at = p->position();
    at.x = std::clamp(at.x + units, -cannon_scene::SLIDE_LIMIT, cannon_scene::SLIDE_LIMIT);
    p->SetPosition(at);
}

void BallShooter::OnBoardColoursChanged(const ColourChange& change) {
    lostColours_ = (lostColours_ | change.gone) & ~change.onBoard;
    // After a match the cannon checks both its marbles against the board, whether or not a
    // colour left: a marble drawn on an empty board may have a colour the next wave lacks.
    if (change.afterMatch) UpdateBalls();
}

bool BallShooter::HoldsColourOffTheBoard(unsigned colours) const {
    // An empty board (between waves, at the end) has no colour to take instead.
    if (ChainLevel::Current().currentTypes.empty()) return false;
    for (const Slot& slot : slots) {
        const Sphere* held = slot.sphere.get();
        if (held == nullptr || Corvane::Utils::IsSpecialBall(*held) || !IsNormalKind(held->type))
            continue;
        if ((colours & (1u << static_cast<unsigned>(held->type))) != 0 && !InCensus(held->type))
            return true;
    }
    return false;
}

void BallShooter::SetUp(const Attacks& attacks) {
    type = attacks.shooterType;
    if (type == Type::Rotate && attacks.cannonPosition)
        pivot()->SetPosition(*attacks.cannonPosition);
}

void BallShooter::SpawnBalls(std::optional<Sphere::Type> kind, std::optional<int> number) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot& slot = slots[i];
        if (Sphere* held = slot.sphere.get(); held != nullptr && kind && held->type != *kind) {
            DestroyMarble(*held);
            slot.sphere.Reset();
        }
        if (!slot.sphere) {
            if (Sphere* m = SphereController::Spawn(kind)) {
                const Node* anchor = slot.anchor.get();
                m->SetPosition(anchor != nullptr ? anchor->position() : pivot()->position());
                m->node()->SetParent(pivot());
                m->status = Sphere::Status::Preparing;
                slot.sphere = m;
            }
        }
        if (number && static_cast<int>(i) + 1 >= *number) break;
    }
}

void BallShooter::MoveToSlot(Sphere& s, int slot, std::function<void()> onDone) {
    const Node* anchor = slots[static_cast<std::size_t>(slot)].anchor.get();
    const glm::vec3 target = anchor != nullptr ? anchor->position() : pivot()->position();
    Tween::StopAll(*s.node());
    Tween::MoveTo(*s.node(), target, MOVE_TIME, TweenOptions().OnComplete(std::move(onDone)));
}

void BallShooter::ReplaceBall() {
    isReplacing = true;
    const Handle<BallShooter> self(this);
    const auto done = [self] {
        if (BallShooter* b = self.get()) b->OnReplaceBallComplete();
    };
    if (Sphere* next = slots[1].sphere.get()) {
        MoveToSlot(*next, 0, done);
    } else {
        Timer::Schedule(this, MOVE_TIME, done);  // nothing to move up: wait as long
    }
}

void BallShooter::OnReplaceBallComplete() {
    slots[0].sphere = slots[1].sphere;
    slots[1].sphere.Reset();
    SpawnBalls();
    isReplacing = false;
    RunPendingUpdate();
}

void BallShooter::RunPendingUpdate() {
    if (!applyUpdate) return;
    // A copy: the request overwrites applyUpdate while it runs.
    const ApplyUpdate pending = applyUpdate;
    pending();
}

void BallShooter::UpdateBalls() {
    const Handle<BallShooter> self(this);
    applyUpdate = [self] {
        if (BallShooter* b = self.get()) b->UpdateBalls();
    };
    if (isReplacing || isExchanging) return;
    for (Slot& slot : slots) {
        Sphere* held = slot.sphere.get();
        if (held != nullptr && !Corvane::Utils::IsSpecialBall(*held) && !InCensus(held->type)) {
            DestroyMarble(*held);
            slot.sphere.Reset();
        }
    }
    SpawnBalls();
    applyUpdate = nullptr;
}

void BallShooter::ExchangeBalls() {
    Sphere* current = slots[0].sphere.get();
    Sphere* next = slots[1].sphere.get();
    if (current == nullptr || next == nullptr) return;
    isExchanging = true;
    MoveToSlot(*next, 0);
    MoveToSlot(*current, 1);
    std::swap(slots[0].sphere, slots[1].sphere);
    const Handle<BallShooter> self(this);
    Timer::Schedule(this, MOVE_TIME, [self] {
        BallShooter* b = self.get();
        if (b == nullptr) return;
        b->isExchanging = false;
        b->RunPendingUpdate();
    });
}

void BallShooter::RequestSpecial(ApplyUpdate self, Sphere::Type kind, std::optional<int> number) {
    applyUpdate = std::move(self);
    if (isReplacing || isExchanging) return;
    const Handle<BallShooter> me(this);
    Timer::Schedule(this, 0.0f, [me, kind, number] {
        BallShooter* b = me.get();
        if (b == nullptr) return;
        // A shot or a tap in between has started a move: the request stays pending and runs
        // when the move ends, instead of filling the emptied current place now and leaving
        // that marble behind when the next one arrives there.
        if (b->isReplacing || b->isExchanging) return;
        b->SpawnBalls(kind, number);
        b->applyUpdate = nullptr;
        GameState::EndFlying();
    });
}

void BallShooter::CreateMultiColors() {
    const Handle<BallShooter> self(this);
    RequestSpecial(
        [self] {
            if (BallShooter* b = self.get()) b->CreateMultiColors();
        },
        Sphere::Type::MultiColor, std::nullopt);
}

void BallShooter::CreateBomb() {
    const Handle<BallShooter> self(this);
    RequestSpecial(
        [self] {
            if (BallShooter* b = self.get()) b->CreateBomb();
        },
        Sphere::Type::Bomb, 1);
}

void BallShooter::CreateColor() {
    const Handle<BallShooter> self(this);
    RequestSpecial(
        [self] {
            if (BallShooter* b = self.get()) b->CreateColor();
        },
        Sphere::Type::Color, 1);
}

void BallShooter::OnCannonPointerDown() {
    isCannonPointerDown = true;
    SwitchBalls();
}

void BallShooter::SwitchBalls() {
    ExchangeBalls();
    // A swap is what both swap tips ask for.
    if (GuideController* g = GuideController::instance.get()) {
        g->Completed(Guide::Type::SwitchBalls);
        g->Completed(Guide::Type::TipSwitchBalls);
    }
}

void BallShooter::OnCannonPointerUp() {
    isCannonPointerDown = false;
}

glm::vec3 BallShooter::AimAt(glm::vec3 point) {
    Node* p = pivot();
    const LineOfFire line = LineOfFireFor(type, p->position(), currentDirection, point);
    if (type == Type::Rotate) {
        currentDirection = line.direction;
        p->SetRotation(TurnUpTo(line.direction));
    } else {
        p->SetPosition(line.pivot);
    }
    return line.direction;
}

BallShooter::LineOfFire BallShooter::LineOfFireFor(Type type, glm::vec3 pivot,
                                                   glm::vec3 lastDirection, glm::vec3 touchPoint) {
    LineOfFire line;
    line.pivot = pivot;
    if (type == Type::Rotate) {
        glm::vec3 d = touchPoint - pivot;
        d.z = 0.0f;
        d = Unit(d);
        // A touch on the pivot itself gives no direction: the cannon keeps its aim.
        line.direction = d == glm::vec3(0.0f) ? lastDirection : d;
    } else {
        line.pivot.x =
            std::clamp(touchPoint.x, -cannon_scene::SLIDE_LIMIT, cannon_scene::SLIDE_LIMIT);
        line.direction = kUp;
    }
    line.from = line.pivot + line.direction * glm::length(cannon_scene::CURRENT_ANCHOR);
    return line;
}

void BallShooter::Shoot(glm::vec3 touchPoint) {
    Sphere* ball = slots[0].sphere.get();
    if (ball == nullptr || !GameState::IsNormal()) return;
    flyingBall = ball;
    ball->flyingDirection = AimAt(touchPoint);
    // A marble still moving to the muzzle (a swap under way) leaves from the muzzle: the
    // swap's move would otherwise carry it on, off the aimed line.
    if (const Node* muzzle = slots[0].anchor.get(); muzzle != nullptr && isExchanging) {
        Tween::StopAll(*ball->node());
        ball->SetPosition(muzzle->position());
    }
    ball->Fly();
    slots[0].sphere.Reset();
    ReplaceBall();
    if (MainController* m = MainController::instance.get()) m->OnCannonShoot();
    if (GuideController* g = GuideController::instance.get()) g->Completed(Guide::Type::Shoot);
    Sound::Play(Sound::Others::Shoot, SHOOT_VOLUME);
}

BallShooter* BuildCannon(glm::vec3 position) {
    using namespace cannon_scene;
    Node* holder = Node::Create("CannonHolder");
    holder->SetPosition(position);
    Node* current = Node::Create("CurrentAnchor", holder);
    current->SetLocalPosition(CURRENT_ANCHOR);
    Node* next = Node::Create("NextAnchor", holder);
    next->SetLocalPosition(NEXT_ANCHOR);
    Node* cannon = Node::Create("Cannon", holder);
    cannon->AddComponent<SpriteRenderer>("cannon", glm::vec2(PICTURE_SIZE))->sortingOrder =
        kCannonOrder;
    auto* area = cannon->AddComponent<UIEvent>(glm::vec2(TOUCH_WIDTH, TOUCH_HEIGHT));
    auto* shooter = cannon->AddComponent<BallShooter>();
    shooter->uiEvent = area;
    shooter->slots[0].anchor = current;
    shooter->slots[1].anchor = next;
    return shooter;
}

}  // namespace orbrail

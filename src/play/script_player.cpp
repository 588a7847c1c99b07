#include "play/script_player.h"

#include "chain/mono_utils.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "chain/sphere_kind.h"
#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/time.h"
#include "level/ball_shooter.h"
#include "level/hover_aim.h"
#include "level/item.h"
#include "platform/wall_clock.h"

namespace orbrail {

namespace {

// A new marble of the kind named `name`; "Color1".."Color5" make a colour shot of that
// colour. Null for a name of no marble.
Sphere* MakeCannonMarble(const std::string& name) {
    if (const auto colour = ColourShotIndex(name)) {
        const auto& templates = MonoUtils::Get().sphereColors;
        if (*colour >= static_cast<int>(templates.size())) return nullptr;
        Node* n = Instantiate(templates[static_cast<std::size_t>(*colour)]);
        Sphere* s = n != nullptr ? n->GetComponent<Sphere>() : nullptr;
        if (s != nullptr) s->colorIndex = *colour;
        return s;
    }
    const auto kind = KindFromName(name);
    return kind ? SphereController::Spawn(*kind) : nullptr;
}

// Puts a new marble of the kind named `name` into the cannon slot `slot`, where the old one
// stood (or at the slot's anchor when it is empty), as a waiting marble of the cannon.
bool ReplaceSlot(BallShooter& shooter, std::size_t slot, const std::string& name) {
    BallShooter::Slot& s = shooter.slots[slot];
    Sphere* old = s.sphere.get();
    glm::vec3 place = shooter.node()->position();
    if (old != nullptr) {
        place = old->position();
    } else if (const Node* anchor = s.anchor.get()) {
        place = anchor->position();
    }
    if (old != nullptr) Destroy(old->node());
    Sphere* made = MakeCannonMarble(name);
    if (made == nullptr) return false;
    made->node()->SetParent(shooter.pivot());
    made->node()->SetPosition(place);
    made->status = Sphere::Status::Preparing;
    s.sphere = made;
    return true;
}

// The world point of the cannon's own touch area (the cannon's place when it has none).
glm::vec3 CannonPoint() {
    BallShooter* shooter = BallShooter::instance.get();
    if (shooter == nullptr) return glm::vec3(0.0f);
    Node* holder =
        shooter->node()->parent() != nullptr ? shooter->node()->parent() : shooter->node();
    if (auto* area = holder->GetComponentInChildren<TouchArea>()) return area->node()->position();
    return shooter->node()->position();
}

void PointAt(glm::vec3 world) {
    Input::SetPointerPosition(Camera::main().WorldToScreen(world));
}

}  // namespace

CannonMarbles GetCannonMarbles() {
    const BallShooter* shooter = BallShooter::instance.get();
    if (shooter == nullptr) return {};
    return {shooter->slots[0].sphere.get(), shooter->slots[1].sphere.get()};
}

bool SetCannonMarbles(const std::string& current, const std::string& next) {
    BallShooter* shooter = BallShooter::instance.get();
    if (shooter == nullptr) return false;
    return ReplaceSlot(*shooter, 0, current) && ReplaceSlot(*shooter, 1, next);
}

bool SpawnItem(const std::string& kind, glm::vec3 at) {
    const std::string name = "item/" + kind;
    if (!IsItemKind(kind) || !Engine::Current().HasTemplate(name)) return false;
    Instantiate(name, at - glm::vec3(0.0f, 0.0f, ITEM_DEPTH));
    return true;
}

void ScriptPlayer::BeforeFrame(std::int64_t frameEndTick) {
    if (releaseTap_) {
        Input::ReleasePointer();
        releaseTap_ = false;
    }
    for (const std::string& key : releaseKeys_)
        Input::ReleaseKey(key);
    releaseKeys_.clear();
    while (error_.empty() && next_ < events_.size() && events_[next_].Tick() <= frameEndTick) {
        // A tap is a fresh press at its control, which takes one only a moment after it
        // came on screen (a dialog's a little longer): the tap, and the events after it,
        // wait for that, so a script need not know the wait.
        if (const ScriptEvent& e = events_[next_]; e.kind == ScriptEvent::Kind::Tap) {
            const Button* b = FindVisibleButton(e.control);
            if (b != nullptr && !b->TakesPressAt(Time::frameCount() + 1, frameEndTick)) break;
        }
        ScriptEvent played = events_[next_++];
        Apply(played);
        if (onPlayed) {
            played.t =
                static_cast<double>(frameEndTick) / static_cast<double>(Time::TICKS_PER_SECOND);
            onPlayed(played);
        }
    }
}

void ScriptPlayer::Apply(const ScriptEvent& event) {
    if (const auto device = DeviceFromName(event.device)) {
        Input::UseDevice(*device);
    } else if (event.kind == ScriptEvent::Kind::Key || event.kind == ScriptEvent::Kind::KeyDown ||
               event.kind == ScriptEvent::Kind::KeyUp) {
        Input::UseDevice(InputDevice::Keyboard);
    } else if (event.kind == ScriptEvent::Kind::Press || event.kind == ScriptEvent::Kind::Release ||
               event.kind == ScriptEvent::Kind::TapCannon || event.kind == ScriptEvent::Kind::Tap) {
        Input::UseDevice(InputDevice::Mouse);
    }
    switch (event.kind) {
        case ScriptEvent::Kind::Press:
            PointAt({static_cast<float>(event.x), static_cast<float>(event.y), 0.0f});
            if (!Input::PointerHeld()) Input::PressPointer();
            break;
        case ScriptEvent::Kind::Release:
            Input::ReleasePointer();
            break;
        case ScriptEvent::Kind::Hover:
            PointAt({static_cast<float>(event.x), static_cast<float>(event.y), 0.0f});
            HoverAim::MouseInside() = true;
            break;
        case ScriptEvent::Kind::TapCannon:
            PointAt(CannonPoint());
            Input::PressPointer();
            releaseTap_ = true;
            break;
        case ScriptEvent::Kind::Key:
            // A tap: down now, up in the next frame (unless a keyDown holds it meanwhile).
            if (!Input::KeyHeld(event.key)) releaseKeys_.push_back(event.key);
            Input::PressKey(event.key);
            break;
        case ScriptEvent::Kind::KeyDown:
            std::erase(releaseKeys_, event.key);
            Input::PressKey(event.key);
            break;
        case ScriptEvent::Kind::KeyUp:
            Input::ReleaseKey(event.key);
            break;
        case ScriptEvent::Kind::SetCannon:
            SetCannonMarbles(event.current, event.next);
            break;
        case ScriptEvent::Kind::SpawnItem:
            SpawnItem(event.item, {static_cast<float>(event.x), static_cast<float>(event.y), 0.0f});
            break;
        case ScriptEvent::Kind::AdvanceClock:
            WallClock::Advance(event.seconds);
            break;
        case ScriptEvent::Kind::Tap: {
            const Button* button = FindVisibleButton(event.control);
            if (button == nullptr) {
                std::string names;
                for (const Button* b : VisibleButtons())
                    names += (names.empty() ? "" : ", ") + b->controlName;
                error_ = "tap at t=" + std::to_string(event.t) + ": no visible control \"" +
                         event.control + "\" (visible: " + (names.empty() ? "none" : names) +
                         ")";
                break;
            }
            PointAt({RectOf(*button).centre, 0.0f});
            Input::PressPointer();
            releaseTap_ = true;
            break;
        }
    }
}

}  // namespace orbrail

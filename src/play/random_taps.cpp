#include "play/random_taps.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "play/play_check.h"
#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/input.h"
#include "engine/time.h"
#include "level/main_controller.h"
#include "platform/wall_clock.h"

namespace orbrail {

namespace {

bool EndsRun(std::string_view name) {
    return std::any_of(std::begin(RandomTaps::ENDS_RUN), std::end(RandomTaps::ENDS_RUN),
                       [name](const char* n) { return name == n; });
}

ScriptEvent ActionOf(ScriptEvent::Kind kind) {
    ScriptEvent e;
    e.kind = kind;
    return e;
}

}  // namespace

RandomTaps::RandomTaps(std::uint64_t seed) : state_(seed ^ 0x6a09e667f3bcc909ull) {
    wait_ = MIN_WAIT + static_cast<int>(Below(MAX_WAIT - MIN_WAIT + 1));
}

// splitmix64: a full-period 64-bit generator, plenty for picking taps.
std::uint64_t RandomTaps::Next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::uint64_t RandomTaps::Below(std::uint64_t n) {
    return Next() % n;  // the bias of 2^64 mod n is far below anything a soak could notice
}

void RandomTaps::Play(const ScriptEvent& e) {
    if (onPlayed) onPlayed(e);
}

void RandomTaps::BeforeFrame() {
    if (releaseNext_) {
        Input::ReleasePointer();
        releaseNext_ = false;
        if (recordRelease_) Play(ActionOf(ScriptEvent::Kind::Release));
    }
    if (patientFrames_ > 0) --patientFrames_;
    if (--wait_ > 0) return;
    wait_ = MIN_WAIT + static_cast<int>(Below(MAX_WAIT - MIN_WAIT + 1));
    ++actions_;

    // In a level, now and then a spell of play to its end: a run that pauses, shops and
    // leaves every few seconds never meets the revive offer or the end of a level.
    const bool inLevel = MainController::instance.get() != nullptr;
    if (!inLevel) {
        patientFrames_ = 0;
    } else if (patientFrames_ == 0 && Below(100) < PATIENT_PERCENT) {
        patientFrames_ = MIN_PATIENT + static_cast<int>(Below(MAX_PATIENT - MIN_PATIENT + 1));
    }
    const bool patient = patientFrames_ > 0;

    std::vector<Button*> enabled;
    std::vector<ControlRect> avoid;  // where a press must not land
    const Camera& camera = Camera::main();
    for (Button* b : VisibleButtons()) {
        // A finger reaches only what lies in the view (a list may run past its edge).
        const glm::vec2 c = RectOf(*b).centre;
        if (!b->interactable() || std::abs(c.x - camera.position.x) > camera.halfWidth() ||
            std::abs(c.y - camera.position.y) > camera.halfHeight())
            continue;
        // A control that came on screen a moment ago takes no press yet (a tap of it would
        // wait in a replay of the record, where it waited not): it is left for later.
        if (!b->TakesPressAt(Time::frameCount() + 1, Time::ticks() + Time::HEADLESS_FRAME_TICKS))
            continue;
        const bool endsRun = EndsRun(b->controlName);
        // While patient, only a dialog's controls (the revive offer, the level's end).
        const bool left = endsRun || (patient && DialogNodeOf(*b) == nullptr);
        if (left)
            avoid.push_back(RectOf(*b));
        else
            enabled.push_back(b);
    }
    // Out of 100: the back key, a press anywhere, a day on the clock, else a control
    // (a press anywhere when none is on screen). While patient: a control when there is one,
    // else a shot.
    const std::uint64_t roll = patient ? (enabled.empty() ? 10 : 99) : Below(100);
    if (roll < 6) {
        Input::PressKey("Escape");
        ScriptEvent key = ActionOf(ScriptEvent::Kind::Key);
        key.key = "Escape";
        Play(key);
        return;
    }
    if (roll < 8 && WallClock::IsSet()) {
        constexpr double DAY = 86400.0;
        WallClock::Advance(DAY);
        ScriptEvent day = ActionOf(ScriptEvent::Kind::AdvanceClock);
        day.seconds = DAY;
        Play(day);
        return;
    }
    glm::vec3 at{0.0f};
    ScriptEvent press;
    if (roll < 20 || enabled.empty()) {
        // Thousandths of the view, so the recorded point reads back exactly.
        const auto across = [this](float half) {
            return static_cast<float>(static_cast<int>(Below(2001)) - 1000) * half / 1000.0f;
        };
        // Drawn again while it lands on a control to avoid; those leave plenty of room.
        for (int tries = 0; tries < 16; ++tries) {
            at = {camera.position.x + across(camera.halfWidth()),
                  camera.position.y + across(camera.halfHeight()), 0.0f};
            if (std::none_of(avoid.begin(), avoid.end(), [&at](const ControlRect& r) {
                    return std::abs(at.x - r.centre.x) <= r.size.x / 2 &&
                           std::abs(at.y - r.centre.y) <= r.size.y / 2;
                }))
                break;
        }
        press = ActionOf(ScriptEvent::Kind::Press);
        press.x = at.x;
        press.y = at.y;
    } else {
        const Button* b = enabled[Below(enabled.size())];
        at = {RectOf(*b).centre, 0.0f};
        press = ActionOf(ScriptEvent::Kind::Tap);
        press.control = b->controlName;
    }
    Input::SetPointerPosition(camera.WorldToScreen(at));
    Input::PressPointer();
    releaseNext_ = true;
    // A script's tap releases itself; its press needs the release written.
    recordRelease_ = press.kind == ScriptEvent::Kind::Press;
    Play(press);
}

}  // namespace orbrail

/*
 * Holds the input side of the engine: the backend writes pointer, key and wheel events into the
 * current engine's InputState, and game code reads them back through static queries. Within a
 * frame the order matters: events are fed first, DispatchTouchAreas then turns the pointer edges
 * into control presses, and EndFrame wipes the edges last. Controls and guards carry frame and
 * tick stamps, which decide whether a press may reach something that has just appeared.
 */
#include "engine/input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/time.h"

namespace orbrail {
namespace {

InputState& CurrentInput() {
    return Engine::Current().input();
}

}  // namespace

const char* DeviceName(InputDevice device) {
    switch (device) {
        case InputDevice::Mouse:
            return "mouse";
        case InputDevice::Keyboard:
            return "keyboard";
        case InputDevice::Touch:
            return "touch";
        case InputDevice::Pad:
            return "pad";
    }
    // Reached only by a value outside the four enumerators.
    return "mouse";
}

// Matches against DeviceName, so the spellings live in one place, but a new device must also be
// added to this list. Case counts: "Mouse" gives nullopt.
std::optional<InputDevice> DeviceFromName(std::string_view name) {
    for (InputDevice d :
         {InputDevice::Mouse, InputDevice::Keyboard, InputDevice::Touch, InputDevice::Pad})
        if (name == DeviceName(d)) return d;
    return std::nullopt;
}

void Input::PressSecondary() {
    CurrentInput().secondaryDown = true;
}

bool Input::SecondaryDown() {
    return CurrentInput().secondaryDown;
}

void Input::UseDevice(InputDevice device) {
    CurrentInput().device = device;
}

InputDevice Input::LastDevice() {
    return CurrentInput().device;
}

void Input::SetPointerPosition(glm::vec2 screen) {
    CurrentInput().pointer = screen;
}

void Input::PressPointer() {
    CurrentInput().down = true;
    CurrentInput().held = true;
}

void Input::ReleasePointer() {
    // A release with no press held leaves no up edge. Press and release within one frame leave
    // both down and up set, with held false.
    if (!CurrentInput().held) return;
    CurrentInput().up = true;
    CurrentInput().held = false;
}

void Input::PressKey(std::string name) {
    InputState& s = CurrentInput();
    // Repeated presses without a release keep one entry in heldKeys, while keys gains one per
    // call.
    if (std::find(s.heldKeys.begin(), s.heldKeys.end(), name) == s.heldKeys.end())
        s.heldKeys.push_back(name);
    // Moved last, because the search and the copy above still need the name.
    s.keys.push_back(std::move(name));
}

// Leaves keys alone, so a key tapped within one frame still answers true to KeyDown.
void Input::ReleaseKey(std::string_view name) {
    std::erase(CurrentInput().heldKeys, name);
}

void Input::ReleaseAllKeys() {
    CurrentInput().heldKeys.clear();
}

bool Input::KeyHeld(std::string_view name) {
    const auto& held = CurrentInput().heldKeys;
    return std::find(held.begin(), held.end(), name) != held.end();
}

bool IsKeyName(std::string_view name) {
    static constexpr std::string_view kNamed[] = {
        "Escape", "Space", "Return", "Tab",    "Backspace", "Delete", "Left",
        "Right",  "Up",    "Down",   "PageUp", "PageDown",  "Home",   "End"};
    for (std::string_view k : kNamed)
        if (name == k) return true;
    if (name.size() == 1)
        return (name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= '0' && name[0] <= '9');
    // A lone "F" has already passed as a letter. "F10" gives n = 1, then 10, and passes; "F13" is
    // out of range, and "F05" fails on its leading zero.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F') {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        return name[1] != '0' && n >= 1 && n <= 12;
    }
    return false;
}

// Adds up, so turns of 1 and -0.5 in one frame read as 0.5.
void Input::ScrollWheel(float notches) {
    CurrentInput().wheel += notches;
}

float Input::WheelDelta() {
    return CurrentInput().wheel;
}

// Clears only what lasts one frame; held, heldKeys, the pointer, the device and the rectangles
// carry over.
void Input::EndFrame() {
    CurrentInput().down = false;
    CurrentInput().up = false;
    CurrentInput().secondaryDown = false;
    CurrentInput().keys.clear();
    CurrentInput().wheel = 0.0f;
}

// Also drops the rectangles and restarts their ids at 1, so ids from before a reset must not be
// used after it.
void Input::Reset() {
    CurrentInput() = InputState();
}

bool Input::PointerDown() {
    return CurrentInput().down;
}
bool Input::PointerHeld() {
    return CurrentInput().held;
}
bool Input::PointerUp() {
    return CurrentInput().up;
}
glm::vec2 Input::PointerScreen() {
    return CurrentInput().pointer;
}
glm::vec3 Input::PointerWorld() {
    return Camera::main().ScreenToWorld(CurrentInput().pointer);
}

bool Input::KeyDown(std::string_view name) {
    return std::find(CurrentInput().keys.begin(), CurrentInput().keys.end(), name) != CurrentInput().keys.end();
}

int Input::AddControlRect(glm::vec2 topLeft, glm::vec2 size) {
    const int id = ++CurrentInput().lastRect;
    CurrentInput().rects.push_back({id, topLeft, size});
    return id;
}

void Input::RemoveControlRect(int id) {
    std::erase_if(CurrentInput().rects,
                  [id](const InputState::ControlRect& r) { return r.id == id; });
}

// Tests in the node's own space, so its rotation and scale count; z is ignored and edges are
// inside. With size.x = 2, local x from -1 to 1 hits.
bool Control::Contains(glm::vec3 world) const {
    if (coversAll) return true;
    const Node* n = node();
    const glm::vec3 local = n->InverseTransformPoint(world);
    return std::abs(local.x) <= size.x * 0.5f && std::abs(local.y) <= size.y * 0.5f;
}

bool Input::IsPointerOverControl() {
    return IsPointerOverControl(nullptr);
}

// Rectangles are compared in screen pixels and controls in world space; `except` has no effect on
// rectangles.
bool Input::IsPointerOverControl(const Control* except) {
    const glm::vec2 p = CurrentInput().pointer;
    for (const auto& r : CurrentInput().rects)
        if (p.x >= r.topLeft.x && p.y >= r.topLeft.y && p.x <= r.topLeft.x + r.size.x &&
            p.y <= r.topLeft.y + r.size.y)
            return true;
    if (!Engine::HasCurrent()) return false;
    const glm::vec3 world = PointerWorld();
    for (Control* c : Engine::Current().controls())
        if (c != except && c->enabled && c->Hittable() && c->Contains(world)) return true;
    return false;
}

bool Control::TakesPressAt(std::int64_t frame, std::int64_t ticks) const {
    // Seen by the press pass of the frame before, or of this frame when it has run: a
    // control that came on screen since was not there when the press began.
    if (!OnScreen() || seenFrame_ < frame - 1 || shownTicks_ >= ticks) return false;
    // One refusing guard on the node or an ancestor is enough to block the press.
    for (const Node* n = node(); n != nullptr; n = n->parent())
        for (const PressGuard* g : n->GetComponents<PressGuard>())
            if (!g->Lets(frame, ticks)) return false;
    return true;
}

// A disabled guard blocks nothing. An enabled one whose last Update is older than the frame before
// refuses, however long ago it was first shown.
bool PressGuard::Lets(std::int64_t frame, std::int64_t ticks) const {
    if (!isActiveAndEnabled()) return true;
    return seenFrame_ >= frame - 1 && ticks - shownTicks_ >= Time::SecondsToTicks(delay);
}

// For example, after updates in frames 5 and 6 and a return in frame 9, seenFrame_ is 6 rather
// than 8, so the delay counts from frame 9.
void PressGuard::Update() {
    // Update runs in every frame the node is active, so a gap in the frames is a time off
    // screen: the wait starts again.
    if (seenFrame_ != Time::frameCount() - 1) shownTicks_ = Time::ticks();
    seenFrame_ = Time::frameCount();
}

// The held test is needed because pressOnControl keeps its value after release. A control that has
// gone leaves a null handle, which still differs from a non-null `except`.
bool Input::PressBeganOnControl(const Control* except) {
    const InputState& s = CurrentInput();
    if (!s.held || !s.pressOnControl) return false;
    return except == nullptr || s.pressControl.get() != except;
}

Control* TopControlAt(glm::vec3 world) {
    Control* top = nullptr;
    bool topIsArea = false;
    for (Control* c : Engine::Current().controls()) {
        if (!c->enabled || !c->Hittable() || !c->Contains(world)) continue;
        const bool isArea = dynamic_cast<TouchArea*>(c) != nullptr;
        // Strict comparison keeps the earlier control on a tie. With a plain control and two
        // areas, all of order 2, the first area replaces the plain one and the second area changes
        // nothing.
        if (top == nullptr || c->order > top->order ||
            (c->order == top->order && isArea && !topIsArea)) {
            top = c;
            topIsArea = isArea;
        }
    }
    return top;
}

void DispatchTouchAreas() {
    InputState& s = CurrentInput();
    const std::int64_t frame = Time::frameCount(), now = Time::ticks();
    // Stamps come before the press, since TakesPressAt reads them. A control first found in this
    // pass gets shownTicks_ equal to now and is therefore refused.
    for (Control* c : Engine::Current().controls()) {
        if (!c->OnScreen()) continue;
        if (c->seenFrame_ != frame - 1) c->shownTicks_ = now;
        c->seenFrame_ = frame;
    }
    if (s.down) {
        Control* top = TopControlAt(Input::PointerWorld());
        // Recorded even when the press is refused below, so PressBeganOnControl still reports it.
        s.pressOnControl = top != nullptr;
        s.pressControl = Handle<Control>(top);
        // The area on top takes the press only when it was there before the press began;
        // else the press is swallowed, as a backdrop would.
        if (auto* area = dynamic_cast<TouchArea*>(top);
            area != nullptr && area->TakesPressAt(frame, now)) {
            area->pressed = true;
            s.pressedArea = Handle<TouchArea>(area);
            if (area->onPressBegin) area->onPressBegin();
        }
    }
    // Handled after down, so a tap within one frame gives begin, then end. The handle is null when
    // no area took the press or the area has gone, and then no end is sent.
    if (s.up) {
        if (TouchArea* area = s.pressedArea.get()) {
            area->pressed = false;
            s.pressedArea.Reset();
            if (area->onPressEnd) area->onPressEnd();
        }
    }
}

}  // namespace orbrail

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Control;
class TouchArea;

// The kind of device the player last used: decides how tips word an action ("Click" or
// "Tap"). Mouse until something else is used.
enum class InputDevice { Mouse, Keyboard, Touch, Pad };
const char* DeviceName(InputDevice device);
// The device named `name` ("mouse", "keyboard", "touch", "pad"); none for another name.
std::optional<InputDevice> DeviceFromName(std::string_view name);

// Whether `name` is a key name the game knows: "Escape", "Space", "Return", "Tab",
// "Backspace", "Delete", "Left", "Right", "Up", "Down", "PageUp", "PageDown", "Home",
// "End", "F1".."F12", letters "A".."Z" and digits "0".."9".
bool IsKeyName(std::string_view name);

// One engine's input: the pointer, this frame's edges, keys and wheel, the control rectangles.
struct InputState {
    glm::vec2 pointer{0.0f};  // screen pixels
    bool held = false;
    bool down = false;
    bool up = false;
    bool secondaryDown = false;  // the secondary (right) mouse button went down this frame
    InputDevice device = InputDevice::Mouse;  // last used; kept across frames
    std::vector<std::string> keys;            // went down this frame
    std::vector<std::string> heldKeys;        // down now (also in the frame they went down)
    float wheel = 0.0f;                       // notches this frame
    struct ControlRect {
        int id;
        glm::vec2 topLeft, size;
    };
    std::vector<ControlRect> rects;
    int lastRect = 0;
    Handle<TouchArea> pressedArea;
    // What the press held now began on: any control (one that took it, refused it or
    // swallowed it), and which one (null once it has gone).
    bool pressOnControl = false;
    Handle<Control> pressControl;
};

// The input of the current engine's frame, fed by the backend (SDL events or a headless script)
// before Engine::Frame; the edges (down / up / keys) are cleared at the end of each frame.
// One primary pointer (mouse or first finger). Key names: see IsKeyName.
class Input {
  public:
    // Backend side.
    static void SetPointerPosition(glm::vec2 screen);
    static void PressPointer();    // pointer went down this frame (and is held)
    static void ReleasePointer();  // pointer went up this frame
    // A key went down this frame and is held until ReleaseKey.
    static void PressKey(std::string name);
    static void ReleaseKey(std::string_view name);
    // Every held key goes up (the window lost the keyboard's focus).
    static void ReleaseAllKeys();
    // The secondary (right) mouse button went down this frame.
    static void PressSecondary();
    // The player used `device` (the backend tells with each event it feeds).
    static void UseDevice(InputDevice device);
    // The mouse wheel turned this frame: notches, positive away from the player (up).
    static void ScrollWheel(float notches);
    static void EndFrame();
    static void Reset();

    // Game side.
    static bool PointerDown();  // went down this frame
    static bool PointerHeld();  // is down now (also in the frame it went down)
    static bool PointerUp();    // went up this frame
    static glm::vec2 PointerScreen();
    // The pointer through the main camera, on the play plane (z = 0).
    static glm::vec3 PointerWorld();
    static bool KeyDown(std::string_view name);  // went down this frame
    static bool KeyHeld(std::string_view name);  // is down now
    static bool SecondaryDown();
    static InputDevice LastDevice();
    // Wheel notches turned this frame (positive: up).
    static float WheelDelta();

    // Registered screen rectangles (pixels) that count as on-screen controls.
    static int AddControlRect(glm::vec2 topLeft, glm::vec2 size);
    static void RemoveControlRect(int id);
    // True when the pointer is over a registered rectangle or over an enabled Control of
    // an active node.
    static bool IsPointerOverControl();
    // The same, leaving out `except` (a control whose own presses are handled elsewhere).
    static bool IsPointerOverControl(const Control* except);
    // Whether the pointer is held by a press that began over a control other than `except`
    // (one that took it, refused it or swallowed it): that press stays the control's and is
    // never the board's, even once the pointer has left the control or the control is gone.
    static bool PressBeganOnControl(const Control* except = nullptr);
};

// Marks a node as an on-screen control: a rectangle of `size` world units centred on the
// node (scaled with it). Controls under the pointer block play input (IsPointerOverControl).
// A press goes to the control under the pointer with the highest `order` (a touch area
// before a plain control of the same order, else the first in scene order); when that one
// is a plain control, no touch area gets the press.
//
// A press belongs to what lay under the pointer when it began: the touch area it goes to
// takes it only when the area was already on screen in an earlier frame than the press's
// and every PressGuard above it lets it through (TakesPressAt). Otherwise the press is
// swallowed: the area still lies on top, so nothing under it gets the press either. A
// press never moves to another area once begun, so one that began on the board never
// lands on a dialog that appeared meanwhile.
class Control : public Behaviour {
  public:
    explicit Control(glm::vec2 s = glm::vec2(1.0f)) : size(s) {}
    glm::vec2 size;
    int order = 0;
    // Hit at every point, not only in its rectangle: the backdrop of what is shown over a
    // whole screen (a dialog's dimming, an advert, a social network's panel), which must
    // leave nothing beneath its order pressable, however far off the view that lies.
    bool coversAll = false;
    bool Contains(glm::vec3 world) const;
    // Whether a press may hit it now (a control scrolled out of view may not).
    virtual bool Hittable() const { return true; }
    // On screen for presses: enabled, hittable and on a node active in the hierarchy.
    bool OnScreen() const { return isActiveAndEnabled() && Hittable(); }
    // Whether a press that begins in frame `frame` at clock ticks `ticks` may go to it: it
    // is on screen and has been since a frame before `frame` (the engine's press pass
    // counts that), and each PressGuard on its node or an ancestor lets the press through.
    // The press pass of frame f asks with (f, the clock's ticks); a script that means to
    // press before the next frame asks with (Time::frameCount() + 1, that frame's ticks).
    bool TakesPressAt(std::int64_t frame, std::int64_t ticks) const;

  private:
    friend void DispatchTouchAreas();
    std::int64_t shownTicks_ = 0;  // clock ticks of the press pass that first found it on screen
    std::int64_t seenFrame_ = -1;  // the last frame whose press pass found it on screen
};

// Marks a node whose controls come on screen together under a pointer that may be busy
// with something else (a dialog, an offer popping up over the board): none of the controls
// on the node or under it takes a press that begins less than `delay` seconds after the
// node came on screen (became active in the hierarchy), so a click meant for what lay there
// before is not caught by them. Counted anew each time the node comes back on screen.
class PressGuard : public Behaviour {
  public:
    static constexpr float DIALOG_DELAY = 0.25f;  // seconds
    float delay = DIALOG_DELAY;

    // Whether a press that begins in frame `frame` at clock ticks `ticks` gets through.
    bool Lets(std::int64_t frame, std::int64_t ticks) const;
    // Notes the node on screen in this frame (first frame of a stretch: from now).
    void Update() override;

  private:
    std::int64_t shownTicks_ = 0;
    std::int64_t seenFrame_ = -1;  // the last frame whose Update ran
};

// A control that reports presses: onPressBegin when the pointer goes down over it,
// onPressEnd when that press is released (wherever the pointer is then). Delivered at the
// start of the per-frame phase.
class TouchArea : public Control {
  public:
    using Control::Control;
    std::function<void()> onPressBegin;
    std::function<void()> onPressEnd;
    bool pressed = false;
};

// The control a press at `world` goes to (see Control): null when none is there.
Control* TopControlAt(glm::vec3 world);

// Notes which controls are on screen in this frame, then sends the press events of this
// frame to the touch areas (called by the engine).
void DispatchTouchAreas();

}  // namespace orbrail

#include "engine/input.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"

namespace orbrail {
namespace {

struct State {
    glm::vec2 pointer{0.0f};
    bool held = false;
    bool down = false;
    bool up = false;
    std::vector<std::string> keys;
    float wheel = 0.0f;
    struct ControlRect {
        int id;
        glm::vec2 topLeft, size;
    };
    std::vector<ControlRect> rects;
    int lastRect = 0;
    Handle<TouchArea> pressedArea;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

void Input::SetPointerPosition(glm::vec2 screen) {
    S().pointer = screen;
}

void Input::PressPointer() {
    S().down = true;
    S().held = true;
}

void Input::ReleasePointer() {
    if (!S().held) return;
    S().up = true;
    S().held = false;
}

void Input::PressKey(std::string name) {
    S().keys.push_back(std::move(name));
}

void Input::ScrollWheel(float notches) {
    S().wheel += notches;
}

float Input::WheelDelta() {
    return S().wheel;
}

void Input::EndFrame() {
    S().down = false;
    S().up = false;
    S().keys.clear();
    S().wheel = 0.0f;
}

void Input::Reset() {
    S() = State();
}

bool Input::PointerDown() {
    return S().down;
}
bool Input::PointerHeld() {
    return S().held;
}
bool Input::PointerUp() {
    return S().up;
}
glm::vec2 Input::PointerScreen() {
    return S().pointer;
}
glm::vec3 Input::PointerWorld() {
    return Camera::main().ScreenToWorld(S().pointer);
}

bool Input::KeyDown(std::string_view name) {
    return std::find(S().keys.begin(), S().keys.end(), name) != S().keys.end();
}

int Input::AddControlRect(glm::vec2 topLeft, glm::vec2 size) {
    const int id = ++S().lastRect;
    S().rects.push_back({id, topLeft, size});
    return id;
}

void Input::RemoveControlRect(int id) {
    std::erase_if(S().rects, [id](const State::ControlRect& r) { return r.id == id; });
}

bool Control::Contains(glm::vec3 world) const {
    const Node* n = node();
    const glm::vec3 local = n->InverseTransformPoint(world);
    return std::abs(local.x) <= size.x * 0.5f && std::abs(local.y) <= size.y * 0.5f;
}

bool Input::IsPointerOverControl() {
    return IsPointerOverControl(nullptr);
}

bool Input::IsPointerOverControl(const Control* except) {
    const glm::vec2 p = S().pointer;
    for (const auto& r : S().rects)
        if (p.x >= r.topLeft.x && p.y >= r.topLeft.y && p.x <= r.topLeft.x + r.size.x &&
            p.y <= r.topLeft.y + r.size.y)
            return true;
    if (!Engine::HasCurrent()) return false;
    const glm::vec3 world = PointerWorld();
    for (Control* c : Engine::Current().FindObjectsOfType<Control>())
        if (c != except && c->enabled && c->Hittable() && c->Contains(world)) return true;
    return false;
}

void DispatchTouchAreas() {
    State& s = S();
    if (s.down) {
        const glm::vec3 world = Input::PointerWorld();
        Control* top = nullptr;
        bool topIsArea = false;
        for (Control* c : Engine::Current().FindObjectsOfType<Control>()) {
            if (!c->enabled || !c->Hittable() || !c->Contains(world)) continue;
            const bool isArea = dynamic_cast<TouchArea*>(c) != nullptr;
            if (top == nullptr || c->order > top->order ||
                (c->order == top->order && isArea && !topIsArea)) {
                top = c;
                topIsArea = isArea;
            }
        }
        if (auto* area = dynamic_cast<TouchArea*>(top)) {
            area->pressed = true;
            s.pressedArea = Handle<TouchArea>(area);
            if (area->onPressBegin) area->onPressBegin();
        }
    }
    if (s.up) {
        if (TouchArea* area = s.pressedArea.get()) {
            area->pressed = false;
            s.pressedArea.Reset();
            if (area->onPressEnd) area->onPressEnd();
        }
    }
}

}  // namespace orbrail

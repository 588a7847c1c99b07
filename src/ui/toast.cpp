#include "ui/toast.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <typeinfo>

#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/time.h"

namespace orbrail {

namespace {

// Area (world units squared) that a panel of `size` at height `y` on the centre line shares
// with `r` grown by `grow` on every side.
float Overlap(glm::vec2 size, float y, const ControlRect& r, float grow) {
    const float w = std::min(size.x * 0.5f, r.centre.x + r.size.x * 0.5f + grow) -
                    std::max(-size.x * 0.5f, r.centre.x - r.size.x * 0.5f - grow);
    const float h = std::min(y + size.y * 0.5f, r.centre.y + r.size.y * 0.5f + grow) -
                    std::max(y - size.y * 0.5f, r.centre.y - r.size.y * 0.5f - grow);
    // Less than a hair's breadth of overlap is rounding: the two touch.
    constexpr float HAIR = 1e-3f;
    return w > HAIR && h > HAIR ? w * h : 0.0f;
}

// Covering controls outweigh any covering of panels: a panel's area is at most the screen's.
constexpr float CONTROL_WEIGHT = 1000.0f;
constexpr float NONE = 1e-4f;  // world units squared: less counts as no overlap

float Cost(glm::vec2 size, float y, const std::vector<ControlRect>& controls,
           const std::vector<ControlRect>& panels) {
    float cost = 0.0f;
    for (const ControlRect& r : controls)
        cost += CONTROL_WEIGHT * Overlap(size, y, r, Toast::GAP);
    for (const ControlRect& r : panels)
        cost += Overlap(size, y, r, 0.0f);
    return cost;
}

ControlRect RectOfControl(const Control& c) {
    const Node* n = c.node();
    const glm::vec3 p = n->position();
    const glm::vec3 scale = n->lossyScale();
    return {glm::vec2(p.x, p.y),
            glm::vec2(c.size.x * std::abs(scale.x), c.size.y * std::abs(scale.y))};
}

// The panels of what shows on top: the plain controls that swallow presses between a
// dialog's buttons, on screen and under no dimming of a higher order. The dimmings
// themselves and the fader's block, which cover everything, are left out.
std::vector<ControlRect> TopPanels() {
    std::vector<ControlRect> out;
    if (!Engine::HasCurrent()) return out;
    const std::vector<Control*>& all = Engine::Current().controls();
    const float screenW = 2.0f * Camera::DESIGN_HALF_WIDTH;
    const float screenH = 2.0f * Camera::DESIGN_HALF_HEIGHT;
    int dimmed = INT_MIN;  // the highest order of a dimming on screen
    for (const Control* c : all)
        if (c->coversAll && c->OnScreen()) dimmed = std::max(dimmed, c->order);
    for (const Control* c : all) {
        if (typeid(*c) != typeid(Control) || c->coversAll || !c->OnScreen() || c->order < dimmed)
            continue;
        const ControlRect r = RectOfControl(*c);
        if (r.size.x > screenW || r.size.y > screenH) continue;
        out.push_back(r);
    }
    return out;
}

}  // namespace

float Toast::ChooseY(glm::vec2 size, const std::vector<ControlRect>& controls,
                     const std::vector<ControlRect>& panels, std::optional<float> from) {
    const float limit = std::max(0.0f, Camera::DESIGN_HALF_HEIGHT - GAP - size.y * 0.5f);
    float best = std::clamp(from.value_or(PREFERRED_Y), -limit, limit);
    float bestCost = Cost(size, best, controls, panels);
    if (bestCost < NONE) return best;
    // Every STEP over the screen, nearest the preferred height first, so that among places
    // that cover as little the nearest wins.
    std::vector<float> heights;
    const int steps = static_cast<int>(std::floor(2.0f * limit / STEP));
    for (int i = 0; i <= steps; ++i)
        heights.push_back(-limit + static_cast<float>(i) * STEP);
    heights.push_back(limit);
    std::stable_sort(heights.begin(), heights.end(), [](float a, float b) {
        return std::abs(a - PREFERRED_Y) < std::abs(b - PREFERRED_Y);
    });
    for (const float y : heights) {
        const float cost = Cost(size, y, controls, panels);
        // Costs within rounding of each other are equal: the nearer stays.
        if (cost < bestCost - std::max(NONE, bestCost * 1e-4f)) {
            best = y;
            bestCost = cost;
            if (bestCost < NONE) break;
        }
    }
    return best;
}

void Toast::Place(bool keep) {
    const std::optional<ControlRect> now = box();
    if (!now) return;
    std::vector<ControlRect> controls;
    for (const Button* b : VisibleButtons())
        controls.push_back(RectOf(*b));
    const float y = ChooseY(now->size, controls, TopPanels(),
                            keep ? std::optional<float>(now->centre.y) : std::nullopt);
    glm::vec3 p = node()->position();
    if (std::abs(p.y - y) < NONE) return;
    p.y = y;
    node()->SetPosition(p);
}

void Toast::ShowMessage(const std::string& msg, float time) {
    Toast* t = instance.get();
    if (t == nullptr) t = Create();
    t->Enqueue(msg, time);
}

Toast* Toast::Create() {
    if (Toast* existing = instance.get()) return existing;
    Node* root = Node::Create("Toast");
    // The queue and its timers are the run's: a toast asked for in one scene shows on for
    // its time in the next.
    Engine::Current().DontDestroyOnLoad(root);
    root->SetPosition({0.0f, PREFERRED_Y, -4.0f});
    root->AddComponent<Animator>();
    Node* back = Node::Create("background", root);
    auto* sprite = back->AddComponent<SpriteRenderer>("ui/Panel", glm::vec2(2.0f, HEIGHT));
    sprite->sortingOrder = ORDER;
    Node* text = Node::Create("message", root);
    auto* words = text->AddComponent<TextRenderer>("", FONT_SIZE);
    words->sortingOrder = ORDER + 1;
    auto* toast = root->AddComponent<Toast>();
    toast->backgroundTransform = back;
    toast->messageTransform = words;
    toast->SetChildrenActive(false);
    return toast;
}

void Toast::Awake() {
    instance = this;
    if (!anim) anim = GetComponent<Animator>();
}

void Toast::Enqueue(const std::string& msg, float time) {
    queue.push_back({msg, time});
    ShowOldest();
}

void Toast::ShowOldest() {
    if (queue.empty() || isShowing) return;
    // Copied, since pop_front destroys the queued entry.
    const AToast next = queue.front();
    queue.pop_front();
    Show(next);
}

void Toast::Show(const AToast& toast) {
    SetMessage(toast.msg);
    SetChildrenActive(true);
    if (Animator* a = anim.get()) a->SetBool("show", true);
    CancelInvoke();
    Invoke("Hide", toast.time, [this] { Hide(); });
    isShowing = true;
    fade_ = 1.0f;
    Place(false);
}

void Toast::Hide() {
    if (Animator* a = anim.get()) a->SetBool("show", false);
    Invoke("CompleteHide", HIDE_SECONDS, [this] { CompleteHide(); });
}

void Toast::CompleteHide() {
    SetChildrenActive(false);
    isShowing = false;
    ShowOldest();
}

void Toast::SetMessage(const std::string& msg) {
    TextRenderer* text = messageTransform.get();
    if (text == nullptr) return;
    text->text = msg;
    text->fontSize = FONT_SIZE;
    // A long message shrinks to keep its panel GAP inside the screen's sides.
    const float room = 2.0f * (Camera::DESIGN_HALF_WIDTH - GAP) - PADDING;
    if (const float wide = text->PreferredWidth(); wide > room) text->fontSize *= room / wide;
    if (Node* back = backgroundTransform.get())
        if (auto* sprite = back->GetComponent<SpriteRenderer>())
            sprite->size.x = text->PreferredWidth() + PADDING;
}

std::string Toast::message() const {
    const TextRenderer* text = messageTransform.get();
    return isShowing && text != nullptr ? text->text : std::string();
}

std::optional<ControlRect> Toast::box() const {
    if (!isShowing) return std::nullopt;
    const Node* back = backgroundTransform.get();
    const SpriteRenderer* sprite = back != nullptr ? back->GetComponent<SpriteRenderer>() : nullptr;
    if (sprite == nullptr) return std::nullopt;
    const glm::vec3 p = back->position();
    return ControlRect{glm::vec2(p.x, p.y), sprite->size};
}

// Switches the children only; the root stays active, and with it the Update and the timed calls of
// this component.
void Toast::SetChildrenActive(bool on) {
    for (Node* c : node()->children())
        c->SetActive(on);
}

void Toast::Update() {
    if (!isShowing) return;
    // What lies under it changes while it shows (a dialog pops in, a list scrolls).
    Place(true);
    const Animator* a = anim.get();
    const bool shown = a == nullptr || a->GetBool("show");
    fade_ = shown ? 1.0f : std::max(0.0f, fade_ - Time::deltaTime() / HIDE_SECONDS);
    if (Node* back = backgroundTransform.get())
        if (auto* sprite = back->GetComponent<SpriteRenderer>()) sprite->color.a = 0.92f * fade_;
    if (TextRenderer* text = messageTransform.get()) text->color.a = fade_;
}

}  // namespace orbrail

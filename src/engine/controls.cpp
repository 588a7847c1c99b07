#include "engine/controls.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace orbrail {

namespace {

// The scroll area a node lies in, if any.
ScrollArea* EnclosingScrollArea(const Node* n) {
    for (const Node* p = n->parent(); p != nullptr; p = p->parent())
        if (auto* area = p->GetComponent<ScrollArea>()) return area;
    return nullptr;
}

}  // namespace

Button::Button(std::string name, glm::vec2 s) : TouchArea(s), controlName(std::move(name)) {
    onPressBegin = [self = Handle<Button>(this)] {
        if (Button* b = self.get()) b->pressedAt_ = Input::PointerScreen();
    };
    onPressEnd = [self = Handle<Button>(this)] {
        Button* b = self.get();
        if (b == nullptr) return;
        // Released on the button, or where it was pressed (the button may have moved under
        // a pointer that did not, while its panel pops in).
        const glm::vec2 moved = Input::PointerScreen() - b->pressedAt_;
        const bool still = moved.x * moved.x + moved.y * moved.y <= TAP_SLOP * TAP_SLOP;
        if (!still && !b->Contains(Input::PointerWorld())) return;
        if (const ScrollArea* area = EnclosingScrollArea(b->node()); area && area->dragging())
            return;
        b->Click();
    };
}

void Button::SetInteractable(bool on) {
    interactable_ = on;
    UpdateLook();
}

bool Button::IsVisible() const {
    return isActiveAndEnabled() && !OutOfView();
}

const ScrollArea* Button::ClippingArea() const {
    if (const ScrollArea* area = EnclosingScrollArea(node())) return area;
    const ScrollArea* area = clippingArea_.get();
    if (area == nullptr) return nullptr;
    const Node* content = area->content.get();
    for (const Node* n = node(); n != nullptr; n = n->parent())
        if (n == content) return area;
    return nullptr;
}

bool Button::OutOfView() const {
    const ScrollArea* area = ClippingArea();
    if (area == nullptr) return clipped_;
    return !area->InView(*node(), size.y * 0.5f * std::abs(node()->lossyScale().y));
}

void Button::Click() {
    if (!interactable_ || !IsVisible()) return;
    OnClick();
}

void Button::OnClick() {
    if (onClick) onClick();
}

void Button::UpdateLook() {
    if (SpriteRenderer* i = image.get()) i->sprite = interactable_ ? picture : disabledPicture;
    if (TextRenderer* l = label.get()) l->color = interactable_ ? labelColor : disabledLabelColor;
}

void TwoStateButton::SetState(bool on) {
    state_ = on;
    UpdateLook();
}

void TwoStateButton::UpdateLook() {
    picture = state_ ? onPicture : offPicture;
    Button::UpdateLook();
    if (TextRenderer* l = label.get()) {
        const std::string& words = state_ ? onWords : offWords;
        if (!words.empty()) l->text = words;
    }
}

void Toggle::OnClick() {
    SetState(!state());
    if (onValueChanged) onValueChanged(state());
    Button::OnClick();
}

void TabGroup::Add(Node* page, TwoStateButton* tab) {
    const int index = static_cast<int>(pages.size());
    pages.emplace_back(page);
    tabs.emplace_back(tab);
    if (tab != nullptr) {
        tab->onClick = [self = Handle<TabGroup>(this), index] {
            if (TabGroup* g = self.get()) g->SetTab(index);
        };
    }
    if (selected_ < 0) {
        selected_ = index;
    } else if (page != nullptr) {
        page->SetActive(false);
    }
    if (tab != nullptr) tab->SetState(index == selected_);
}

void TabGroup::SetTab(int index) {
    if (index < 0 || index >= static_cast<int>(pages.size())) return;
    selected_ = index;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const bool on = static_cast<int>(i) == index;
        if (Node* p = pages[i].get()) p->SetActive(on);
        if (TwoStateButton* t = tabs[i].get()) t->SetState(on);
    }
    if (onTabChanged) onTabChanged(index);
}

float ScrollArea::maxOffset() const {
    return std::max(0.0f, contentHeight - size.y);
}

void ScrollArea::ScrollTo(float value) {
    offset_ = std::clamp(value, 0.0f, maxOffset());
    if (Node* c = content.get()) {
        glm::vec3 p = c->localPosition();
        p.y = size.y * 0.5f + offset_;
        c->SetLocalPosition(p);
    }
    Clip();
}

void ScrollArea::Start() {
    ScrollTo(offset_);
}

void ScrollArea::Update() {
    const glm::vec3 pointer = Input::PointerWorld();
    if (Input::PointerDown()) {
        dragged_ = false;
        // Only a press that reaches the view (or a control of its content) drags it: not
        // one taken by a panel or a dialog's dimming over it.
        const Control* top = TopControlAt(pointer);
        dragging_ = false;
        for (const Node* n = top != nullptr ? top->node() : nullptr; n != nullptr && !dragging_;
             n = n->parent())
            dragging_ = n == node() || n == content.get();
        dragFrom_ = pointer.y;
        offsetFrom_ = offset_;
    }
    if (dragging_ && Input::PointerHeld()) {
        const float moved = pointer.y - dragFrom_;
        if (std::abs(moved) > DRAG_SLOP) dragged_ = true;
        if (dragged_) ScrollTo(offsetFrom_ + moved);
    } else if (!Input::PointerUp()) {
        // The flag lasts through the frame of the release, whose click it cancels.
        dragging_ = false;
        dragged_ = false;
    }
    Clip();
}

bool ScrollArea::InView(const Node& n, float halfHeight) const {
    // Scaled as the area's node is, as the content is (a dialog in its show clip).
    const float centre = node()->position().y;
    const float half = size.y * 0.5f * std::abs(node()->lossyScale().y);
    const float top = centre + half, bottom = centre - half;
    const float y = n.position().y;
    return y + halfHeight <= top + 1e-4f && y - halfHeight >= bottom - 1e-4f;
}

void ScrollArea::FindClipped(Node& c) {
    // Hidden parts too: a list filled while its dialog is hidden is then drawn clipped in
    // the frame that shows it, before the area's next update.
    constexpr bool HIDDEN = true;
    clippedSprites_ = c.GetComponentsInChildren<SpriteRenderer>(HIDDEN);
    clippedTexts_ = c.GetComponentsInChildren<TextRenderer>(HIDDEN);
    clippedButtons_.clear();
    for (Button* b : c.GetComponentsInChildren<Button>(HIDDEN)) {
        b->clippingArea_ = this;
        clippedButtons_.push_back({b, b->node()->GetComponentsInChildren<SpriteRenderer>(HIDDEN),
                                   b->node()->GetComponentsInChildren<TextRenderer>(HIDDEN)});
    }
    clippedContent_ = &c;
    clippedVersion_ = Engine::Current().registryVersion();
}

void ScrollArea::Clip() {
    Node* c = content.get();
    if (c == nullptr) return;
    // The walks run only when a renderer or control was added, destroyed, activated or
    // moved somewhere in the tree; the places are tested every frame, since content may
    // move or be resized without the tree changing.
    if (clippedContent_ != c || clippedVersion_ != Engine::Current().registryVersion())
        FindClipped(*c);
    const auto inside = [this](const Node* n, float halfHeight) { return InView(*n, halfHeight); };
    for (SpriteRenderer* s : clippedSprites_)
        s->visible = inside(s->node(), s->size.y * 0.5f * std::abs(s->node()->lossyScale().y));
    for (TextRenderer* t : clippedTexts_)
        t->visible = inside(t->node(), t->fontSize * 0.5f);
    // A button out of the view takes its words and decorations with it, so no label shows
    // without its button.
    for (const ClippedButton& entry : clippedButtons_) {
        Button* b = entry.button;
        b->clipped_ = b->OutOfView();
        if (!b->clipped_) continue;
        for (SpriteRenderer* s : entry.sprites)
            s->visible = false;
        for (TextRenderer* t : entry.texts)
            t->visible = false;
    }
}

Node* MakeDimOverlay(Node* parent, int order, float alpha, bool active) {
    Node* n = Node::Create("DimOverlay", parent);
    // Larger than any letterboxed view, so the bars are dimmed too.
    constexpr glm::vec2 COVER{40.0f, 40.0f};
    auto* image = n->AddComponent<SpriteRenderer>("ui/Plain", COVER);
    image->color = {0.02f, 0.03f, 0.07f, alpha};
    image->sortingOrder = order;
    auto* backdrop = n->AddComponent<Control>(COVER);
    backdrop->order = order;
    backdrop->coversAll = true;
    n->SetActive(active);
    return n;
}

std::vector<Button*> VisibleButtons() {
    std::vector<Button*> out;
    if (!Engine::HasCurrent()) return out;
    // Covered ones (under a dialog's dimming) are left out: a press at their centre would
    // go to what lies above them.
    // The registry's list holds while nothing is added or moved, which a hit test never does.
    for (Control* c : Engine::Current().controls())
        if (auto* b = dynamic_cast<Button*>(c); b != nullptr && b->IsVisible() &&
                                                TopControlAt({RectOf(*b).centre, 0.0f}) == b)
            out.push_back(b);
    return out;
}

Button* FindVisibleButton(std::string_view name) {
    for (Button* b : VisibleButtons())
        if (b->controlName == name) return b;
    return nullptr;
}

ControlRect RectOf(const Button& button) {
    const Node* n = button.node();
    const glm::vec3 p = n->position();
    const glm::vec3 scale = n->lossyScale();
    return {glm::vec2(p.x, p.y),
            glm::vec2(button.size.x * std::abs(scale.x), button.size.y * std::abs(scale.y))};
}

}  // namespace orbrail

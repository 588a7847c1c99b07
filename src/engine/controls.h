#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/input.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"

namespace orbrail {

class Node;
class ScrollArea;

// On-screen controls. Images and texts are SpriteRenderer and TextRenderer components;
// the pressable controls below are touch areas with a stable name that scripts and tests
// tap by (see VisibleButtons). A press goes to the control with the highest `order` under
// the pointer (Control::order), so a dialog's buttons take it before the board under them,
// and a plain Control (a dialog's backdrop) swallows it. All of it runs the same headless.

// A button: a picture with a label, pressed when a press that began on it ends on it.
// A button that is not interactable still blocks presses (and is still listed), but a
// press does nothing and it shows its greyed-out look.
class Button : public TouchArea {
  public:
    // Pixels a pointer may move between press and release and still press the button
    // where it was, even when the button has moved meanwhile.
    static constexpr float TAP_SLOP = 4.0f;

    Button(std::string name, glm::vec2 size);

    std::string controlName;  // stable: "shop.buy.3", "dialog.yes" ...
    std::function<void()> onClick;
    std::string picture = "ui/Button";
    std::string disabledPicture = "ui/ButtonOff";
    glm::vec4 labelColor{1.0f};
    glm::vec4 disabledLabelColor{0.75f, 0.77f, 0.82f, 1.0f};
    Handle<SpriteRenderer> image;  // the background picture; may be null
    Handle<TextRenderer> label;    // the words; may be null

    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // On screen for the player: the node is active, the button enabled and not scrolled
    // out of its scroll area's view.
    bool IsVisible() const;
    // What a completed press does: nothing unless interactable and visible.
    void Click();
    // Re-applies the look (picture and label colour) for the current state.
    virtual void UpdateLook();
    bool Hittable() const override { return !OutOfView(); }
    // Lies in a scroll area and not wholly inside its view, where it is now (not where the
    // area's last clipping found it: a list built or moved in this frame, or a dialog in its
    // show clip, is clipped only at the area's next update).
    bool OutOfView() const;

  protected:
    virtual void OnClick();

  private:
    friend class ScrollArea;
    // The area this lies in: an ancestor, or the area whose content holds it (set by the
    // area's walk; the content may lie outside the area's node). Null when neither.
    const ScrollArea* ClippingArea() const;
    bool interactable_ = true;
    // Out of the view at the last clipping of an area that no longer holds it (its content
    // was replaced): kept as it was.
    bool clipped_ = false;
    Handle<ScrollArea> clippingArea_;
    glm::vec2 pressedAt_{0.0f};  // screen pixels
};

// A button with two looks (a picture and words per state), such as a music switch drawn
// on or off. Pressing it runs onClick; the state changes only through SetState.
class TwoStateButton : public Button {
  public:
    using Button::Button;
    std::string onPicture = "ui/Button", offPicture = "ui/ButtonOff";
    std::string onWords, offWords;  // empty: the label keeps its words
    bool state() const { return state_; }
    void SetState(bool on);
    void UpdateLook() override;

  private:
    bool state_ = true;
};

// A switch: a press flips it and raises onValueChanged with the new value.
class Toggle : public TwoStateButton {
  public:
    using TwoStateButton::TwoStateButton;
    std::function<void(bool)> onValueChanged;
    bool isOn() const { return state(); }
    // Sets the value without raising onValueChanged.
    void SetIsOnWithoutNotify(bool on) { SetState(on); }

  protected:
    void OnClick() override;
};

// Pages with one tab button each: selecting a tab shows its page and hides the others,
// and draws its button in the "on" state.
class TabGroup : public Behaviour {
  public:
    std::vector<Handle<Node>> pages;
    std::vector<Handle<TwoStateButton>> tabs;  // pressing tab i selects page i
    std::function<void(int)> onTabChanged;     // after a change of tab by SetTab

    // Adds a page and its tab button (which is bound to select it).
    void Add(Node* page, TwoStateButton* tab);
    int selected() const { return selected_; }
    // Shows page `index` (out of range: nothing changes).
    void SetTab(int index);

  private:
    int selected_ = -1;
};

// A view of `size` world units onto taller content that scrolls vertically: dragging the
// pointer inside it moves the content, and whatever lies outside the view is hidden (its
// pictures and texts are not drawn, its buttons are neither listed nor pressable). A drag
// of more than DRAG_SLOP cancels the click of the press that made it.
class ScrollArea : public Control {
  public:
    static constexpr float DRAG_SLOP = 0.15f;  // world units

    using Control::Control;
    Handle<Node> content;        // its local y is the scroll offset
    float contentHeight = 0.0f;  // world units, from the content's top edge down

    float offset() const { return offset_; }
    float maxOffset() const;
    // Moves the content so that `offset` units of it lie above the view (clamped).
    void ScrollTo(float offset);
    // Whether the press under way has been a drag.
    bool dragging() const { return dragged_; }
    // Whether a node of the content whose extent is `halfHeight` world units above and
    // below its place lies wholly inside the view.
    bool InView(const Node& n, float halfHeight) const;

    void Start() override;
    void Update() override;

  private:
    void Clip();
    // Fills the lists below from a walk of the content; Clip calls it only when the tree
    // has changed since (the engine's registry version) or the content is another node.
    void FindClipped(Node& content);

    // What Clip shows or hides, as walks of the content find them: its sprites, its texts,
    // and each button with the renderers of its own subtree (hidden with it). Valid while
    // the engine's registry version is clippedVersion_ and the content clippedContent_
    // (null until the first walk).
    struct ClippedButton {
        Button* button;
        std::vector<SpriteRenderer*> sprites;
        std::vector<TextRenderer*> texts;
    };
    std::vector<SpriteRenderer*> clippedSprites_;
    std::vector<TextRenderer*> clippedTexts_;
    std::vector<ClippedButton> clippedButtons_;
    const Node* clippedContent_ = nullptr;
    std::uint64_t clippedVersion_ = 0;

    float offset_ = 0.0f;
    bool dragging_ = false;
    bool dragged_ = false;
    float dragFrom_ = 0.0f, offsetFrom_ = 0.0f;
};

// Builds a button node: a picture of `size` with its label, as a child of `parent` at a
// local place, drawn at `order` (the label above it), pressable at that order.
template <class B = Button>
B* MakeButton(Node* parent, std::string name, std::string words, glm::vec2 at, glm::vec2 size,
              int order, float fontSize = 0.42f);

// A full-screen dimming image with a backdrop Control at `order`: it darkens what lies
// under it and swallows the presses that hit nothing above it, anywhere (coversAll: a
// control beneath it is neither pressable nor listed, even off the screen). Hidden
// (inactive) at first when `active` is false.
Node* MakeDimOverlay(Node* parent, int order, float alpha = 0.62f, bool active = true);

// The visible pressable controls of the current engine, in scene order: shown, and on top
// at their centre (not under a dialog's dimming or another control).
std::vector<Button*> VisibleButtons();
// The visible button with this name; null when there is none.
Button* FindVisibleButton(std::string_view name);
// Where a button lies on the play plane: centre and size in world units.
struct ControlRect {
    glm::vec2 centre, size;
};
ControlRect RectOf(const Button& button);

template <class B>
B* MakeButton(Node* parent, std::string name, std::string words, glm::vec2 at, glm::vec2 size,
              int order, float fontSize) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition({at, 0.0f});
    auto* image = n->AddComponent<SpriteRenderer>("ui/Button", size);
    image->sortingOrder = order;
    Node* text = Node::Create("Text", n);
    auto* label = text->AddComponent<TextRenderer>(std::move(words), fontSize);
    label->sortingOrder = order + 1;
    B* button = n->AddComponent<B>(std::move(name), size);
    button->order = order;
    button->image = image;
    button->label = label;
    button->UpdateLook();
    return button;
}

}  // namespace orbrail

#include "app/window_panels.h"

#include <string>

#include "app/saved_game.h"
#include "level/main_controller.h"
#include "level/revive_offer.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "progress/level_controller.h"
#include "progress/number_text.h"
#include "ui/dialog_controller.h"

namespace orbrail {

namespace {

// Layers count up from here: the dimming at 200, the panel picture at 201, titles and stars at
// 202, button faces at 203 and their words at 204.
constexpr int ORDER = 200;  // above the board, its texts and the dialogs' stand-in titles
constexpr float Z = -3.0f;

Node* Sprite(Node* parent, const std::string& name, const std::string& picture, glm::vec2 at,
             glm::vec2 size, int order, glm::vec4 tint = glm::vec4(1.0f)) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition({at, 0.0f});
    auto* s = n->AddComponent<SpriteRenderer>(picture, size);
    s->sortingOrder = order;
    s->color = tint;
    return n;
}

Node* Text(Node* parent, const std::string& words, glm::vec2 at, float height, int order,
           glm::vec4 colour = glm::vec4(1.0f)) {
    Node* n = Node::Create("Text", parent);
    n->SetLocalPosition({at, 0.0f});
    auto* t = n->AddComponent<TextRenderer>(words, height);
    t->sortingOrder = order;
    t->color = colour;
    return n;
}

}  // namespace

// The revive offer is looked at first, so it wins when a dialog is current as well. A missing
// controller, a dialog that is not showing or a type without a panel gives None, which makes
// Update close what is open.
LevelPanels::Shown LevelPanels::Wanted() const {
    const MainController* main = MainController::instance.get();
    if (main != nullptr) {
        if (const Node* revive = main->ReviveDialog.get();
            revive != nullptr && revive->activeSelf())
            return Shown::Revive;
    }
    const DialogController* dialogs = DialogController::instance.get();
    const Dialog* current = dialogs != nullptr ? dialogs->current.get() : nullptr;
    if (current == nullptr || !current->IsShowing()) return Shown::None;
    if (current->dialogType == DialogType::Complete) return Shown::Complete;
    if (current->dialogType == DialogType::Pause) return Shown::Pause;
    return Shown::None;
}

void LevelPanels::Update() {
    const MainController* main = MainController::instance.get();
    // Completed can last many frames, but only the first one flushes. The flag is cleared when a
    // level is Playing again, so the next end flushes anew.
    if (!flushedEnd_ && main != nullptr && main->status == MainController::Status::Completed) {
        flushedEnd_ = true;
        FlushSavedGame();
    }
    if (main != nullptr && main->status == MainController::Status::Playing) flushedEnd_ = false;
    const Shown wanted = Wanted();
    // Open overwrites panel_ and hiddenTitle_, so without Close first the old panel would stay in
    // the scene and its title could stay hidden.
    if (wanted != shown_) {
        Close();
        if (wanted != Shown::None) Open(wanted);
    }
}

void LevelPanels::OnApplicationPause(bool paused) {
    if (paused) FlushSavedGame();
}

void LevelPanels::OnDestroy() {
    for (const Handle<TouchArea>& area : silenced_)
        if (TouchArea* a = area.get()) a->enabled = true;
    silenced_.clear();
}

std::vector<std::string> LevelPanels::Buttons() const {
    std::vector<std::string> words;
    for (const Button& b : buttons_)
        if (b.action) words.push_back(b.words);
    return words;
}

// Runs the first enabled button with these words, with no pointer test. It returns straight after
// the action, because buttons_ may have changed and the loop must not go on.
bool LevelPanels::Press(const std::string& words) {
    for (const Button& b : buttons_) {
        if (b.words == words && b.action) {
            const auto action = b.action;  // the action may close the panel
            action();
            return true;
        }
    }
    return false;
}

std::optional<glm::vec3> LevelPanels::ButtonPlace(const std::string& words) const {
    for (const Button& b : buttons_)
        if (b.words == words && b.action)
            if (const Node* n = b.node.get()) return n->position();
    return std::nullopt;
}

Node* LevelPanels::AddButton(Node* parent, const std::string& words, float x, float y, float width,
                             bool on, std::function<void()> action) {
    constexpr float HEIGHT = 0.95f;
    Node* n = Sprite(parent, "Button", on ? "ui/Button" : "ui/ButtonOff", {x, y}, {width, HEIGHT},
                     ORDER + 3);
    Text(n, words, {0.0f, 0.0f}, 0.42f, ORDER + 4,
         on ? glm::vec4(1.0f) : glm::vec4(0.75f, 0.77f, 0.82f, 1.0f));
    auto* area = n->AddComponent<TouchArea>(glm::vec2(width, HEIGHT));
    // A disabled button is stored with a null action, which Buttons, Press and ButtonPlace test:
    // "Revive (rubies)" is drawn but is neither listed, pressed nor located.
    if (!on) {
        area->enabled = false;
        buttons_.push_back({words, nullptr, n});
        return n;
    }
    buttons_.push_back({words, action, n});
    // The callback keeps a handle, not the raw pointer, so an area destroyed meanwhile reads as
    // null and the press does nothing.
    Handle<TouchArea> self = area;
    // A button acts when the press that began on it ends on it.
    area->onPressEnd = [self, action] {
        const TouchArea* a = self.get();
        if (a != nullptr && a->Contains(Input::PointerWorld())) action();
    };
    return n;
}

// Pause and Revive return early; the code after them builds the completion panel.
void LevelPanels::Open(Shown what) {
    shown_ = what;
    buttons_.clear();
    // The cannon's touch area (and any other under the panel) is off while the panel shows.
    for (TouchArea* area : Engine::Current().FindObjectsOfType<TouchArea>()) {
        // Areas already off are not recorded, so Close does not turn on what something else
        // disabled. The scan runs before the panel is created, which leaves the panel's own
        // buttons on.
        if (!area->enabled) continue;
        area->enabled = false;
        silenced_.emplace_back(area);
    }
    Node* panel = Node::Create("LevelPanel");
    panel->SetPosition({0.0f, 0.0f, Z});
    panel_ = panel;
    Sprite(panel, "Dim", "ui/Plain", {0.0f, 0.0f}, {9.0f, 16.0f}, ORDER,
           {0.02f, 0.03f, 0.07f, 0.62f});

    if (what == Shown::Pause) {
        Sprite(panel, "Panel", "ui/Panel", {0.0f, 0.5f}, {6.6f, 2.6f}, ORDER + 1);
        Text(panel, "Paused", {0.0f, 1.0f}, 0.75f, ORDER + 2);
        Text(panel, "click to resume", {0.0f, -0.05f}, 0.42f, ORDER + 2,
             {0.8f, 0.85f, 0.95f, 1.0f});
        auto* area = panel->AddComponent<TouchArea>(glm::vec2(9.0f, 16.0f));
        const auto resume = [] {
            if (MainController* main = MainController::instance.get()) main->Resume();
        };
        area->onPressEnd = resume;
        // No such button is drawn: the entry lets Press resume the game, and ButtonPlace gives the
        // panel's centre.
        buttons_.push_back({"Resume", resume, panel});
        if (toMap) {
            Node* map = AddButton(panel, "Map", 0.0f, -1.6f, 2.9f, true, toMap);
            // Above the panel's resume area, which covers the whole board.
            map->GetComponent<TouchArea>()->order = area->order + 1;
        }
        return;
    }

    // The board under the panel takes no presses.
    panel->AddComponent<Control>(glm::vec2(9.0f, 16.0f));
    Sprite(panel, "Panel", "ui/Panel", {0.0f, 0.4f}, {7.4f, 6.4f}, ORDER + 1);
    MainController* main = MainController::instance.get();
    if (what == Shown::Revive) {
        if (main != nullptr) {
            // Only the text is hidden. Deactivating the node would make Wanted stop asking for
            // this panel, and the next Update would close it.
            if (Node* revive = main->ReviveDialog.get()) {
                if (auto* t = revive->GetComponent<TextRenderer>()) t->visible = false;
                hiddenTitle_ = revive;
            }
        }
        Text(panel, "Out of room!", {0.0f, 2.55f}, 0.75f, ORDER + 2, {1.0f, 0.86f, 0.35f, 1.0f});
        Text(panel, "Revive and clear the way?", {0.0f, 1.45f}, 0.42f, ORDER + 2);
        AddButton(panel, "Revive (rubies)", 0.0f, 0.2f, 4.6f, false, nullptr);
        // The offer is looked up at press time, not captured, since it may be gone by then; the
        // press then does nothing.
        AddButton(panel, "No thanks", 0.0f, -1.15f, 4.6f, true, [] {
            MainController* m = MainController::instance.get();
            Node* revive = m != nullptr ? m->ReviveDialog.get() : nullptr;
            if (auto* offer = revive != nullptr ? revive->GetComponent<ReviveOffer>() : nullptr)
                offer->Decline();
        });
        return;
    }

    const DialogController* dialogs = DialogController::instance.get();
    // The cast gives null for a dialog of another class; the panel then reads as a failed level
    // with no stars and score 0.
    auto* dialog =
        dialogs != nullptr ? dynamic_cast<CompleteDialog*>(dialogs->current.get()) : nullptr;
    const bool won = dialog != nullptr && dialog->isWin;
    const int stars = dialog != nullptr ? dialog->numStars : 0;
    const int score = dialog != nullptr ? dialog->score : 0;
    if (dialog != nullptr) {
        if (auto* t = dialog->GetComponent<TextRenderer>()) t->visible = false;
        hiddenTitle_ = dialog->node();
    }
    const int level = main != nullptr ? main->level : 0;
    Text(panel, won ? "Level complete!" : "Level failed", {0.0f, 2.75f}, 0.72f, ORDER + 2,
         won ? glm::vec4(1.0f, 0.86f, 0.35f, 1.0f) : glm::vec4(1.0f, 0.55f, 0.5f, 1.0f));
    if (level > 0)
        Text(panel, "Level " + std::to_string(level), {0.0f, 2.05f}, 0.38f, ORDER + 2,
             {0.8f, 0.85f, 0.95f, 1.0f});
    // The stars stand at x -1.45, 0 and 1.45 and fill from the left: with stars = 2, i = 0 and 1
    // are filled and i = 2 is empty.
    for (int i = 0; i < 3; ++i) {
        const float x = static_cast<float>(i - 1) * 1.45f;
        const float y = i == 1 ? 1.05f : 0.85f;
        Sprite(panel, "Star", i < stars ? "ui/Star" : "ui/StarEmpty", {x, y},
               glm::vec2(i == 1 ? 1.3f : 1.1f), ORDER + 2);
    }
    Text(panel, "Score " + NumberText::Grouped(score), {0.0f, -0.25f}, 0.5f, ORDER + 2);
    // Empty until Next or Retry writes a loading error into it.
    message_ = Text(panel, "", {0.0f, -3.2f}, 0.3f, ORDER + 2, {1.0f, 0.6f, 0.55f, 1.0f});
    if (toMap) AddButton(panel, "Map", 0.0f, -2.45f, 2.9f, true, toMap);
    // hasNext is asked only after a win and only when set. A loss, or a win with nothing to open
    // next, gets one wide button instead of two.
    const bool next = won && hasNext && hasNext(level);
    if (next) {
        AddButton(panel, "Retry", -1.6f, -1.35f, 2.9f, true, [this] { Retry(); });
        AddButton(panel, "Next", 1.6f, -1.35f, 2.9f, true, [this] { Next(); });
    } else {
        AddButton(panel, won ? "Play again" : "Retry", 0.0f, -1.35f, 4.0f, true,
                  [this] { Retry(); });
    }
}

// With nothing open the handles are null and the lists empty, so this changes nothing; Update
// relies on that when it goes from None to a panel.
void LevelPanels::Close() {
    if (Node* p = panel_.get()) Destroy(p);
    panel_.Reset();
    message_.Reset();
    buttons_.clear();
    if (Node* t = hiddenTitle_.get()) {
        if (auto* text = t->GetComponent<TextRenderer>()) text->visible = true;
    }
    hiddenTitle_.Reset();
    // Open recorded only areas that were enabled, so setting true restores their earlier state.
    for (const Handle<TouchArea>& area : silenced_)
        if (TouchArea* a = area.get()) a->enabled = true;
    silenced_.clear();
    shown_ = Shown::None;
}

// From level 7 this asks for level 8. An empty result means success; otherwise the panel stays up
// and shows the error.
void LevelPanels::Next() {
    const MainController* main = MainController::instance.get();
    if (main == nullptr || !loadLevel) return;
    const std::string error = loadLevel(main->level + 1);
    if (error.empty()) return;
    if (Node* m = message_.get())
        if (auto* t = m->GetComponent<TextRenderer>()) t->text = error;
}

// Passing 0 asks for the same level again, so unlike Next this needs no controller to tell the
// number.
void LevelPanels::Retry() {
    if (!loadLevel) return;
    const std::string error = loadLevel(0);
    if (error.empty()) return;
    if (Node* m = message_.get())
        if (auto* t = m->GetComponent<TextRenderer>()) t->text = error;
}

}  // namespace orbrail

#include "app/save_notice.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "progress/c_player_prefs.h"

namespace orbrail {
namespace {

// Bottom centre, on the free line above the bottom row of every scene (the map's video,
// log-in, share and gift buttons, the level's boosters: their tops are at y -6.65 and
// below) and under the home screen's lowest buttons (their bottoms at -6.03). Its own dark
// strip behind the words keeps it readable over whatever scrolls under it.
constexpr glm::vec3 NOTICE_PLACE{0.0f, -6.34f, -3.6f};
constexpr float NOTICE_SIZE = 0.28f;  // line height, world units
constexpr float BACKING_HEIGHT = 0.42f;
constexpr float BACKING_PADDING = 0.4f;  // the strip's width beyond the words, world units
constexpr glm::vec4 BACKING_COLOUR{0.06f, 0.05f, 0.1f, 0.88f};
constexpr glm::vec4 NOTICE_COLOUR{1.0f, 0.85f, 0.55f, 0.95f};

}  // namespace

// Starting from the current count keeps failures from before this object from being announced.
SaveNotice::SaveNotice(bool saving) : failuresSeen_(CPlayerPrefs::SaveFailures()) {
    if (!saving) Show(NOT_SAVING);
}

void SaveNotice::Show(const char* text) {
    text_ = text;
    framesLeft_ = SHOW_FRAMES;
}

void SaveNotice::Update() {
    if (CPlayerPrefs::SaveFailures() != failuresSeen_) {
        failuresSeen_ = CPlayerPrefs::SaveFailures();
        Show(SAVE_FAILED);
    }
    if (framesLeft_ > 0 && --framesLeft_ == 0) text_.clear();
    Node* label = label_.get();
    if (label == nullptr) {
        if (text_.empty()) return;
        label = Node::Create("SaveNotice");
        label->SetPosition(NOTICE_PLACE);
        auto* line = label->AddComponent<TextRenderer>(std::string(), NOTICE_SIZE);
        line->color = NOTICE_COLOUR;
        line->sortingOrder = NOTICE_ORDER + 1;
        Node* backing = Node::Create("Backing", label);
        auto* strip = backing->AddComponent<SpriteRenderer>("ui/Plain", glm::vec2(0.0f, BACKING_HEIGHT));
        strip->color = BACKING_COLOUR;
        strip->sortingOrder = NOTICE_ORDER;
        label_ = label;
    }
    auto* line = label->GetComponent<TextRenderer>();
    if (line == nullptr) return;
    if (line->text != text_) {
        line->text = text_;
        if (SpriteRenderer* strip = Backing())
            strip->size.x = line->PreferredWidth() + BACKING_PADDING;
    }
    line->visible = !text_.empty();
    if (SpriteRenderer* strip = Backing()) strip->visible = line->visible;
}

SpriteRenderer* SaveNotice::Backing() const {
    Node* label = label_.get();
    Node* backing = label != nullptr ? label->FindChild("Backing") : nullptr;
    return backing != nullptr ? backing->GetComponent<SpriteRenderer>() : nullptr;
}

}  // namespace orbrail

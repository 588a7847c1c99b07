/*
 * Shows a short message for a fixed number of frames by polling the count of failed saves. The
 * text and its countdown live in the object and the scene node is only a copy of them, so a node
 * lost with its scene can be rebuilt.
 */
#include "app/save_notice.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/node.h"
#include "engine/text_renderer.h"
#include "progress/c_player_prefs.h"

namespace orbrail {
namespace {

// Bottom centre, above the Autoplay label's line, over everything but the dialogs' own.
constexpr glm::vec3 NOTICE_PLACE{0.0f, -7.2f, -3.6f};
constexpr float NOTICE_SIZE = 0.28f;  // line height, world units
constexpr int NOTICE_ORDER = 220;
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
    // The frame that calls Show counts too: 300 becomes 299 at once, and the 300th Update clears
    // the text.
    if (framesLeft_ > 0 && --framesLeft_ == 0) text_.clear();
    Node* label = label_.get();
    if (label == nullptr) {
        if (text_.empty()) return;
        label = Node::Create("SaveNotice");
        label->SetPosition(NOTICE_PLACE);
        auto* line = label->AddComponent<TextRenderer>(std::string(), NOTICE_SIZE);
        line->color = NOTICE_COLOUR;
        line->sortingOrder = NOTICE_ORDER;
        label_ = label;
    }
    if (auto* line = label->GetComponent<TextRenderer>()) {
        line->text = text_;
        line->visible = !text_.empty();
    }
}

}  // namespace orbrail

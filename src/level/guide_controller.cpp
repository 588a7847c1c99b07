/*
 * Collects the scene's guides, moves them to places that suit the board and passes calls on to
 * those of a given type. Show places the tips first if that has not happened, hides the other
 * types, then shows its own.
 */
#include "level/guide_controller.h"

#include "chain/chain_level.h"
#include "engine/engine.h"
#include "level/tip_place.h"

namespace orbrail {

void GuideController::UpdateList() {
    guides.clear();
    for (Guide* g : FindObjectsOfType<Guide>(true))
        guides.emplace_back(g);
}

void GuideController::Place(const TipBoard& board) {
    UpdateList();
    placed_ = true;
    const std::vector<TipPlace> plan = PlanTips(board);
    for (const auto& h : guides) {
        Guide* g = h.get();
        Node* content = g != nullptr ? g->content.get() : nullptr;
        if (content == nullptr) continue;
        for (const TipPlace& p : plan) {
            if (p.type != g->type || !p.placed) continue;
            // The plan gives only x and y, so the content keeps its own depth.
            const glm::vec3 at = content->position();
            content->SetPosition({p.box.centre.x, p.box.centre.y, at.z});
            g->Fit(p.wrapChars, p.box.size);
        }
    }
}

void GuideController::Show(Guide::Type type) {
    // Without a chain level that has attacks, placed_ stays false and the next Show tries again.
    if (!placed_) {
        if (const ChainLevel* chain = ChainLevel::Find(); chain != nullptr && chain->attacks)
            Place(BoardOf(*chain->attacks));
    }
    UpdateList();
    // One tip at a time: the one shown before makes way (not done: it may come again).
    for (const auto& h : guides) {
        Guide* g = h.get();
        if (g == nullptr || g->type == type) continue;
        if (Node* c = g->content.get()) c->SetActive(false);
    }
    for (const auto& h : guides)
        if (Guide* g = h.get(); g != nullptr && g->type == type) g->Show();
}

bool GuideController::IsShowing(Guide::Type type) const {
    // This reads the list as it stands, so callers that need current guides run UpdateList first,
    // as Completed does.
    for (const auto& h : guides) {
        const Guide* g = h.get();
        if (g != nullptr && g->type == type) return g->IsContentShown();
    }
    return false;
}

void GuideController::Done(Guide::Type type) {
    UpdateList();
    for (const auto& h : guides)
        if (Guide* g = h.get(); g != nullptr && g->type == type) g->Done();
}

void GuideController::Completed(Guide::Type type) {
    UpdateList();
    // A tip already stored done and not showing needs nothing, so repeated calls write nothing;
    // one that is done but still showing goes through Done to be hidden.
    if (!Guide::IsDone(type) || IsShowing(type)) Done(type);
}

}  // namespace orbrail

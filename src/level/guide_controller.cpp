/*
 * Passes show and done requests to the scene's guides of the given type. Show, Done and Completed
 * search the scene afresh first, while IsShowing reads the list as it stands.
 */
#include "level/guide_controller.h"

#include "engine/engine.h"

namespace orbrail {

void GuideController::UpdateList() {
    guides.clear();
    for (Guide* g : FindObjectsOfType<Guide>(true))
        guides.emplace_back(g);
}

void GuideController::Show(Guide::Type type) {
    UpdateList();
    for (const auto& h : guides)
        if (Guide* g = h.get(); g != nullptr && g->type == type) g->Show();
}

bool GuideController::IsShowing(Guide::Type type) const {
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
    // A tip done earlier but still on screen is hidden too. Without a guide of the type, nothing
    // is stored.
    if (!Guide::IsDone(type) || IsShowing(type)) Done(type);
}

}  // namespace orbrail

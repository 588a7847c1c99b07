#include "level/c_progress.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/sprite_renderer.h"

namespace orbrail {

void CProgress::Start() {
    if (auto* fill = GetComponent<SpriteRenderer>()) maxWidth = fill->size.x;
    reachTargets.assign(targetsPercent.size(), false);
    SetCurrent(0.0f);
}

void CProgress::SetCurrent(float value) {
    current_ = value;
    if (maxProgress == 0.0f) return;
    const float ratio = std::clamp(current_ / maxProgress, 0.0f, 1.0f);
    if (auto* fill = GetComponent<SpriteRenderer>()) {
        fill->size.x = ratio * maxWidth;
        // The picture is drawn centred on the node: keep its left end at the bar's.
        glm::vec3 p = node()->localPosition();
        p.x = -(maxWidth - fill->size.x) / 2.0f;
        node()->SetLocalPosition(p);
    }
    // Marks added after Start (or before it) still get their flag.
    if (reachTargets.size() < targetsPercent.size()) reachTargets.resize(targetsPercent.size());
    for (std::size_t i = 0; i < targetsPercent.size(); ++i) {
        if (!reachTargets[i] && targetsPercent[i] <= ratio) OnReachTarget(static_cast<int>(i));
    }
}

int CProgress::GetReachedTarget() const {
    return static_cast<int>(std::count(reachTargets.begin(), reachTargets.end(), true));
}

void CProgress::OnReachTarget(int index) {
    const auto i = static_cast<std::size_t>(index);
    if (i < stars.size()) {
        if (Node* star = stars[i].get()) star->SetActive(true);
    }
    if (i < reachTargets.size()) reachTargets[i] = true;
}

}  // namespace orbrail

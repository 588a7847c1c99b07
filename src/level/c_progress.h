#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Node;

// The score bar with its star marks. The fill is the SpriteRenderer on the same node; its
// width follows current / maxProgress. The number of marks reached is the level's stars.
class CProgress : public Behaviour {
  public:
    // Marks as fractions of maxProgress, in increasing order.
    std::vector<float> targetsPercent;
    // Score that fills the bar.
    float maxProgress = 1000.0f;
    // One star per mark (may be shorter or hold null handles); star i shows at mark i.
    std::vector<Handle<Node>> stars;
    std::vector<bool> reachTargets;
    // Full width of the fill in world units, read before the first frame.
    float maxWidth = 0.0f;

    void Start() override;

    float Current() const { return current_; }
    // Sets the shown score; reaches (never un-reaches) every mark at or below the new ratio.
    void SetCurrent(float value);
    int GetReachedTarget() const;
    void OnReachTarget(int index);

  private:
    float current_ = 0.0f;
};

}  // namespace orbrail

#pragma once

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

class CProgress;

// The score counter of a level: the number in its text (a TextRenderer on the same node,
// when there is one) and the bar it feeds.
class ScoreNumber : public Behaviour {
  public:
    static inline Instance<ScoreNumber> instance;

    int _number = 0;
    Handle<CProgress> progress;

    void Awake() override { instance = this; }
    void Start() override;

    // Adds `score` points to the counter and to the bar.
    void AddScore(int score);
    void UpdateUI();
    int number() const { return _number; }
};

}  // namespace orbrail

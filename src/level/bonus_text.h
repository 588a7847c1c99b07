#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class TextRenderer;

// The floating "+N" of a bonus: two texts (a shadow and a face) that always show the same
// text and fade together.
class BonusText : public Behaviour {
  public:
    std::vector<Handle<TextRenderer>> textMeshs;
    std::string text;

    void Start() override;
    // Sets both texts' alpha, keeping their colour.
    void OnUpdate(float alpha);
    // The end of the fade: the text goes.
    void OnAnimationComplete();
};

}  // namespace orbrail

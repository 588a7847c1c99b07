#pragma once

#include <string>
#include <vector>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class TextRenderer;

// The floating "+N" of a bonus: two texts (a shadow and a face) that always show the same
// text and fade together. It starts where the bonus was won, moved as little as needed for
// the whole text to lie inside the play area.
class BonusText : public Behaviour {
  public:
    std::vector<Handle<TextRenderer>> textMeshs;
    std::string text;

    // World units a text of `chars` characters takes across at `fontSize`: a generous
    // estimate of the game font's glyph advance, so a text kept within it is not cut off.
    static float EstimatedWidth(std::size_t chars, float fontSize);

    void Start() override;
    // Sets both texts' alpha, keeping their colour.
    void OnUpdate(float alpha);
    // The end of the fade: the text goes.
    void OnAnimationComplete();
};

}  // namespace orbrail

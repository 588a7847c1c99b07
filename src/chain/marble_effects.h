#pragma once

namespace orbrail {

class Sphere;

// The effects of the special marbles, each a copy of a template of the scene registry
// (MonoUtils). They sit one unit towards the viewer of the marble they belong to.

// Shows the marble in a colour (0..4): its picture becomes that colour's marble.
void ShowColour(Sphere& s, int colour);
// A hidden marble shows its colour: hiddenExplosion at the marble, riding along with it.
void ShowRevealEffect(Sphere& s);
// A colour shot repainted the marble: colorExplosion at the marble, riding along with it,
// gone after REPAINT_EFFECT_SECONDS.
void ShowRepaintEffect(Sphere& s);
// The marble lost an ice layer: breakIceFx[layers left] as a child of the marble, gone
// after BREAK_ICE_EFFECT_SECONDS.
void ShowBreakIceEffect(Sphere& s);

inline constexpr float REPAINT_EFFECT_SECONDS = 3.0f;
inline constexpr float BREAK_ICE_EFFECT_SECONDS = 1.0f;

// Registers the reveal, repaint and ice-break effect templates on the current engine
// (templates already registered under those names are kept).
void RegisterSpecialEffectTemplates();

}  // namespace orbrail

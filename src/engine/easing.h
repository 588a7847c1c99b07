#pragma once

#include <string_view>

namespace orbrail {

// An easing curve: maps progress p in [0, 1] to eased progress (0 -> 0, 1 -> 1; back and
// elastic curves leave [0, 1] on the way).
using EaseFunction = float (*)(float p);

// The curve for a name: linear, easeIn/easeOut/easeInOut + Sine, Quad, Cubic, Quart,
// Quint, Expo, Circ, Back, Elastic, Bounce (e.g. "easeOutBack"). The curves are tweeny's.
// An unknown or empty name gives linear.
EaseFunction EaseByName(std::string_view name);
bool IsKnownEase(std::string_view name);
float Ease(std::string_view name, float p);

}  // namespace orbrail

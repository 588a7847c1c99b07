/*
 * Finds easing curves by name in one constant table that pairs each name with a plain function
 * running a tweeny curve from 0 to 1. EaseByName and IsKnownEase scan the table from the front and
 * compare names exactly, case included, and Ease looks a curve up and applies it in one call. A
 * name that is not found gives the first entry, so only IsKnownEase tells a misspelt name from a
 * real request for linear.
 */
#include "engine/easing.h"

#include <array>
#include <utility>

#include <tweeny/easing.h>

namespace orbrail {
namespace {

// tweeny's curves, evaluated from 0 to 1.
#define ORBRAIL_EASE(curve) [](float p) { return tweeny::easing::curve.run(p, 0.0f, 1.0f); }

// The lambdas capture nothing, so they convert to the plain pointers of EaseFunction. The size
// must match the entries: a spare slot would hold a null function.
constexpr std::array<std::pair<std::string_view, EaseFunction>, 31> CURVES = {{
    {"linear", ORBRAIL_EASE(linear)},
    {"easeInSine", ORBRAIL_EASE(sinusoidalIn)},
    {"easeOutSine", ORBRAIL_EASE(sinusoidalOut)},
    {"easeInOutSine", ORBRAIL_EASE(sinusoidalInOut)},
    {"easeInQuad", ORBRAIL_EASE(quadraticIn)},
    {"easeOutQuad", ORBRAIL_EASE(quadraticOut)},
    {"easeInOutQuad", ORBRAIL_EASE(quadraticInOut)},
    {"easeInCubic", ORBRAIL_EASE(cubicIn)},
    {"easeOutCubic", ORBRAIL_EASE(cubicOut)},
    {"easeInOutCubic", ORBRAIL_EASE(cubicInOut)},
    {"easeInQuart", ORBRAIL_EASE(quarticIn)},
    {"easeOutQuart", ORBRAIL_EASE(quarticOut)},
    {"easeInOutQuart", ORBRAIL_EASE(quarticInOut)},
    {"easeInQuint", ORBRAIL_EASE(quinticIn)},
    {"easeOutQuint", ORBRAIL_EASE(quinticOut)},
    {"easeInOutQuint", ORBRAIL_EASE(quinticInOut)},
    {"easeInExpo", ORBRAIL_EASE(exponentialIn)},
    {"easeOutExpo", ORBRAIL_EASE(exponentialOut)},
    {"easeInOutExpo", ORBRAIL_EASE(exponentialInOut)},
    {"easeInCirc", ORBRAIL_EASE(circularIn)},
    {"easeOutCirc", ORBRAIL_EASE(circularOut)},
    {"easeInOutCirc", ORBRAIL_EASE(circularInOut)},
    {"easeInBack", ORBRAIL_EASE(backIn)},
    {"easeOutBack", ORBRAIL_EASE(backOut)},
    {"easeInOutBack", ORBRAIL_EASE(backInOut)},
    {"easeInElastic", ORBRAIL_EASE(elasticIn)},
    {"easeOutElastic", ORBRAIL_EASE(elasticOut)},
    {"easeInOutElastic", ORBRAIL_EASE(elasticInOut)},
    {"easeInBounce", ORBRAIL_EASE(bounceIn)},
    {"easeOutBounce", ORBRAIL_EASE(bounceOut)},
    {"easeInOutBounce", ORBRAIL_EASE(bounceInOut)},
}};

#undef ORBRAIL_EASE

}  // namespace

EaseFunction EaseByName(std::string_view name) {
    for (const auto& [n, f] : CURVES)
        if (n == name) return f;
    // Linear must stay the first entry for this fallback to hold.
    return CURVES[0].second;
}

bool IsKnownEase(std::string_view name) {
    for (const auto& entry : CURVES)
        if (entry.first == name) return true;
    return false;
}

float Ease(std::string_view name, float p) {
    // p is passed on unclamped.
    return EaseByName(name)(p);
}

}  // namespace orbrail

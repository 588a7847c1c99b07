/*
 * Turns one JSON snapshot of a screen into a list of layout complaints. Controls and texts are
 * first read into boxes of world units, and then each is compared with the screen, with its holder
 * if it has one, and with the things after it. The pixel size serves only to set the tolerance, so
 * the same snapshot can pass at one size and fail at another. Nothing is kept between calls.
 */
#include "play/layout_check.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

namespace orbrail {

namespace {

using ojson = nlohmann::ordered_json;

// The design area, world units from its centre (see Camera).
constexpr float HALF_WIDTH = 4.5f;
constexpr float HALF_HEIGHT = 8.0f;

struct Box {
    float left, right, bottom, top;
};

// The snapshot gives centre and full size, so x 1 with w 2 spans 0 to 2. A missing key or a value
// that is not a number throws out of here and ends the whole check.
Box BoxOf(const ojson& j) {
    const float x = j.at("x").get<float>(), y = j.at("y").get<float>();
    const float w = j.at("w").get<float>() * 0.5f, h = j.at("h").get<float>() * 0.5f;
    return {x - w, x + w, y - h, y + h};
}

// More than `slack` shared each way.
bool Overlap(const Box& a, const Box& b, float slack) {
    // The shared extent goes negative when the boxes are apart, and the strict comparison means
    // edges that merely touch never overlap, even with a slack of 0.
    return std::min(a.right, b.right) - std::max(a.left, b.left) > slack &&
           std::min(a.top, b.top) - std::max(a.bottom, b.bottom) > slack;
}

// Juts out of `outer` by more than `slack` somewhere.
bool Leaves(const Box& inner, const Box& outer, float slack) {
    return inner.left < outer.left - slack || inner.right > outer.right + slack ||
           inner.bottom < outer.bottom - slack || inner.top > outer.top + slack;
}

// The name carries its "control " or "text " prefix, which the messages print and the comparisons
// below rely on.
struct Thing {
    std::string name;
    Box box;
    std::string control;  // a text's own button; empty for none
};

// The same words drawn again a little offset (by at most a fifth of their height each way):
// a shadow or outline that is one text to the eye.
bool Shadow(const Thing& a, const Thing& b) {
    const float h = a.box.top - a.box.bottom;
    return a.name == b.name && std::abs(a.box.left - b.box.left) <= 0.2f * h &&
           std::abs(a.box.bottom - b.box.bottom) <= 0.2f * h &&
           std::abs((b.box.top - b.box.bottom) - h) <= 0.2f * h;
}

}  // namespace

std::vector<std::string> CheckLayout(const ojson& snapshot, std::string_view screen,
                                     int widthPixels, int heightPixels) {
    // The tighter axis sets the scale: 1080 x 2400 gives min(120, 150) = 120 pixels per unit, so a
    // slack of about 0.0042 units. Both sizes must be above zero.
    const float pixelsPerUnit = std::min(static_cast<float>(widthPixels) / (2.0f * HALF_WIDTH),
                                         static_cast<float>(heightPixels) / (2.0f * HALF_HEIGHT));
    const float slack = 0.5f / pixelsPerUnit;  // half a pixel, world units
    const Box screenBox{-HALF_WIDTH, HALF_WIDTH, -HALF_HEIGHT, HALF_HEIGHT};
    const std::string prefix = std::string(screen) + ": ";
    std::vector<std::string> failures;

    std::vector<Thing> controls, texts;
    if (const auto c = snapshot.find("controls"); c != snapshot.end())
        for (const ojson& j : *c)
            controls.push_back({"control " + j.at("name").get<std::string>(), BoxOf(j), {}});
    // Runs parallel to `holders`: entry k of both describes the same text, so they must grow
    // together. Texts without a box object get no entry.
    std::vector<std::pair<std::size_t, Box>> held;  // text index, its button's or panel's box
    std::vector<std::string> holders;
    if (const auto t = snapshot.find("texts"); t != snapshot.end()) {
        for (const ojson& j : *t) {
            // The key must be present even for a text that labels no control; any value but a
            // string counts as none.
            const ojson& control = j.at("control");
            texts.push_back({"text \"" + j.at("text").get<std::string>() + "\"", BoxOf(j),
                             control.is_string() ? control.get<std::string>() : std::string()});
            if (const ojson& box = j.at("box"); box.is_object()) {
                held.emplace_back(texts.size() - 1, BoxOf(box));
                holders.push_back(control.is_string() ? "its control " + control.get<std::string>()
                                                      : std::string("its panel"));
            }
        }
    }
    // With no slack, the thinnest visible sliver counts as on show, while a box of zero width or
    // height never does.
    const auto onScreen = [&](const Thing& t) { return Overlap(t.box, screenBox, 0.0f); };

    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (!onScreen(controls[i])) continue;
        if (Leaves(controls[i].box, screenBox, slack))
            failures.push_back(prefix + controls[i].name + " is partly off the screen");
        // Starting after i reports each pair once and keeps a control from being compared with
        // itself.
        for (std::size_t k = i + 1; k < controls.size(); ++k)
            if (onScreen(controls[k]) && Overlap(controls[i].box, controls[k].box, slack))
                failures.push_back(prefix + controls[i].name + " overlaps " + controls[k].name);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Thing& t = texts[i];
        if (!onScreen(t)) continue;
        if (Leaves(t.box, screenBox, slack))
            failures.push_back(prefix + t.name + " leaves the screen");
        for (std::size_t k = 0; k < held.size(); ++k)
            if (held[k].first == i && Leaves(t.box, held[k].second, slack))
                failures.push_back(prefix + t.name + " leaves " + holders[k]);
        for (std::size_t k = i + 1; k < texts.size(); ++k)
            if (onScreen(texts[k]) && !Shadow(t, texts[k]) && Overlap(t.box, texts[k].box, slack))
                failures.push_back(prefix + t.name + " overlaps " + texts[k].name);
        // A text with no control compares against the bare prefix "control ", so every named
        // control counts as foreign to it.
        for (const Thing& c : controls)
            if (c.name != "control " + t.control && onScreen(c) && Overlap(t.box, c.box, slack))
                failures.push_back(prefix + t.name + " overlaps " + c.name);
    }
    return failures;
}

}  // namespace orbrail

/*
 * Maps a picture name to its pixels, its aspect ratio and a few yes/no properties, matching names
 * whole or by prefix. Drawings registered at run time sit in one shared map that is consulted
 * first for pixels, aspect and flatness, so a registered name overrides the built-in one. After
 * that come the chapter bands, then the backgrounds, then the board, effect and UI drawers in
 * turn. The map has no lock here, so callers must keep registration from overlapping with lookups
 * on other threads.
 */
#include "art/picture_art.h"

#include <array>
#include <map>

namespace orbrail::art {

namespace {

constexpr std::string_view BACKGROUND = "bg/";

// A string shorter than the prefix is no special case: substr stops at its end and the comparison
// fails.
bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

struct Drawing {
    float aspect;
    std::function<void(Canvas&)> draw;
};

// The map is built on first use, so other files can register drawings during their own static
// initialisation. std::less<> lets find take a string_view without building a std::string.
std::map<std::string, Drawing, std::less<>>& Drawings() {
    static std::map<std::string, Drawing, std::less<>> drawings;
    return drawings;
}

}  // namespace

void RegisterDrawing(std::string name, float aspect, std::function<void(Canvas&)> draw) {
    // Registering a name again replaces both its aspect and its function.
    Drawings()[std::move(name)] = Drawing{aspect, std::move(draw)};
}

void UnregisterDrawing(std::string_view name) {
    if (auto it = Drawings().find(name); it != Drawings().end()) Drawings().erase(it);
}

int BackgroundTheme(std::string_view quad) {
    // Only a single digit from 1 to 8 picks its theme directly; "9" or "12" goes through the hash
    // below.
    if (quad.size() == 1 && quad[0] >= '1' && quad[0] <= '8') return quad[0] - '0';
    // FNV-1a: stable across runs and platforms, so a quad name always shows the same theme.
    std::uint32_t h = 2166136261u;
    for (char c : quad) {
        // Without the cast, bytes above 0x7f would sign-extend where char is signed, and the theme
        // would differ between platforms.
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    // For "9", the low three bits go 5 ^ 1 = 4, then 4 * 3 = 12, which is 4 modulo 8, so the theme
    // is 5.
    return static_cast<int>(h % 8u) + 1;
}

std::string ChapterBandName(int chapter) {
    return std::string(CHAPTER_BAND) + std::to_string(chapter);
}

int ChapterBandOf(std::string_view name) {
    if (!StartsWith(name, CHAPTER_BAND) || name.size() != CHAPTER_BAND.size() + 1) return 0;
    const char digit = name.back();
    // Exactly one digit is read, so CHAPTERS must stay at 9 or below for every name from
    // ChapterBandName to be recognised. Zero means the name is no chapter band.
    return digit >= '1' && digit < '1' + CHAPTERS ? digit - '0' : 0;
}

float PictureAspect(std::string_view name) {
    if (auto it = Drawings().find(name); it != Drawings().end()) return it->second.aspect;
    // Ten levels of the map's road, 2.3 map units apart, on a band 9 units wide.
    if (ChapterBandOf(name) != 0) return 9.0f / 24.0f;
    if (StartsWith(name, BACKGROUND)) return 9.0f / 16.0f;
    if (StartsWith(name, "compliment/")) return 3.2f;
    if (name == "ui/ProgressBack" || name == "ui/ProgressFill") return 8.0f;
    if (name == "ui/ProgressMark") return 0.2f;
    if (name == "marble/Wheel" || StartsWith(name, WHEEL_FRAME)) return 0.5f;
    return 1.0f;
}

Image DrawPicture(std::string_view name, int width, int height, const PictureOptions& options) {
    if (width <= 0 || height <= 0) return {};
    Canvas canvas(width, height);
    if (auto it = Drawings().find(name); it != Drawings().end()) {
        // The function runs in place inside the map, so it must not unregister or replace its own
        // name while drawing. It receives no options.
        it->second.draw(canvas);
        return canvas.ToImage();
    }
    if (const int chapter = ChapterBandOf(name); chapter != 0) {
        detail::DrawChapterBand(chapter, canvas);
        return canvas.ToImage();
    }
    if (StartsWith(name, BACKGROUND)) {
        // The prefix is cut off first, so "bg/3" reaches BackgroundTheme as "3" and gets theme 3.
        detail::DrawBackground(BackgroundTheme(name.substr(BACKGROUND.size())), canvas);
        return canvas.ToImage();
    }
    // The first drawer to return true ends the search, so this order decides who gets a name that
    // two of them accept.
    if (detail::DrawBoardPicture(name, canvas, options) ||
        detail::DrawEffectPicture(name, canvas, options) ||
        detail::DrawUiPicture(name, canvas, options)) {
        return canvas.ToImage();
    }
    // An unknown name gives the same empty image as a non-positive size.
    return {};
}

bool PictureIsFlat(std::string_view name) {
    // A drawing registered under this name may paint anything, so the picture no longer counts as
    // flat.
    return name == "ui/Plain" && !Drawings().contains(name);
}

bool PictureShowsSymbols(std::string_view name) {
    return StartsWith(name, "marble/") || StartsWith(name, "item/");
}

// Lists built-in names only, by hand: registered drawings do not appear, and a new built-in
// picture must be added here.
std::vector<std::string> PictureNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= 5; ++i)
        names.push_back("marble/Sphere" + std::to_string(i));
    for (const char* n : {"marble/Pusher", "marble/Wheel", "marble/MultiColor", "marble/Bomb",
                          "marble/Color", "marble/Hidden", "marble/Black", "marble/Trace"}) {
        names.emplace_back(n);
    }
    for (int i = 1; i <= 5; ++i)
        names.push_back("marble/Color" + std::to_string(i));
    for (const char* n : {"ice/1",
                          "ice/2",
                          "ice/3",
                          "shadow",
                          "hole",
                          "cannon",
                          "fx/explode",
                          "fx/breakIce",
                          "fx/color",
                          "fx/bomb",
                          "fx/smoke",
                          "fx/sparkle",
                          "fx/aimDot",
                          "fx/aimRing",
                          "item/ItemBomb",
                          "item/ItemColor",
                          "item/ItemMultiColor",
                          "item/ItemPause",
                          "item/ItemBackward",
                          "item/ItemRain",
                          "item/ItemCoin",
                          "ui/Star",
                          "ui/StarEmpty",
                          "ui/ProgressBack",
                          "ui/ProgressFill",
                          "ui/ProgressMark",
                          "ui/Plain",
                          "ui/Badge",
                          "ui/Panel",
                          "ui/Button",
                          "ui/ButtonOff",
                          "ui/Avatar",
                          "ui/FadeDown",
                          "ui/Chevron",
                          "ui/Trophy",
                          "Skin/sign_doday_bg01",
                          "Skin/sign_doday_bg02",
                          "Skin/sign_day_bg_default",
                          "Skin/sign_more_bg_default",
                          "Skin/sign_check"}) {
        names.emplace_back(n);
    }
    // Wheel frames count from 0, unlike the other numbered names, which start at 1.
    for (int i = 0; i < WHEEL_FRAMES; ++i)
        names.push_back(std::string(WHEEL_FRAME) + std::to_string(i));
    for (const char* t :
         {"Threehit", "Fourhit", "GoodJob", "Great", "Welldone", "Excellent", "Awesome"}) {
        names.push_back(std::string("compliment/") + t);
    }
    for (int i = 1; i <= 8; ++i)
        names.push_back("bg/" + std::to_string(i));
    for (int c = 1; c <= CHAPTERS; ++c)
        names.push_back(ChapterBandName(c));
    return names;
}

}  // namespace orbrail::art

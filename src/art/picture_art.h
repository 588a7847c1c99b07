#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "art/canvas.h"

namespace orbrail::art {

// Renders a line of text as white pixels with coverage in alpha, `pixelHeight` pixels tall
// (the font's line height). Supplied by the font backend; pictures that carry words draw
// without them when it is empty.
using TextMask = std::function<Image(std::string_view text, int pixelHeight)>;

struct PictureOptions {
    bool symbols = true;  // colour-blind symbols on the five marble colours
    TextMask text;
};

// Width / height of a picture as it is meant to be shown (1 for round things, 9/16 for
// backgrounds, wide for banners and bars); 1 for unknown names.
float PictureAspect(std::string_view name);

// The frames of a turning pusher wheel: WHEEL_FRAME followed by the frame's digit, the
// tread moved on by 1 / WHEEL_FRAMES of a rib each.
inline constexpr std::string_view WHEEL_FRAME = "marble/Wheel/";
inline constexpr int WHEEL_FRAMES = 4;

// Draws the picture of that name at width x height pixels. Names: "marble/Sphere1".."5",
// "marble/Pusher", "marble/Wheel", "marble/MultiColor", "marble/Bomb", "marble/Color",
// "marble/Color1".."5", "marble/Hidden", "marble/Black", "marble/Trace", "ice/1".."ice/3",
// "shadow", "hole", "cannon", "fx/explode", "fx/breakIce", "fx/color", "fx/bomb",
// "fx/smoke", "fx/sparkle", "fx/aimDot", "fx/aimRing", "item/ItemBomb", "item/ItemColor",
// "item/ItemMultiColor", "item/ItemPause", "item/ItemBackward", "item/ItemRain", "item/ItemCoin",
// "ui/Star", "ui/StarEmpty", "ui/ProgressBack", "ui/ProgressFill", "ui/ProgressMark", "ui/Plain",
// "ui/Panel", "ui/Button", "ui/ButtonOff", "ui/Avatar" (a person without a picture),
// "ui/FadeDown" (clear to white downwards), "ui/Chevron" (an arrow pointing down), the
// rolling wheel's frames WHEEL_FRAME + "0".."3" ("marble/Wheel" is frame 0),
// "compliment/<Compliment.Type name>", "bg/<quad name>". Every "bg/" name is a background:
// "bg/1".."bg/8" are the eight themes, CHAPTER_BAND + "1".."5" the map's chapter bands and any
// other name maps to one of the themes by hash. "ui/Trophy" is the cup over the map's goal.
// Returns an empty image for an unknown name.
Image DrawPicture(std::string_view name, int width, int height, const PictureOptions& options);

// Whether every pixel of the picture of that name is the same at every size ("ui/Plain",
// the flat white that dialogs dim the board with and the fader covers it with): one row of
// it drawn at the picture's width then stands for all its rows, and a renderer need not keep
// (nor draw) the whole picture, which for a cover larger than the screen is tens of MiB.
bool PictureIsFlat(std::string_view name);

// Changes whenever DrawPicture would draw a background ("bg/") otherwise: copies of older
// ones kept between runs are then drawn anew.
inline constexpr int PICTURE_VERSION = 2;
// A digest of the backgrounds as this version draws them (the art version test draws each
// theme at 36 x 64 pixels and each chapter band at 36 x 96): when the drawing changes, that test
// fails until PICTURE_VERSION is raised and the new digest recorded here.
inline constexpr std::uint64_t PICTURE_DIGEST = 0xa2695ee4dd9d9671ull;

// Whether the picture of that name changes with PictureOptions::symbols (the marbles and
// the items that show a marble), so that a renderer redraws only those when it changes.
bool PictureShowsSymbols(std::string_view name);

// The map's chapters, ten levels each, and the backgrounds drawn behind them: one tall band
// per chapter, 9 map units wide (motifs keep their size in map units at any band height).
inline constexpr int CHAPTERS = 5;
inline constexpr int LEVELS_PER_CHAPTER = 10;
inline constexpr std::string_view CHAPTER_BAND = "bg/chapter";
// The chapter band's name ("bg/chapter1" for chapter 1).
std::string ChapterBandName(int chapter);
// Which chapter band (1..CHAPTERS) a picture name is; 0 for any other name.
int ChapterBandOf(std::string_view name);

// Every picture name DrawPicture knows (backgrounds as "bg/1".."bg/8" and the chapter bands).
std::vector<std::string> PictureNames();

// Which of the eight backgrounds ("1".."8") a quad name shows.
int BackgroundTheme(std::string_view quad);

// Paints a marble track along a polyline (points in picture units) onto `canvas`: a groove
// of `width` picture units with rims and a soft shadow, and the hole at the last point.
// Cost grows with the track's length, not with the canvas.
void DrawTrack(Canvas& canvas, std::span<const glm::vec2> points, float width);

// Changes whenever DrawTrack would paint a track otherwise: the names below change with it,
// so tracks kept between runs under an older drawing are painted anew.
inline constexpr int TRACK_VERSION = 1;
// The picture name of the track of a set of polylines (picture units) of one width:
// "track/" and 16 hex digits digesting the points, the width and `version`. Two loads of
// the same level give the same name, so a renderer that keeps pictures by name and size
// paints the track once; any other path set, width or version gives another name.
std::string TrackPictureName(std::span<const std::vector<glm::vec2>> tracks, float width,
                             int version = TRACK_VERSION);
// How many tracks DrawTrack has painted in this process (all threads), for tests and
// measurements.
long TracksPainted();

// Adds (or replaces) a picture drawn by the game itself, such as the track of the level's
// paths: DrawPicture and PictureAspect then know `name`. Process-wide; call from the frame
// loop's thread.
void RegisterDrawing(std::string name, float aspect, std::function<void(Canvas&)> draw);
void UnregisterDrawing(std::string_view name);

// The compliment banners' words, by Compliment.Type name ("Threehit" -> "3 Hits!").
std::string_view ComplimentWords(std::string_view type);

namespace detail {
bool DrawBoardPicture(std::string_view name, Canvas& canvas, const PictureOptions& options);
bool DrawEffectPicture(std::string_view name, Canvas& canvas, const PictureOptions& options);
bool DrawUiPicture(std::string_view name, Canvas& canvas, const PictureOptions& options);
void DrawBackground(int theme, Canvas& canvas);
void DrawChapterBand(int chapter, Canvas& canvas);
void DrawHole(Canvas& canvas, glm::vec2 centre, float radius);
// A glossy round badge (items) in `colour` with a light rim.
void DrawBadge(Canvas& canvas, Color colour);
// A bomb icon centred at c with body radius r.
void DrawBombIcon(Canvas& canvas, glm::vec2 c, float r);
}  // namespace detail

}  // namespace orbrail::art

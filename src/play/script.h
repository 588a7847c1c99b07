#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orbrail {

// One timed player action of a headless run. Lines of a script file are JSON objects:
//   {"t":1.5,"do":"press","x":0.0,"y":2.0}   pointer down and held at a world point; a
//                                            press while held moves the pointer there
//   {"t":1.6,"do":"release"}                 pointer up
//   {"t":2.0,"do":"tapCannon"}               a press on the cannon, released a frame later
//   {"t":2.5,"do":"key","key":"Escape"}      a key is pressed: down, up a frame later
//   {"t":2.5,"do":"keyDown","key":"Left"}    a key goes down and is held ...
//   {"t":3.1,"do":"keyUp","key":"Left"}      ... until it goes up
//                                            (key names: IsKeyName; another is an error)
//   {"t":0.0,"do":"setCannon","current":"Sphere2","next":"Bomb"}
//                                            test aid: replaces the cannon's two marbles
//                                            (any kind it can hold; "Color1".."Color5" is a
//                                            colour shot of that colour, "Color" a random one)
//   {"t":3.0,"do":"spawnItem","kind":"ItemPause","x":0.0,"y":1.0}
//                                            test aid: places a power-up item at a world point
//   {"t":4.0,"do":"tap","control":"dialog.yes"}
//                                            a press at the centre of the visible control of
//                                            that name, released a frame later
//   {"t":5.0,"do":"advanceClock","seconds":172800}
//                                            moves the wall clock (the clock of the daily
//                                            gifts and cool-downs) by that many seconds,
//                                            negative for backwards; the game clock is
//                                            not touched
//   {"t":1.0,"do":"hover","x":0.0,"y":2.0}   a mouse over the window moves to a world point
//                                            with no button down (the cannon follows it
//                                            and the aim line shows where a window draws it)
// Any event may name the device the player used for it, "device": "mouse", "keyboard",
// "touch" or "pad" (tips word their action for it); without one, a key event is the
// keyboard's and any other the mouse's.
// A file may also be one JSON array of such objects. Blank lines and lines starting with
// '#' are skipped. An event runs at the first frame whose game time reaches t (seconds).
struct ScriptEvent {
    enum class Kind {
        Press,
        Release,
        TapCannon,
        Key,
        SetCannon,
        SpawnItem,
        Tap,
        AdvanceClock,
        Hover,
        KeyDown,
        KeyUp
    };
    double t = 0.0;
    Kind kind = Kind::Press;
    double x = 0.0, y = 0.0;    // Press, SpawnItem, Hover: world point
    std::string key;            // Key, KeyDown, KeyUp: key name ("Escape", "Space" ...)
    std::string current, next;  // SetCannon: marble kinds ("Sphere1".."Sphere5", "Bomb" ...)
    std::string item;           // SpawnItem: item kind ("ItemBomb" ... "ItemCoin")
    std::string control;        // Tap: the control's name ("shop.buy.3" ...)
    double seconds = 0.0;       // AdvanceClock: wall-clock seconds to move by
    std::string device;         // "mouse", "keyboard", "touch", "pad"; empty: the default

    // Game-clock ticks of t (the clock's exact unit).
    std::int64_t Tick() const;
    friend bool operator==(const ScriptEvent&, const ScriptEvent&) = default;
};

const char* KindName(ScriptEvent::Kind kind);

// The colour (0..4) of a colour-shot name "Color1".."Color5"; none for any other name.
std::optional<int> ColourShotIndex(std::string_view name);

// A script that cannot be read: names the file, the event (by line, or by index in an
// array) and the member.
class ScriptError : public std::runtime_error {
  public:
    ScriptError(const std::string& file, const std::string& where, const std::string& reason);
};

// Reads a script; events are kept in time order (stable for equal times).
std::vector<ScriptEvent> ParseScript(std::istream& in, const std::string& file);
std::vector<ScriptEvent> LoadScript(const std::filesystem::path& file);

// One line of a script file, with t written so that it reads back as the same tick.
std::string ScriptLine(const ScriptEvent& event);

}  // namespace orbrail

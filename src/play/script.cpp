/*
 * Turns the text of a script into a checked, time-ordered list of events, and turns single events
 * back into text. LoadScript fetches the file's contents and passes them to ParseScript, which
 * decides between the array and the line form and hands each JSON value to ReadEvent. ReadEvent
 * picks the kind from one name table and then reads just the members that kind uses, throwing
 * ScriptError at the first bad one, so a caller gets a complete list or none. ScriptLine walks the
 * same table and member names in the other direction, so the two switches have to stay in step.
 */
#include "play/script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "chain/sphere_kind.h"
#include "level/item.h"
#include "engine/input.h"
#include "engine/time.h"
#include "platform/file_read.h"

namespace orbrail {

namespace {

using json = nlohmann::json;

// Pairs the word used in a script's "do" member with its enum value. ReadEvent searches by name
// and KindName by kind, so names and kinds must both be unique here.
struct KindEntry {
    const char* name;
    ScriptEvent::Kind kind;
};
// A new kind needs an entry here, a case in ReadEvent and in ScriptLine, and its name in
// ReadEvent's error text, which is written out by hand. Without the entry, KindName gives "" and
// ScriptLine writes a "do" that ReadEvent refuses.
constexpr KindEntry kKinds[] = {{"press", ScriptEvent::Kind::Press},
                                {"release", ScriptEvent::Kind::Release},
                                {"tapCannon", ScriptEvent::Kind::TapCannon},
                                {"key", ScriptEvent::Kind::Key},
                                {"setCannon", ScriptEvent::Kind::SetCannon},
                                {"spawnItem", ScriptEvent::Kind::SpawnItem},
                                {"tap", ScriptEvent::Kind::Tap},
                                {"advanceClock", ScriptEvent::Kind::AdvanceClock},
                                {"hover", ScriptEvent::Kind::Hover},
                                {"keyDown", ScriptEvent::Kind::KeyDown},
                                {"keyUp", ScriptEvent::Kind::KeyUp}};

// World points: far outside the screen is as good as the edge, and stays finite in any
// computation of the input service.
double Number(const json& e, const char* member, const std::string& file,
              const std::string& where, double limit = 1000.0, const char* range = "-1000 to 1000") {
    // Indexing a const json object with an absent key is undefined, so presence has to be tested
    // before e[member].
    if (!e.contains(member)) throw ScriptError(file, where + "." + member, "is missing");
    const json& v = e[member];
    // Written as a negated <= so that a NaN would fail as well. With the default limit, -1000
    // passes and 1000.5 is refused. The message takes its bounds from `range`, so a caller that
    // changes `limit` must pass a matching text.
    if (!v.is_number() || !(std::abs(v.get<double>()) <= limit))
        throw ScriptError(file, where + "." + member, std::string("must be a number from ") + range);
    return v.get<double>();
}

// An empty string passes here; callers that need a non-empty one check for it themselves.
std::string Text(const json& e, const char* member, const std::string& file,
                 const std::string& where) {
    if (!e.contains(member)) throw ScriptError(file, where + "." + member, "is missing");
    if (!e[member].is_string()) throw ScriptError(file, where + "." + member, "must be a string");
    return e[member].get<std::string>();
}

// Returns the name itself, not the kind, so the event keeps the text that ScriptLine later writes
// back. Colour shots are tried first and accepted without asking KindFromName.
std::string MarbleKind(const json& e, const char* member, const std::string& file,
                       const std::string& where) {
    std::string name = Text(e, member, file, where);
    if (ColourShotIndex(name)) return name;
    const auto kind = KindFromName(name);
    // These kinds have names that parse, but they are refused as cannon marbles. The null test
    // must come first, since the others dereference `kind`.
    if (!kind || *kind == SphereKind::Pusher || *kind == SphereKind::Trace ||
        *kind == SphereKind::WillExplode) {
        throw ScriptError(file, where + "." + member,
                          "\"" + name + "\" is not a marble the cannon can hold");
    }
    return name;
}

// `where` is the event's place in the script and gets the member's name appended, as in
// "event[2].t". Members that the event's kind does not use are ignored, so an "x" on a release is
// no error and leaves ev.x at 0.
ScriptEvent ReadEvent(const json& e, const std::string& file, const std::string& where) {
    if (!e.is_object()) throw ScriptError(file, where, "must be a JSON object");
    ScriptEvent ev;
    if (!e.contains("t")) throw ScriptError(file, where + ".t", "is missing");
    // The type test has to come first: get<double>() on a non-number throws the JSON library's own
    // exception, not a ScriptError.
    if (!e["t"].is_number() || !std::isfinite(e["t"].get<double>()) || e["t"].get<double>() < 0 ||
        e["t"].get<double>() > 1e7) {
        throw ScriptError(file, where + ".t", "must be a number of seconds from 0 to 1e7");
    }
    ev.t = e["t"].get<double>();
    const std::string op = Text(e, "do", file, where);
    const auto it = std::find_if(std::begin(kKinds), std::end(kKinds),
                                 [&op](const KindEntry& k) { return op == k.name; });
    if (it == std::end(kKinds)) {
        throw ScriptError(file, where + ".do",
                          "\"" + op +
                              "\" is not one of press, release, tapCannon, key, setCannon, "
                              "spawnItem, tap, advanceClock, hover, keyDown, keyUp");
    }
    ev.kind = it->kind;
    // An absent device stays empty, which leaves the choice of a default to ScriptPlayer::Apply.
    if (e.contains("device")) {
        ev.device = Text(e, "device", file, where);
        if (!DeviceFromName(ev.device))
            throw ScriptError(file, where + ".device",
                              "\"" + ev.device + "\" is not one of mouse, keyboard, touch, pad");
    }
    switch (ev.kind) {
        case ScriptEvent::Kind::Press:
        case ScriptEvent::Kind::Hover:
            ev.x = Number(e, "x", file, where);
            ev.y = Number(e, "y", file, where);
            break;
        case ScriptEvent::Kind::Key:
        case ScriptEvent::Kind::KeyDown:
        case ScriptEvent::Kind::KeyUp:
            ev.key = Text(e, "key", file, where);
            if (ev.key.empty()) throw ScriptError(file, where + ".key", "is empty");
            if (!IsKeyName(ev.key))
                throw ScriptError(file, where + ".key",
                                  "\"" + ev.key +
                                      "\" is not a key name (Escape, Space, Return, Tab, "
                                      "Backspace, Delete, Left, Right, Up, Down, PageUp, "
                                      "PageDown, Home, End, F1..F12, A..Z, 0..9)");
            break;
        case ScriptEvent::Kind::SetCannon:
            ev.current = MarbleKind(e, "current", file, where);
            ev.next = MarbleKind(e, "next", file, where);
            break;
        case ScriptEvent::Kind::SpawnItem:
            ev.item = Text(e, "kind", file, where);
            if (!IsItemKind(ev.item)) {
                throw ScriptError(file, where + ".kind",
                                  "\"" + ev.item +
                                      "\" is not an item kind (ItemBomb, ItemColor, "
                                      "ItemMultiColor, ItemPause, ItemBackward, ItemRainBomb, "
                                      "ItemCoin)");
            }
            ev.x = Number(e, "x", file, where);
            ev.y = Number(e, "y", file, where);
            break;
        case ScriptEvent::Kind::Tap:
            ev.control = Text(e, "control", file, where);
            // The name can be checked no further here, because which controls are visible is known
            // only when the tap is played; Apply reports a missing one then.
            if (ev.control.empty()) throw ScriptError(file, where + ".control", "is empty");
            break;
        case ScriptEvent::Kind::AdvanceClock:
            // A century either way: the clock's date texts keep four-digit years.
            ev.seconds = Number(e, "seconds", file, where, 3.2e9, "-3.2e9 to 3.2e9");
            break;
        case ScriptEvent::Kind::Release:
        case ScriptEvent::Kind::TapCannon:
            break;
    }
    return ev;
}

}  // namespace

// Rounds to the nearest tick instead of cutting off. ScriptPlayer::BeforeFrame hands out t as
// ticks divided by TICKS_PER_SECOND, and a quotient that lands slightly low must still come back
// as the same tick.
std::int64_t ScriptEvent::Tick() const {
    return std::llround(t * static_cast<double>(Time::TICKS_PER_SECOND));
}

std::optional<int> ColourShotIndex(std::string_view name) {
    constexpr std::string_view prefix = "Color";
    // Exactly one character may follow the prefix, so "Color" and "Color12" both give none.
    if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    const char digit = name.back();
    // Names count from 1 and indices from 0: "Color3" gives 2, while "Color0" is refused by the
    // first test.
    if (digit < '1' || digit - '1' >= kNormalKinds) return std::nullopt;
    return digit - '1';
}

const char* KindName(ScriptEvent::Kind kind) {
    for (const KindEntry& k : kKinds)
        if (k.kind == kind) return k.name;
    return "";
}

ScriptError::ScriptError(const std::string& file, const std::string& where,
                         const std::string& reason)
    : std::runtime_error(file + ": " + where + " " + reason) {}

std::vector<ScriptEvent> ParseScript(std::istream& in, const std::string& file) {
    std::vector<ScriptEvent> events;
    std::stringstream whole;
    // An empty input sets the fail bit on `whole`, but str() still returns "", and the script then
    // has no events.
    whole << in.rdbuf();
    const std::string text = whole.str();
    const auto first = text.find_first_not_of(" \t\r\n");
    // The first character that is not white space decides the form for the whole text. A '#' line
    // ahead of an array therefore selects the line form, and the array is not read as one.
    if (first != std::string::npos && text[first] == '[') {
        json doc;
        try {
            doc = json::parse(text);
        } catch (const json::exception& e) {
            throw ScriptError(file, "the event list",
                              std::string("is not valid JSON: ") + e.what());
        }
        for (std::size_t i = 0; i < doc.size(); ++i)
            events.push_back(ReadEvent(doc[i], file, "event[" + std::to_string(i) + "]"));
    } else {
        std::istringstream lines(text);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            // Counted before blank and comment lines are skipped, so the number matches what an
            // editor shows. Array indices, in contrast, start at 0.
            ++number;
            // Including '\r' makes the empty lines of a CRLF file count as blank.
            const auto start = line.find_first_not_of(" \t\r");
            if (start == std::string::npos || line[start] == '#') continue;
            const std::string where = "line " + std::to_string(number);
            json e;
            try {
                e = json::parse(line);
            } catch (const json::exception& err) {
                throw ScriptError(file, where, std::string("is not valid JSON: ") + err.what());
            }
            events.push_back(ReadEvent(e, file, where));
        }
    }
    // Compares ticks, not t, so two times that round to the same tick keep their order in the
    // script. ScriptPlayer::BeforeFrame depends on the sorting: it stops at the first event that
    // is not yet due, and a late one placed early would hold back those behind it.
    std::stable_sort(events.begin(), events.end(), [](const ScriptEvent& a, const ScriptEvent& b) {
        return a.Tick() < b.Tick();
    });
    return events;
}

std::vector<ScriptEvent> LoadScript(const std::filesystem::path& file) {
    std::string error;
    // Reading is capped by SCRIPT_FILE; on failure `error` becomes the reason in the ScriptError.
    const auto text = ReadRegularFile(file, ReadCaps::SCRIPT_FILE, error);
    if (!text) throw ScriptError(file.string(), "the file", error);
    std::istringstream in(*text);
    return ParseScript(in, file.string());
}

std::string ScriptLine(const ScriptEvent& event) {
    // The ordered type keeps members in the order they are added, so "t" and "do" lead the line.
    nlohmann::ordered_json line;
    line["t"] = event.t;
    line["do"] = KindName(event.kind);
    if (!event.device.empty()) line["device"] = event.device;
    switch (event.kind) {
        case ScriptEvent::Kind::Press:
        case ScriptEvent::Kind::Hover:
            line["x"] = event.x;
            line["y"] = event.y;
            break;
        case ScriptEvent::Kind::Key:
        case ScriptEvent::Kind::KeyDown:
        case ScriptEvent::Kind::KeyUp:
            line["key"] = event.key;
            break;
        case ScriptEvent::Kind::SetCannon:
            line["current"] = event.current;
            line["next"] = event.next;
            break;
        case ScriptEvent::Kind::SpawnItem:
            // The item goes under "kind", the member ReadEvent reads it from; the event's own kind
            // is under "do".
            line["kind"] = event.item;
            line["x"] = event.x;
            line["y"] = event.y;
            break;
        case ScriptEvent::Kind::Tap:
            line["control"] = event.control;
            break;
        case ScriptEvent::Kind::AdvanceClock:
            line["seconds"] = event.seconds;
            break;
        case ScriptEvent::Kind::Release:
        case ScriptEvent::Kind::TapCannon:
            break;
    }
    // dump() without an indent puts everything on one line and escapes line breaks inside strings,
    // as the line form requires. The caller adds the newline.
    return line.dump();
}

}  // namespace orbrail

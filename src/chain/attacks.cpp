/*
 * Turns level and path set JSON into Attacks and PathSet values, checking types and ranges on the
 * way. The Load functions read a file, the Parse functions check and copy its members, and a path
 * set given only by name is then read from a file of its own. The first fault found throws a
 * LevelFileError naming the file and the member, so a caller gets a whole definition or an
 * exception.
 */
#include "chain/attacks.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "chain/const.h"
#include "chain/level_bounds.h"
#include "chain/list_balls.h"
#include "engine/resources.h"
#include "platform/file_read.h"

namespace orbrail {

// The base class is initialised before the members, so the message is built from file and member
// before they are moved from.
LevelFileError::LevelFileError(std::string file, std::string member, const std::string& reason)
    : std::runtime_error(file + ": " + member + ": " + reason),
      file_(std::move(file)),
      member_(std::move(member)) {}

namespace {

using nlohmann::json;

std::string TypeOf(const json& v) {
    return v.type_name();
}

std::string NumberText(double v) {
    // The JSON writer gives the shortest text that reads back as the same number: 2.5 comes out as
    // "2.5", where std::to_string would give "2.500000".
    return json(v).dump();
}

// Reads the optional member `key` of `obj` into `out`, leaving the default when it is absent.
struct Reader {
    // The file name and the object are held by reference and must outlive the reader; the prefix
    // is a copy, so it may be built from a temporary.
    const std::string& file;
    const json& obj;
    std::string prefix;

    // The prefix brings its own separator: "attacks[2]." and "ballTo" give "attacks[2].ballTo".
    std::string At(const std::string& key) const { return prefix.empty() ? key : prefix + key; }

    [[noreturn]] void Fail(const std::string& key, const std::string& reason) const {
        throw LevelFileError(file, At(key), reason);
    }

    const json* Find(const std::string& key) const {
        const auto it = obj.find(key);
        // An explicit null counts as absent, so "delay": null keeps the default like a missing
        // member.
        return it == obj.end() || it->is_null() ? nullptr : &*it;
    }

    // A whole number from `lo` to `hi`.
    void Int(const std::string& key, int& out, std::int64_t lo, std::int64_t hi) const {
        const json* v = Find(key);
        if (!v) return;
        // The test goes by how the number is written: 3 passes, while 3.0 is stored as a
        // floating-point number and is refused.
        if (!v->is_number_integer()) Fail(key, "expected a whole number, found " + TypeOf(*v));
        // An unsigned number past the signed range must not wrap into it.
        const bool inRange =
            v->is_number_unsigned()
                ? v->get<std::uint64_t>() <= static_cast<std::uint64_t>(hi) &&
                      static_cast<std::int64_t>(v->get<std::uint64_t>()) >= lo
                : v->get<std::int64_t>() >= lo && v->get<std::int64_t>() <= hi;
        if (!inRange) Fail(key, "must be from " + std::to_string(lo) + " to " +
                                    std::to_string(hi) + ", found " + v->dump());
        // This narrows to int, so callers must pass limits that fit an int themselves; hi must
        // also not be negative, because it is compared as an unsigned number above.
        out = static_cast<int>(v->get<std::int64_t>());
    }

    void Count(const std::string& key, int& out) const {
        Int(key, out, 0, LevelBounds::MAX_WAVE_MARBLES);
    }

    // A finite number from `lo` to `hi`, checked before it is narrowed to a float.
    void Float(const std::string& key, float& out, double lo, double hi) const {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_number()) Fail(key, "expected a number, found " + TypeOf(*v));
        const double value = v->get<double>();
        // Written as a negated range test so that a NaN, which fails both comparisons, would be
        // refused too.
        if (!(value >= lo && value <= hi)) {
            Fail(key, "must be from " + NumberText(lo) + " to " + NumberText(hi) + ", found " +
                          v->dump());
        }
        out = static_cast<float>(value);
    }

    void String(const std::string& key, std::string& out) const {
        const json* v = Find(key);
        if (!v) return;
        if (!v->is_string()) Fail(key, "expected a string, found " + TypeOf(*v));
        out = v->get<std::string>();
    }
};

// Reads two or three coordinates and leaves z at 0 when it is not given: [3, 4] becomes (3, 4, 0).
// The size of each coordinate is tested as a double, before it is narrowed to float.
glm::vec3 ReadPoint(const json& v, const std::string& file, const std::string& at) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) {
        throw LevelFileError(file, at, "expected a point [x, y] or [x, y, z]");
    }
    glm::vec3 p(0.0f);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) throw LevelFileError(file, at, "point coordinates must be numbers");
        const double c = v[i].get<double>();
        if (!(std::abs(c) <= LevelBounds::MAX_COORDINATE)) {
            throw LevelFileError(file, at,
                                 "coordinates must be from -" +
                                     NumberText(LevelBounds::MAX_COORDINATE) + " to " +
                                     NumberText(LevelBounds::MAX_COORDINATE) + ", found " +
                                     v[i].dump());
        }
        p[static_cast<glm::length_t>(i)] = static_cast<float>(c);
    }
    return p;
}

// Splits the marble string into tokens only to check their number and their ice layers. The tokens
// are then dropped, and the Attack keeps the text itself.
void CheckListBalls(const std::string& list, const std::string& file, const std::string& at) {
    const std::vector<BallToken> tokens = ReadListBalls(list);
    if (tokens.size() > static_cast<std::size_t>(LevelBounds::MAX_WAVE_MARBLES)) {
        throw LevelFileError(file, at,
                             "a wave holds at most " +
                                 std::to_string(LevelBounds::MAX_WAVE_MARBLES) +
                                 " marbles, found " + std::to_string(tokens.size()));
    }
    for (const BallToken& token : tokens) {
        if (token.iceLayer > Const::MAX_ICE_LAYERS) {
            throw LevelFileError(file, at,
                                 "a token asks for " + std::to_string(token.iceLayer) +
                                     " ice layers, at most " +
                                     std::to_string(Const::MAX_ICE_LAYERS) + " are drawn");
        }
    }
}

Attack ReadAttack(const json& v, const std::string& file, const std::string& at) {
    if (!v.is_object()) throw LevelFileError(file, at, "expected an object, found " + TypeOf(v));
    const Reader r{file, v, at + "."};
    Attack a;
    r.String("listBalls", a.listBalls);
    r.Count("ballFrom", a.ballFrom);
    r.Count("ballTo", a.ballTo);
    r.Float("delay", a.delay, 0.0, LevelBounds::MAX_SECONDS);
    r.Count("numHidden", a.numHidden);
    r.Count("numBlack", a.numBlack);
    // The two counts matter only for a random wave, so an explicit marble list skips this test. A
    // random wave that gives a ballFrom above 0 but no ballTo fails, because ballTo stays 0.
    if (a.listBalls.empty() && a.ballFrom > a.ballTo) {
        r.Fail("ballFrom",
               std::to_string(a.ballFrom) + " is greater than ballTo " + std::to_string(a.ballTo));
    }
    CheckListBalls(a.listBalls, file, r.At("listBalls"));
    return a;
}

std::string PlainName(const Reader& r, const std::string& key) {
    std::string name;
    r.String(key, name);
    // An absent name returns as an empty string without a check, but a name that is given goes
    // through PlainNameProblem even when it is empty. The check matters because LoadAttacksFile
    // builds a file path from the "paths" name.
    if (r.Find(key) != nullptr) {
        if (const std::string problem = PlainNameProblem(name); !problem.empty()) {
            r.Fail(key, problem);
        }
    }
    return name;
}

}  // namespace

json ParseLevelJson(std::string_view text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        // Parse errors, and numbers outside the double range ("1e400").
        throw LevelFileError(file, "(file)", std::string("not valid JSON: ") + e.what());
    }
}

json ReadLevelJson(const std::filesystem::path& path) {
    std::string error;
    const auto text = ReadRegularFile(path, ReadCaps::LEVEL_FILE, error);
    if (!text) throw LevelFileError(path.string(), "(file)", error);
    return ParseLevelJson(*text, path.string());
}

PathSet ParsePathSet(const json& doc, const std::string& file, const std::string& at) {
    // An empty `at` means that doc is a whole path set file, and a bad node is reported as
    // "paths[0][3]". For a set inline in a level `at` is "paths", which gives "paths.paths[0][3]".
    const std::string where = at.empty() ? "paths" : at + ".paths";
    if (!doc.is_object()) {
        throw LevelFileError(file, at.empty() ? "(top)" : at, "expected an object");
    }
    const auto it = doc.find("paths");
    if (it == doc.end() || !it->is_array()) {
        throw LevelFileError(file, where, "expected a list of paths");
    }
    if (it->empty() || it->size() > 2) {
        throw LevelFileError(
            file, where, "a path set holds one or two paths, found " + std::to_string(it->size()));
    }
    // The name stays empty here: ParseAttacks fills in the level file's name, LoadPathSetFile the
    // stem of the path set file.
    PathSet set;
    for (std::size_t p = 0; p < it->size(); ++p) {
        const json& nodes = (*it)[p];
        const std::string pathAt = where + "[" + std::to_string(p) + "]";
        if (!nodes.is_array() || nodes.size() < 2) {
            throw LevelFileError(file, pathAt, "a path needs a list of at least two nodes");
        }
        if (nodes.size() > LevelBounds::MAX_PATH_NODES) {
            throw LevelFileError(file, pathAt,
                                 "a path has at most " +
                                     std::to_string(LevelBounds::MAX_PATH_NODES) +
                                     " nodes, found " + std::to_string(nodes.size()));
        }
        std::vector<glm::vec3> points;
        double length = 0.0;
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            points.push_back(ReadPoint(nodes[n], file, pathAt + "[" + std::to_string(n) + "]"));
            if (n > 0) {
                const glm::vec3 d = points[n] - points[n - 1];
                // Adds up the straight distances between neighbouring nodes in double: [0, 0], [3,
                // 4] and [3, 10] give 5 + 6 = 11.
                length += std::sqrt(static_cast<double>(d.x) * d.x +
                                    static_cast<double>(d.y) * d.y +
                                    static_cast<double>(d.z) * d.z);
            }
        }
        // Having two nodes does not make a path long enough, since the same point twice measures
        // 0, so the length has its own test.
        if (!(length >= LevelBounds::MIN_PATH_LENGTH)) {
            throw LevelFileError(file, pathAt,
                                 "the nodes span " + NumberText(length) +
                                     " units, a path needs at least " +
                                     NumberText(LevelBounds::MIN_PATH_LENGTH));
        }
        set.paths.push_back(std::move(points));
    }
    return set;
}

// Members are looked up by key, and keys that are not asked for raise no error, so a misspelt
// optional member silently keeps its default.
Attacks ParseAttacks(const json& doc, const std::string& file) {
    if (!doc.is_object()) throw LevelFileError(file, "(top)", "expected an object");
    const Reader r{file, doc, ""};
    Attacks a;
    a.source = file;
    r.Float("speed", a.speed, LevelBounds::MIN_SPEED, LevelBounds::MAX_SPEED);
    r.Int("numPaths", a.numPaths, 1, 2);
    r.Int("maxSameBalls", a.maxSameBalls, 1, LevelBounds::MAX_WAVE_MARBLES);
    r.Int("sameBallCoef", a.sameBallCoef, 0,
          static_cast<std::int64_t>(LevelBounds::MAX_PLAIN_NUMBER));
    r.Int("score", a.score, 1, LevelBounds::MAX_SCORE);

    if (const json* ic = r.Find("itemConfig")) {
        if (!ic->is_object()) r.Fail("itemConfig", "expected an object, found " + TypeOf(*ic));
        // A second reader with its own prefix makes errors in the nested object read
        // "itemConfig.gapTime" rather than "gapTime".
        const Reader ir{file, *ic, "itemConfig."};
        ir.Count("maxItems", a.itemConfig.maxItems);
        ir.Float("randomCoef", a.itemConfig.randomCoef, -LevelBounds::MAX_PLAIN_NUMBER,
                 LevelBounds::MAX_PLAIN_NUMBER);
        ir.Count("minExplodeBalls", a.itemConfig.minExplodeBalls);
        ir.Float("gapTime", a.itemConfig.gapTime, 0.0, LevelBounds::MAX_SECONDS);
    }
    // A missing or empty list is accepted here and leaves the level without waves.
    if (const json* list = r.Find("attacks")) {
        if (!list->is_array()) r.Fail("attacks", "expected a list, found " + TypeOf(*list));
        if (list->size() > LevelBounds::MAX_WAVES) {
            r.Fail("attacks", "a level has at most " + std::to_string(LevelBounds::MAX_WAVES) +
                                  " waves, found " + std::to_string(list->size()));
        }
        for (std::size_t i = 0; i < list->size(); ++i) {
            a.attacks.push_back(ReadAttack((*list)[i], file, "attacks[" + std::to_string(i) + "]"));
        }
    }
    if (const json* st = r.Find("shooterType")) {
        if (st->is_string()) {
            const auto name = st->get<std::string>();
            // Names must match exactly, capitals included: "up" is refused.
            if (name == "Rotate")
                a.shooterType = ShooterType::Rotate;
            else if (name == "Up")
                a.shooterType = ShooterType::Up;
            else if (name == "Down")
                a.shooterType = ShooterType::Down;
            else
                r.Fail("shooterType", "expected Rotate, Up or Down, found \"" + name + "\"");
        } else if (st->is_number_integer() && st->get<int>() >= 0 && st->get<int>() <= 2) {
            // The numbers are the enum's own values, so 1 gives Up.
            a.shooterType = static_cast<ShooterType>(st->get<int>());
        } else {
            r.Fail("shooterType", "expected Rotate, Up or Down");
        }
    }
    if (const json* cp = r.Find("cannonPosition")) {
        a.cannonPosition = ReadPoint(*cp, file, "cannonPosition");
    }
    a.quad = PlainName(r, "quad");
    if (const json* p = r.Find("paths")) {
        if (p->is_string()) {
            // Only the name is stored. pathSet stays empty, which is how LoadAttacksFile knows
            // that it still has a file to read.
            a.paths = PlainName(r, "paths");
        } else if (p->is_object()) {
            a.pathSet = ParsePathSet(*p, file, "paths");
            a.pathSet.name = file;
        } else {
            r.Fail("paths", "expected a path set name or an inline path set, found " + TypeOf(*p));
        }
    } else {
        r.Fail("paths", "missing: a level needs a path set");
    }
    // An inline set can be compared with numPaths at once, while a named one is still empty here
    // and gets the same test in LoadAttacksFile. Spare paths are allowed: a set of two with
    // numPaths 1 passes.
    if (!a.pathSet.paths.empty() && static_cast<int>(a.pathSet.paths.size()) < a.numPaths) {
        r.Fail("numPaths", std::to_string(a.numPaths) + " paths asked, the path set has " +
                               std::to_string(a.pathSet.paths.size()));
    }
    return a;
}

PathSet LoadPathSetFile(const std::filesystem::path& file) {
    PathSet set = ParsePathSet(ReadLevelJson(file), file.string(), "");
    set.name = file.stem().string();
    return set;
}

Attacks LoadAttacksFile(const std::filesystem::path& file, const std::filesystem::path& pathDir) {
    Attacks a = ParseAttacks(ReadLevelJson(file), file.string());
    // ParsePathSet throws rather than return a set without paths, so an empty one here can only
    // mean that the level gave a name.
    if (a.pathSet.paths.empty()) {
        a.pathSet = LoadPathSetFile(pathDir / (a.paths + ".json"));
        if (static_cast<int>(a.pathSet.paths.size()) < a.numPaths) {
            // Faults inside the path set file are reported under that file's name, but this
            // mismatch is reported against the level file, whose numPaths asks for too much.
            throw LevelFileError(file.string(), "numPaths",
                                 std::to_string(a.numPaths) + " paths asked, path set \"" +
                                     a.paths + "\" has " + std::to_string(a.pathSet.paths.size()));
        }
    }
    return a;
}

std::string LevelName(int number) {
    // The number is not padded: 7 gives "Level_7".
    return "Level_" + std::to_string(number);
}

Attacks LoadAttacksFile(const std::filesystem::path& file) {
    return LoadAttacksFile(file, Resources::Root() / "paths");
}

Attacks LoadLevel(int number) {
    const std::string name = "levels/" + LevelName(number);
    const auto file = Resources::Find(name);
    if (!file) {
        // There is no file path to report yet, so the resource name takes its place in the error.
        throw LevelFileError(name, "(file)", "no such level in " + Resources::Root().string());
    }
    return LoadAttacksFile(*file);
}

}  // namespace orbrail

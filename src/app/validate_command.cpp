/*
 * Checks level files and path sets and reports what would play or look wrong, one line per
 * problem. RunValidate collects the files and hands each to ValidateFile, which parses it and
 * sends it to CheckPathSet or CheckLevel; a level with its path set inline goes through both. The
 * geometry checks work on the points sampled from the Catmull-Rom nodes, not on the nodes
 * themselves. Findings gather in a Problems list, and a loader error becomes a finding too, so one
 * bad file does not keep the others from being checked.
 */
#include "app/validate_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "chain/const.h"
#include "engine/catmull_rom.h"
#include "level/tip_place.h"

namespace orbrail {
namespace {

using nlohmann::json;

// snprintf cuts anything beyond 31 characters, so a huge coordinate from a bad file gives a
// shortened number and not an overrun.
std::string Num(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
    return text;
}

std::string Point(const glm::vec3& p) {
    return "(" + Num(p.x) + ", " + Num(p.y) + ")";
}

// Collects the findings of one file. It keeps only a reference to the name, so the string given to
// it must outlive it.
struct Problems {
    const std::string& file;
    std::vector<LevelProblem> list;

    void Add(std::string member, std::string message) {
        list.push_back({file, std::move(member), std::move(message)});
    }
};

// Reports each key of `obj` that is not in `known`, with `prefix` giving its place, as in
// "attacks[2].dealy". A value that is not an object is passed over here, since its type is not
// this check's subject.
void CheckMembers(const json& obj, std::initializer_list<const char*> known,
                  const std::string& prefix, Problems& out) {
    if (!obj.is_object()) return;
    const std::set<std::string> names(known.begin(), known.end());
    for (const auto& [key, value] : obj.items()) {
        if (names.count(key) == 0) out.Add(prefix + key, "unknown member");
    }
}

// Members a level file does not have, at every level of the record (typing errors).
void UnknownLevelMembers(const json& doc, Problems& out) {
    CheckMembers(doc,
                 {"speed", "numPaths", "maxSameBalls", "sameBallCoef", "itemConfig", "attacks",
                  "shooterType", "cannonPosition", "quad", "paths", "score"},
                 "", out);
    if (!doc.is_object()) return;
    if (const auto ic = doc.find("itemConfig"); ic != doc.end()) {
        CheckMembers(*ic, {"maxItems", "randomCoef", "minExplodeBalls", "gapTime"}, "itemConfig.",
                     out);
    }
    if (const auto waves = doc.find("attacks"); waves != doc.end() && waves->is_array()) {
        for (std::size_t i = 0; i < waves->size(); ++i) {
            CheckMembers((*waves)[i],
                         {"listBalls", "ballFrom", "ballTo", "delay", "numHidden", "numBlack"},
                         "attacks[" + std::to_string(i) + "].", out);
        }
    }
}

// The first white-space character outside ASCII in `text` (UTF-8), as "U+00A0"; none when
// there is none. The spawning routine splits only at ASCII white space, so such a character
// would glue two marbles into one token.
std::optional<std::string> UnicodeSpaceIn(const std::string& text) {
    // Decodes one UTF-8 character per round: the lead byte gives the length and the top bits, and
    // each following byte adds six more. For the bytes C2 A0, c starts as 2, then (2 << 6) | 0x20
    // gives 0xA0, reported as "U+00A0".
    for (std::size_t k = 0; k < text.size();) {
        const auto b = static_cast<unsigned char>(text[k]);
        std::size_t len = 1;
        char32_t c = b;
        if (b >= 0xF0) {
            len = 4;
            c = b & 0x07u;
        } else if (b >= 0xE0) {
            len = 3;
            c = b & 0x0Fu;
        } else if (b >= 0xC0) {
            len = 2;
            c = b & 0x1Fu;
        }
        // A character cut off by the end of the text ends the search, which keeps the loop below
        // from reading past the string.
        if (k + len > text.size()) break;
        for (std::size_t j = 1; j < len; ++j)
            c = (c << 6) | (static_cast<unsigned char>(text[k + j]) & 0x3Fu);
        k += len;
        // The range up to U+200B and U+FEFF take in zero-width characters too, which an editor
        // does not show.
        const bool space = c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) ||
                           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
                           c == 0x3000 || c == 0xFEFF;
        if (space) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
            return std::string(code);
        }
    }
    return std::nullopt;
}

// The forms a marble token is written in: a name ("1".."5", "h", "b"), "n" for a uniformly
// random colour, "iK" or "niK" for K ice layers on a generated or random colour.
void CheckToken(const std::string& token, const std::string& at, Problems& out) {
    // The plain names are matched first, so the tests below only see tokens that are not a marble
    // by name.
    for (const std::string_view name : Const::ballTypeStrings)
        if (token == name) return;
    if (token == "n") return;
    if (token.empty()) {
        out.Add(at, "empty token between two separators (one marble of a generated colour)");
        return;
    }
    const std::string quoted = "token \"" + token + "\"";
    // Tested before the search for "i", because a token such as "1", U+00A0, "2" would otherwise
    // only be called not a marble, and its author would see nothing wrong with it.
    if (const auto space = UnicodeSpaceIn(token)) {
        out.Add(at, quoted + " holds " + *space +
                        ", a white space outside ASCII that does not separate marbles: write a "
                        "plain space");
        return;
    }
    const std::size_t i = token.find('i');
    if (i == std::string::npos) {
        out.Add(at, quoted + " is not a marble: write 1-5, h, b, n, iK or niK");
        return;
    }
    // Splits at the first "i": "ni2" gives head "n" and tail "2", while "i2" gives an empty head.
    const std::string head = token.substr(0, i);
    const std::string tail = token.substr(i + 1);
    // Exactly one digit may follow, so "i12" is refused here, and the subtraction below yields 0
    // to 9.
    if (tail.size() != 1 || tail[0] < '0' || tail[0] > '9') {
        out.Add(at, quoted + ": \"i\" must be followed by one digit, the ice layers");
        return;
    }
    const int layers = tail[0] - '0';
    // The digit test lets "i0" through; it is refused here, as is a count above the limit.
    if (layers < 1 || layers > Const::MAX_ICE_LAYERS) {
        out.Add(at, quoted + " asks for " + std::to_string(layers) + " ice layers, 1 to " +
                        std::to_string(Const::MAX_ICE_LAYERS) + " are drawn");
        return;
    }
    // Reached with a valid layer count only. "3i2" is reported because the colour 3 would not be
    // kept, and the message offers "i2" and "ni2" in its place.
    if (!head.empty() && head != "n") {
        out.Add(at, quoted + " does not keep \"" + head +
                        "\": an iced marble takes a generated colour (\"i" + tail +
                        "\") or a random one (\"ni" + tail + "\")");
    }
}

// Splits at every single white-space character after trimming, as the spawning routine does.
std::vector<std::string> Tokens(const std::string& list) {
    // The cast matters: isspace is undefined for negative values, which bytes of UTF-8 text are
    // where char is signed.
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    std::size_t begin = 0;
    std::size_t end = list.size();
    while (begin < end && space(list[begin]))
        ++begin;
    while (end > begin && space(list[end - 1]))
        --end;
    std::vector<std::string> out;
    // A list of white space only gives no tokens, not one empty token.
    if (begin == end) return out;
    std::string current;
    for (std::size_t k = begin; k < end; ++k) {
        // Each separator closes a token, even directly after another: "1  2" with two spaces gives
        // "1", "" and "2", and CheckToken then reports the empty one.
        if (space(list[k])) {
            out.push_back(current);
            current.clear();
        } else {
            current.push_back(list[k]);
        }
    }
    // The last token has no separator after it. Trimming ensures that it is not empty.
    out.push_back(current);
    return out;
}

// A wave with a marble list is judged by its tokens alone, and its random-wave numbers are not
// looked at. Otherwise the counts must fit the smallest wave: with ballFrom 10, numHidden 6 and
// numBlack 3 pass (9 of 9), while 6 and 4 are reported.
void CheckWave(const Attack& a, const std::string& at, Problems& out) {
    if (!a.listBalls.empty()) {
        for (const std::string& token : Tokens(a.listBalls))
            CheckToken(token, at + ".listBalls", out);
        return;
    }
    if (a.ballFrom < 1) {
        out.Add(at + ".ballFrom",
                "a random wave needs at least one marble, found " + std::to_string(a.ballFrom));
        return;
    }
    // The first marble of a random wave is never hidden or black.
    if (a.numHidden + a.numBlack > a.ballFrom - 1) {
        out.Add(at + ".numHidden", "numHidden " + std::to_string(a.numHidden) + " + numBlack " +
                                       std::to_string(a.numBlack) + " exceed the " +
                                       std::to_string(a.ballFrom - 1) +
                                       " marbles after the first of the smallest wave");
    }
}

// `member` is where the set sits in its file: empty for a path set file, giving "paths[1]", and
// "paths" for a set inline in a level, giving "paths.paths[1]".
std::string PathMember(const std::string& member, std::size_t p) {
    return (member.empty() ? "paths" : member + ".paths") + "[" + std::to_string(p) + "]";
}

// Cumulative arc distance at each waypoint.
std::vector<float> Arc(const std::vector<glm::vec3>& w) {
    std::vector<float> arc(w.size(), 0.0f);
    // Starting at 1 leaves the first entry at 0 and lets empty and one-point tracks through. Steps
    // of length 1 and 2 give 0, 1, 3.
    for (std::size_t i = 1; i < w.size(); ++i)
        arc[i] = arc[i - 1] + glm::distance(w[i - 1], w[i]);
    return arc;
}

}  // namespace

// ValidateFile counts on the same "file: member: " beginning when it cuts a loader error apart.
std::string LevelProblem::Line() const {
    return file + ": " + member + ": " + message;
}

// Samples every path once, then checks each track alone (segment length, visible area, crossing
// itself) and each pair of tracks against each other. A check reports once per track or pair with
// a count or the first place found, so one misplaced node does not flood the output.
std::vector<LevelProblem> CheckPathSet(const PathSet& set, const std::string& file,
                                       const std::string& member) {
    Problems out{file, {}};
    std::vector<std::vector<glm::vec3>> tracks;
    for (const auto& nodes : set.paths)
        tracks.push_back(SampleCatmullRom(nodes));

    for (std::size_t p = 0; p < tracks.size(); ++p) {
        const auto& w = tracks[p];
        const std::string at = PathMember(member, p);
        int longSegments = 0;
        std::size_t firstLong = 0;
        float firstLength = 0;
        // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an
        // empty track.
        for (std::size_t i = 0; i + 1 < w.size(); ++i) {
            const float length = glm::distance(w[i], w[i + 1]);
            // The counter is raised only when the length test holds, so it counts long segments,
            // and the body runs for the first of them alone.
            if (length >= LevelLimits::MAX_SEGMENT && longSegments++ == 0) {
                firstLong = i;
                firstLength = length;
            }
        }
        if (longSegments > 0) {
            // The 2.0 in the text is written out, so it has to change together with
            // LevelLimits::MAX_SEGMENT.
            out.Add(at, std::to_string(longSegments) +
                            " sampled segment(s) of 2.0 units or more, " + "first segment " +
                            std::to_string(firstLong) + " of " + Num(firstLength) + " from " +
                            Point(w[firstLong]) + ": add path nodes");
        }

        int outside = 0;
        glm::vec3 firstOutside{};
        for (const glm::vec3& q : w) {
            // The limits themselves count as inside, and z plays no part.
            if (std::abs(q.x) > LevelLimits::MAX_X || q.y > LevelLimits::MAX_Y ||
                q.y < LevelLimits::MIN_Y) {
                if (outside++ == 0) firstOutside = q;
            }
        }
        if (outside > 0) {
            out.Add(at, std::to_string(outside) + " waypoint(s) outside the visible area (|x| <= " +
                            Num(LevelLimits::MAX_X) + ", " + Num(LevelLimits::MIN_Y) + " <= y <= " +
                            Num(LevelLimits::MAX_Y) + "), first at " + Point(firstOutside));
        }

        // Points near each other along the track are also near each other in space, so closeness
        // means a crossing only when enough track lies between them. The difference of two arc
        // values is that length: entries 3.0 and 7.5 have 4.5 units of track between them.
        const std::vector<float> arc = Arc(w);
        bool reported = false;
        for (std::size_t i = 0; i < w.size() && !reported; ++i) {
            for (std::size_t j = i + 1; j < w.size(); ++j) {
                if (arc[j] - arc[i] < LevelLimits::TRACK_NEIGHBOURHOOD) continue;
                if (glm::distance(w[i], w[j]) < LevelLimits::TRACK_SPACING) {
                    out.Add(at, "the track runs over itself near " + Point(w[i]) + " and " +
                                    Point(w[j]) + " (closer than " +
                                    Num(LevelLimits::TRACK_SPACING) + ")");
                    reported = true;
                    // Leaves the inner loop only; `reported` stops the outer one, so a track is
                    // reported once for running over itself.
                    break;
                }
            }
        }
    }
    for (std::size_t p = 0; p < tracks.size(); ++p) {
        // Starting at p + 1 takes each pair once, for three paths 0-1, 0-2 and 1-2. The finding is
        // filed under the later path and names the earlier.
        for (std::size_t q = p + 1; q < tracks.size(); ++q) {
            bool reported = false;
            for (const glm::vec3& a : tracks[p]) {
                for (const glm::vec3& b : tracks[q]) {
                    if (glm::distance(a, b) < LevelLimits::TRACK_SPACING) {
                        out.Add(PathMember(member, q),
                                "the track comes closer than " + Num(LevelLimits::TRACK_SPACING) +
                                    " to path " + std::to_string(p) + " near " + Point(b));
                        reported = true;
                        break;
                    }
                }
                // The break above ends only the search through track q; this one ends the pair.
                if (reported) break;
            }
        }
    }
    // A member of a local object is not moved on return by itself; without std::move the list
    // would be copied.
    return std::move(out.list);
}

// Needs the level with its path set already filled in, as ValidateFile leaves it, and the raw JSON
// beside it, because unknown members and the inline form of "paths" are looked up there.
std::vector<LevelProblem> CheckLevel(const Attacks& level, const json& doc) {
    Problems out{level.source, {}};
    UnknownLevelMembers(doc, out);
    if (level.quad.empty()) out.Add("quad", "missing: a level needs a background name");
    if (level.attacks.empty()) out.Add("attacks", "a level needs at least one wave");
    for (std::size_t i = 0; i < level.attacks.size(); ++i)
        CheckWave(level.attacks[i], "attacks[" + std::to_string(i) + "]", out);

    // Only a surplus is reported here, such as a set of 3 paths for numPaths 2. ValidateFile
    // catches a set that is too small when it loads one by name.
    if (static_cast<int>(level.pathSet.paths.size()) > level.numPaths) {
        out.Add("numPaths", "the path set \"" + level.paths + "\" has " +
                                std::to_string(level.pathSet.paths.size()) +
                                " paths, the level plays " + std::to_string(level.numPaths));
    }
    // A set named by the level is a file of its own and gets its track checks when that file is
    // validated; checking it here would repeat its problems for every level using it. The
    // contains() test must come first, as operator[] on a const object requires the key to exist.
    const bool inlineSet = doc.contains("paths") && doc["paths"].is_object();
    if (inlineSet) {
        for (LevelProblem& p : CheckPathSet(level.pathSet, level.source, "paths"))
            out.list.push_back(std::move(p));
    }

    // The cannon against the tracks it shoots at.
    std::vector<std::vector<glm::vec3>> tracks;
    for (const auto& nodes : level.pathSet.paths)
        tracks.push_back(SampleCatmullRom(nodes));
    if (level.shooterType == ShooterType::Rotate) {
        if (!level.cannonPosition) {
            out.Add("cannonPosition", "missing: a turning cannon needs its place");
        } else {
            const glm::vec3 c = *level.cannonPosition;
            // 4.5 and 8.0 are the half width and half height of the visible area around the
            // origin. The margin is taken off both, so that the whole cannon fits and not just its
            // centre.
            if (std::abs(c.x) > 4.5f - LevelLimits::CANNON_MARGIN ||
                std::abs(c.y) > 8.0f - LevelLimits::CANNON_MARGIN) {
                out.Add("cannonPosition",
                        "the cannon at " + Point(c) + " does not fit inside the visible area");
            }
            for (std::size_t p = 0; p < tracks.size(); ++p) {
                for (const glm::vec3& q : tracks[p]) {
                    const glm::vec3 d = q - c;
                    // Measured in x and y only, so a difference in depth between cannon and track
                    // cannot hide a collision.
                    if (std::hypot(d.x, d.y) < LevelLimits::CANNON_CLEARANCE) {
                        out.Add("cannonPosition", "path " + std::to_string(p) + " passes " +
                                                      Point(q) + ", closer than " +
                                                      Num(LevelLimits::CANNON_CLEARANCE) +
                                                      " to the cannon at " + Point(c));
                        // One finding per path is enough; the remaining paths are still checked.
                        break;
                    }
                }
            }
        }
    } else {
        // The sliding cannon is tested by height alone: a track may not come below this line at
        // any x.
        const float lowest = LevelLimits::SLIDING_CANNON_Y + LevelLimits::CANNON_CLEARANCE;
        for (std::size_t p = 0; p < tracks.size(); ++p) {
            const auto low = std::min_element(tracks[p].begin(), tracks[p].end(),
                                              [](auto& a, auto& b) { return a.y < b.y; });
            // min_element returns end() for an empty track, which must not be dereferenced.
            if (low != tracks[p].end() && low->y < lowest) {
                out.Add("shooterType",
                        "path " + std::to_string(p) + " comes down to " + Point(*low) +
                            ", into the sliding cannon's room (y >= " + Num(lowest) + ")");
            }
        }
    }

    // Every tutorial tip needs a place on the board off the tracks, holes and cannon.
    for (const TipPlace& tip : PlanTips(BoardOf(level))) {
        if (tip.placed) continue;
        // Filed under "paths" even when the set comes from another file, since the message
        // concerns this level's board.
        out.Add("paths", std::string("no place for the tip \"") + TipName(tip.type) + "\" (" +
                             Num(tip.box.size.x) + " x " + Num(tip.box.size.y) +
                             ") inside the board that keeps " + Num(tip_place::MARGIN) +
                             " off every track, hole and the cannon");
    }
    return std::move(out.list);
}

// The JSON type of "paths" decides what the file is: an array makes it a path set, anything else a
// level. A level whose parsed path set is empty has it loaded from `pathDir` by name before
// CheckLevel runs, because the cannon and tip checks need the tracks.
std::vector<LevelProblem> ValidateFile(const std::filesystem::path& file,
                                       const std::filesystem::path& pathDir) {
    const std::string name = file.string();
    // Declared outside the try so that the handler can still inspect it. If reading itself fails
    // it stays null, and the member check there finds nothing to report.
    json doc;
    try {
        doc = ReadLevelJson(file);
        if (doc.is_object() && doc.contains("paths") && doc["paths"].is_array()) {
            PathSet set = ParsePathSet(doc, name, "");
            Problems out{name, {}};
            CheckMembers(doc, {"paths"}, "", out);
            for (LevelProblem& p : CheckPathSet(set, name, ""))
                out.list.push_back(std::move(p));
            return std::move(out.list);
        }
        Attacks level = ParseAttacks(doc, name);
        if (level.pathSet.paths.empty()) {
            const std::filesystem::path setFile = pathDir / (level.paths + ".json");
            std::error_code ec;
            // The error_code form does not throw, so a folder that cannot be examined is reported
            // like a missing set.
            if (!std::filesystem::exists(setFile, ec)) {
                return {
                    {name, "paths", "no path set \"" + level.paths + "\" in " + pathDir.string()}};
            }
            level.pathSet = LoadPathSetFile(setFile);
            // Too few paths ends the check of this level here, so CheckLevel's other findings
            // appear only once this is put right.
            if (static_cast<int>(level.pathSet.paths.size()) < level.numPaths) {
                return {{name, "numPaths",
                         std::to_string(level.numPaths) + " paths asked, path set \"" +
                             level.paths + "\" has " + std::to_string(level.pathSet.paths.size())}};
            }
        }
        return CheckLevel(level, doc);
    } catch (const LevelFileError& e) {
        // A misspelt member is often why a member the loader needs looks wrong.
        Problems out{name, {}};
        // A path set is left out, as its members would be held against the list for levels.
        if (!(doc.is_object() && doc.contains("paths") && doc["paths"].is_array()))
            UnknownLevelMembers(doc, out);
        // File and member come from the error, not from `name`. The substr drops the "file:
        // member: " beginning of what(), the 4 being two separators of two characters: for
        // "a.json" and "quad" that is 6 + 4 + 4 = 14. Line() puts the same beginning back.
        out.list.push_back({e.file(), e.member(),
                            std::string(e.what()).substr(e.file().size() + e.member().size() + 4)});
        return std::move(out.list);
    }
}

int RunValidate(const std::vector<std::filesystem::path>& files,
                const std::filesystem::path& assetDir, std::ostream& out, std::ostream& err) {
    std::vector<std::filesystem::path> list = files;
    if (list.empty()) {
        for (const char* folder : {"levels", "paths"}) {
            std::vector<std::filesystem::path> found;
            std::error_code ec;
            // With the error_code, a folder that cannot be opened gives an empty range and adds no
            // files.
            for (const auto& entry : std::filesystem::directory_iterator(assetDir / folder, ec)) {
                if (entry.path().extension() == ".json") found.push_back(entry.path());
            }
            // Directory order is unspecified; sorting gives the same report order on every run,
            // with levels before path sets.
            std::sort(found.begin(), found.end());
            list.insert(list.end(), found.begin(), found.end());
        }
    }
    std::size_t problems = 0;
    for (const auto& file : list) {
        for (const LevelProblem& p : ValidateFile(file, assetDir / "paths")) {
            out << p.Line() << "\n";
            ++problems;
        }
    }
    // The summary goes to `err`, so `out` carries nothing but problem lines and can be piped or
    // compared.
    err << "orbrail validate: " << list.size() << " file(s), " << problems << " problem(s)\n";
    // Having found no files counts as failure too, so a wrong asset folder does not pass as a
    // valid one.
    return problems == 0 && !list.empty() ? 0 : 1;
}

Command AddValidateCommand(CLI::App& app, const GlobalOptions& options) {
    // The parser fills this vector after the function has returned, so it lives on the heap, kept
    // alive by the copy of the pointer in the handler.
    auto files = std::make_shared<std::vector<std::string>>();
    CLI::App* cmd = app.add_subcommand(
        "validate", "Check level files and path sets (default: every asset); one line per problem");
    cmd->add_option("FILES", *files, "Level files or path sets");
    // `options` is captured by reference and read when the command runs, so it must outlive the
    // returned Command.
    return {cmd, [files, &options] {
                std::vector<std::filesystem::path> paths(files->begin(), files->end());
                return RunValidate(paths, options.assetDir, std::cout, std::cerr);
            },
            false};
}

}  // namespace orbrail

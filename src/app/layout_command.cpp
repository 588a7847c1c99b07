/*
 * Replays scripted walks of the game without a window and turns overlapping or jutting layout into
 * printed lines and an exit code. RunLayoutCheck reads the list of walks and the allow-list first,
 * so a bad one stops it before a walk is played. CheckWalk then plays each walk once, hands the
 * snapshots of the wanted frames to CheckLayout at each size, and appends what it finds to one
 * shared vector. After the last walk those lines are matched against the allow-list and counted.
 */
#include "app/layout_command.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"
#include "app/screenshot_command.h"
#include "play/layout_check.h"

namespace orbrail {

namespace {

using ojson = nlohmann::ordered_json;

// The allow-list: failure line -> reason.
bool ReadAllowList(const std::filesystem::path& file, std::map<std::string, std::string>& allowed,
                   std::ostream& err) {
    std::ifstream in(file);
    if (!in) return true;  // no list: nothing is allowed
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // The # must be the first character. A line of spaces is not empty, so it goes on to the
        // test below and is refused for having no reason.
        if (line.empty() || line[0] == '#') continue;
        // The last separator counts, so the failure text may hold " -- " itself but the reason may
        // not: "a -- b -- c" allows "a -- b" for the reason "c".
        const std::size_t cut = line.rfind(" -- ");
        if (cut == std::string::npos || line.find_first_not_of(' ', cut + 4) == std::string::npos) {
            err << "orbrail layout-check: " << file.string() << ":" << number
                << ": an allowed failure needs its reason after \" -- \"\n";
            return false;
        }
        // The key must equal the failure line exactly, spaces included. A line listed twice keeps
        // the later reason.
        allowed[line.substr(0, cut)] = line.substr(cut + 4);
    }
    return true;
}

// A fresh data folder for one walk, removed when done.
struct WalkFolder {
    std::filesystem::path path;
    explicit WalkFolder(int index) {
        // The process id keeps two runs at the same time apart, and the index keeps the walks of
        // one run apart.
        path = std::filesystem::temp_directory_path() /
               ("orbrail-layout-" + std::to_string(::getpid()) + "-" + std::to_string(index));
        // Process ids come round again, so a folder left by a killed run could bear this name and
        // hand its saved game to the walk.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~WalkFolder() {
        // The error_code overload does not throw on a failed removal, which matters in a
        // destructor: one thrown while CheckWalk is unwinding would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // A copy would remove the folder while the other object still uses it.
    WalkFolder(const WalkFolder&) = delete;
    WalkFolder& operator=(const WalkFolder&) = delete;
};

// Plays one walk and appends its screens' failures at each size. False when it cannot be
// played (said on `err`).
bool CheckWalk(const std::filesystem::path& folder, const ojson& walk, int index,
               const std::vector<std::pair<int, int>>& sizes, std::vector<std::string>& failures,
               std::ostream& err) {
    // Built before the try block, so that the catch can say which walk is wrong even when its
    // "name" is missing.
    const std::string where =
        (folder / "walks.json").string() + ": walks[" + std::to_string(index) + "]";
    try {
        const std::string name = walk.at("name").get<std::string>();
        HeadlessRunOptions options;
        options.script = folder / walk.at("script").get<std::string>();
        if (walk.contains("level")) options.level = walk.at("level").get<int>();
        // A walk without a seed gets 1, so it plays the same way each time.
        options.seed = walk.value("seed", std::uint64_t{1});
        if (walk.contains("clock")) options.clock = walk.at("clock").get<double>();
        // Frame f's snapshot shows the screen at game time f / 60.
        std::map<long long, std::vector<std::string>> screens;
        for (const ojson& c : walk.at("checks")) {
            // Rounds to the nearest frame: t = 2.5 gives 150, and t = 2.51 gives 150.6, so 151.
            // Truncating could lose a frame when a product lands just below a whole number.
            const auto frame = static_cast<long long>(std::llround(c.at("t").get<double>() * 60.0));
            // The dumped frames count from 1, so a check at frame 0 would never meet a snapshot.
            if (frame < 1) throw std::runtime_error("checks[].t must be at least 1/60 s");
            // Checks that share a frame are all kept. The walk's name in front tells apart the
            // same screen reached by two walks.
            screens[frame].push_back(name + "/" + c.at("screen").get<std::string>());
        }
        if (screens.empty()) throw std::runtime_error("checks: no screen to check");
        // The map is sorted by frame, so its last key is the last check: checks at 2 s and 5 s run
        // 300 frames.
        options.frames = static_cast<int>(screens.rbegin()->first);
        // "-" sends the snapshots to the runner's output stream, here a string. dumpEvery stays at
        // 1, so no wanted frame is skipped.
        options.dump = "-";
        // Lives to the end of the try block, so the folder outlasts the run and also goes away on
        // an early return or an exception.
        WalkFolder data(index);
        options.dataDir = data.path;
        if (walk.contains("settings")) {
            // The temporary stream closes at the end of this statement, so the settings are
            // written out before the run starts.
            std::ofstream(data.path / "settings.json") << walk.at("settings").dump();
        }
        std::ostringstream dump, runErr;
        const int code = RunHeadlessLevel(options, dump, runErr);
        if (code != 0) {
            err << "orbrail layout-check: walk " << name << " (" << options.script->string()
                << ") did not play (exit " << code << "): " << runErr.str();
            return false;
        }
        std::istringstream lines(dump.str());
        std::string line;
        std::set<long long> seen;
        while (std::getline(lines, line)) {
            const ojson snapshot = ojson::parse(line);
            // Skips the summary line, which has "frames" but no "frame".
            if (!snapshot.contains("frame")) continue;
            const auto found = screens.find(snapshot.at("frame").get<long long>());
            if (found == screens.end()) continue;
            seen.insert(found->first);
            // One snapshot serves all sizes. RunLayoutCheck cuts the size off again at the first
            // space, so the prefix must hold no other space.
            for (const std::string& screen : found->second)
                for (const auto& [w, h] : sizes)
                    for (std::string& f : CheckLayout(snapshot, screen, w, h))
                        failures.push_back(std::to_string(w) + "x" + std::to_string(h) + " " +
                                           std::move(f));
        }
        // Both hold distinct frames, so unequal sizes mean that a wanted frame was never dumped.
        // Failures already appended stay in the list.
        if (seen.size() != screens.size())
            throw std::runtime_error("the run ended before its checks");
    } catch (const std::exception& e) {
        err << "orbrail layout-check: " << where << ": " << e.what() << "\n";
        return false;
    }
    return true;
}

}  // namespace

int RunLayoutCheck(const std::filesystem::path& walks,
                   const std::vector<std::pair<int, int>>& sizes, std::ostream& out,
                   std::ostream& err) {
    const std::filesystem::path list = walks / "walks.json";
    ojson doc;
    try {
        std::ifstream in(list);
        if (!in) throw std::runtime_error("cannot be read");
        doc = ojson::parse(in);
        if (!doc.at("walks").is_array()) throw std::runtime_error("walks: not a list");
    } catch (const std::exception& e) {
        err << "orbrail layout-check: " << list.string() << ": " << e.what() << "\n";
        return 2;
    }
    std::map<std::string, std::string> allowed;
    if (!ReadAllowList(walks / "allow.txt", allowed, err)) return 2;

    std::vector<std::string> failures;
    bool played = true;
    int index = 0;
    // CheckWalk stands left of the &&, so the remaining walks are still played after one has
    // failed.
    for (const ojson& walk : doc.at("walks"))
        played = CheckWalk(walks, walk, index++, sizes, failures, err) && played;
    // The same failure at two sizes is one line per size; an allow-list entry names it
    // without the size, so it holds at every size.
    int failed = 0;
    std::set<std::string> used;
    for (const std::string& f : failures) {
        // "540x960 map/x" becomes "map/x", the form used in allow.txt.
        const std::string bare = f.substr(f.find(' ') + 1);
        if (const auto a = allowed.find(bare); a != allowed.end()) {
            used.insert(bare);
            out << "allowed: " << f << " (" << a->second << ")\n";
            continue;
        }
        out << f << "\n";
        ++failed;
    }
    // Leftover entries are only reported and do not change the exit code. A walk that did not play
    // can also make its entries show up here.
    for (const auto& [line, reason] : allowed)
        if (!used.contains(line))
            err << "orbrail layout-check: allow.txt: no longer found: " << line << "\n";
    err << "orbrail layout-check: " << index << " walk(s), " << sizes.size() << " size(s), "
        << failed << " failure(s), " << used.size() << " allowed\n";
    // Comes first because an unplayed walk leaves the result incomplete, whatever the number of
    // failures.
    if (!played) return 2;
    return failed == 0 ? 0 : 1;
}

Command AddLayoutCheckCommand(CLI::App& app, const GlobalOptions& options) {
    // Shared pointers, because the parser fills these values and the returned function reads them
    // after this function has ended. `options` is held by reference and must outlive the command.
    auto sizes = std::make_shared<std::vector<std::string>>();
    auto walks = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand(
        "layout-check", "Walk every screen headless and check that nothing overlaps or juts out");
    cmd->add_option("--size", *sizes,
                    "Screen size WxH (repeatable; default 540x960 and 1080x1920)");
    cmd->add_option("--walks", *walks, "Folder of walks (default <asset-dir>/layout)");
    return {cmd,
            [sizes, walks, &options] {
                std::vector<std::pair<int, int>> list;
                // The first malformed size ends the command with 2 before a walk is played.
                for (const std::string& s : *sizes) {
                    int w = 0, h = 0;
                    if (!ParseSize(s, w, h)) {
                        std::cerr << "orbrail layout-check: --size: not WxH: " << s << "\n";
                        return 2;
                    }
                    list.emplace_back(w, h);
                }
                if (list.empty()) list = {{540, 960}, {1080, 1920}};
                // Worked out when the command runs, so that a parsed --asset-dir counts.
                const std::filesystem::path folder =
                    walks->empty() ? options.assetDir / "layout" : std::filesystem::path(*walks);
                return RunLayoutCheck(folder, list, std::cout, std::cerr);
            },
            false};
}

}  // namespace orbrail

/*
 * Plays a range of levels with the bot, several seeds each, and reports win rates, mean scores and
 * failures as a table or as JSON. RunCampaign drives it: PlayAll shares the level and seed pairs
 * among threads, PlayOnce runs one pair headless and reads its outcome from the text it printed,
 * and Tabulate folds the plays into one row per level. A run that throws or exits with a failure
 * becomes a play with the result "error", so the others go on. AddCampaignCommand binds the
 * options and starts the campaign once they are parsed.
 */
#include "app/campaign_command.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/headless_runner.h"

namespace orbrail {

namespace {

// snprintf cuts the text at 31 characters instead of overrunning the buffer; Fixed(12.34, 1) gives
// "12.3".
std::string Fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The summary line of a headless run: the last line of its output that is a JSON object
// with "summary": true.
bool ReadSummary(const std::string& output, CampaignPlay& play) {
    // The lines are walked from the back, `end` being one past the last character of the line in
    // hand. For "a\nb\n" the lines seen are the empty one after the last newline, then "b", then
    // "a".
    std::size_t end = output.size();
    while (end > 0) {
        std::size_t begin = output.rfind('\n', end - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        const std::string line = output.substr(begin, end - begin);
        end = begin == 0 ? 0 : begin - 1;
        // A plain text search is cheap and spares parsing the other lines.
        if (line.find("\"summary\"") == std::string::npos) continue;
        // With false as the third argument a malformed line gives a discarded value instead of an
        // exception; is_object() then turns it down, and must come first because value() throws on
        // anything but an object.
        const auto doc = nlohmann::json::parse(line, nullptr, false);
        if (!doc.is_object() || doc.value("summary", false) != true) continue;
        play.summary = line;
        play.result = doc.value("result", std::string("error"));
        play.frames = doc.value("frames", 0);
        play.score = doc.value("score", 0);
        play.stars = doc.value("stars", 0);
        if (const auto f = doc.find("faults"); f != doc.end() && f->is_array()) {
            for (const auto& fault : *f)
                if (fault.is_string()) play.faults.push_back(fault.get<std::string>());
        }
        return true;
    }
    // Nothing in `play` has been changed on this path, since the fields are filled only once the
    // line is found.
    return false;
}

// Redraws one line in place: "\r" goes back to its start and no newline follows, so the text must
// be flushed here and the caller ends the line. 5 of 20 plays fill 5 * 40 / 20 = 10 cells, and a
// total of 0 draws a full bar. `done` must not exceed `total`, or the number of dots would be
// negative.
void DrawProgress(std::ostream& err, int done, int total, double seconds) {
    constexpr int WIDTH = 40;
    const int filled = total > 0 ? done * WIDTH / total : WIDTH;
    err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(WIDTH - filled), '.') << "] " << done << "/"
        << total << "  " << Fixed(seconds, 0) << " s" << std::flush;
}

}  // namespace

// The count sscanf returns tells the forms apart: "7" gives 1 and "3-12" gives 3, while trailing
// text is caught by the extra %c, so "3-12x" gives 4 and is refused. Levels start at 1 and the
// range may not run backwards. On false, `first` and `last` keep their values.
bool ParseLevelRange(const std::string& text, int& first, int& last) {
    int a = 0, b = 0;
    char dash = 0, extra = 0;
    const int n = std::sscanf(text.c_str(), "%d%c%d%c", &a, &dash, &b, &extra);
    if (n == 1 && a >= 1) {
        first = last = a;
        return true;
    }
    if (n == 3 && dash == '-' && a >= 1 && b >= a) {
        first = a;
        last = b;
        return true;
    }
    return false;
}

CampaignPlay PlayOnce(const CampaignOptions& options, int level, std::uint64_t seed) {
    CampaignPlay play;
    play.level = level;
    play.seed = seed;
    // Stands until a summary replaces it, so the early returns below all report a failed play.
    play.result = "error";

    // What `orbrail --headless --level L --seed S --autoplay --until-end --frames F` plays.
    HeadlessRunOptions run;
    run.level = level;
    run.seed = seed;
    run.frames = options.maxFrames;
    run.untilEnd = true;
    run.autoplay = true;
    run.check = options.check;
    if (!options.dataDir.empty()) run.dataDir = options.dataDir;
    std::ostringstream out;
    std::ostringstream err;
    int code = 1;
    // An exception leaving a worker thread would end the whole process, so it is turned into this
    // play's error text.
    try {
        code = RunHeadlessLevel(run, out, err);
    } catch (const std::exception& e) {
        play.error = std::string("stopped: ") + e.what();
        return play;
    }
    if (code != 0) {
        // CountErrors ends each message with its own newline, so those at the end of the run's
        // text are dropped.
        std::string why = err.str();
        while (!why.empty() && why.back() == '\n')
            why.pop_back();
        play.error = "exit status " + std::to_string(code) + (why.empty() ? "" : ": " + why);
        return play;
    }
    if (!ReadSummary(out.str(), play)) {
        play.result = "error";
        play.error = "no summary line";
    }
    return play;
}

// The plays come back in the order of the jobs, whichever thread finished first. `onPlayed` may be
// empty; otherwise it is called from the worker threads, one call at a time.
std::vector<CampaignPlay> PlayAll(const CampaignOptions& options,
                                  const std::function<void(int done, int total)>& onPlayed) {
    struct Job {
        int level;
        std::uint64_t seed;
    };
    // Levels 1-2 with 3 seeds from 10 give (1,10), (1,11), (1,12), (2,10), (2,11), (2,12).
    std::vector<Job> jobs;
    for (int level = options.firstLevel; level <= options.lastLevel; ++level)
        for (int s = 1; s <= options.seeds; ++s)
            jobs.push_back({level, options.firstSeed + static_cast<std::uint64_t>(s - 1)});

    // Each play is a run of its own (RunHeadlessLevel), so the threads share nothing but the
    // list of jobs, the slots of the results and the count.
    std::vector<CampaignPlay> plays(jobs.size());
    // The atomic increment hands each index to one worker only; a worker stops at the first index
    // past the end.
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    int done = 0;
    const int total = static_cast<int>(jobs.size());
    const auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            // Needs no lock: each slot has a single writer, and the vector is not resized while
            // the threads run.
            plays[i] = PlayOnce(options, jobs[i].level, jobs[i].seed);
            // Held over the callback as well as the count, so `done` is reported in rising order
            // and progress lines do not mix. A slow callback holds up the other workers.
            const std::lock_guard<std::mutex> guard(lock);
            ++done;
            if (onPlayed) onPlayed(done, total);
        }
    };
    // No more threads than jobs, and at least one even when there is nothing to play.
    const int width = std::max(1, std::min(options.jobs, total));
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread works too: a width of 4 starts 3 threads.
    for (int t = 1; t < width; ++t)
        threads.emplace_back(worker);
    worker();
    // The workers use this function's locals by reference, so they must all end before it returns.
    for (std::thread& t : threads)
        t.join();
    return plays;
}

// The mean fields first gather sums and are divided in a second pass, once the counts are known.
std::vector<CampaignRow> Tabulate(const std::vector<CampaignPlay>& plays) {
    std::vector<CampaignRow> rows;
    for (const CampaignPlay& p : plays) {
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const CampaignRow& r) { return r.level == p.level; });
        if (it == rows.end()) {
            rows.push_back({});
            it = rows.end() - 1;
            it->level = p.level;
        }
        ++it->plays;
        // A failed play counts in `plays` and `errors` but adds nothing to the means.
        if (p.result == "error") {
            ++it->errors;
            continue;
        }
        if (p.result == "won") {
            ++it->wins;
            it->meanWinScore += p.score;
        }
        if (p.result == "running") ++it->outOfTime;
        it->meanStars += p.stars;
        it->meanScore += p.score;
        // Frames become game seconds at 60 a second, the same rate --max-seconds uses.
        it->meanSeconds += p.frames / 60.0;
    }
    // The divisors differ: of 5 plays with 1 error and 3 wins, the general means divide by 4 and
    // the mean winning score by 3. The tests avoid dividing by zero.
    for (CampaignRow& r : rows) {
        const int ran = r.plays - r.errors;
        if (ran > 0) {
            r.meanStars /= ran;
            r.meanScore /= ran;
            r.meanSeconds /= ran;
        }
        if (r.wins > 0) r.meanWinScore /= r.wins;
    }
    std::sort(rows.begin(), rows.end(),
              [](const CampaignRow& a, const CampaignRow& b) { return a.level < b.level; });
    return rows;
}

namespace {

// A folder the campaign made for itself is removed when it ends.
struct RemoveAfter {
    std::filesystem::path dir;
    // False for a folder the caller named, which must outlive the campaign.
    bool own;
    ~RemoveAfter() {
        // The overload taking an error code does not report a failed removal by throwing, which in
        // a destructor would end the process.
        std::error_code e;
        if (own) std::filesystem::remove_all(dir, e);
    }
};

// The plays that could not run, each told on `err`.
int CountErrors(const std::vector<CampaignPlay>& plays, std::ostream& err) {
    int errors = 0;
    for (const CampaignPlay& p : plays) {
        if (p.result != "error") continue;
        ++errors;
        err << "orbrail campaign: level " << p.level << " seed " << p.seed << ": " << p.error
            << "\n";
    }
    return errors;
}

// What a campaign found, for --json.
nlohmann::ordered_json CampaignJson(const CampaignOptions& options,
                                    const std::vector<CampaignPlay>& plays,
                                    const std::vector<CampaignRow>& rows, int total, int errors,
                                    double seconds) {
    // The ordered type keeps the keys in the order they are added here.
    nlohmann::ordered_json doc;
    doc["seeds"] = options.seeds;
    doc["plays"] = total;
    doc["errors"] = errors;
    doc["wallSeconds"] = std::round(seconds * 10) / 10;
    doc["levels"] = nlohmann::ordered_json::array();
    for (const CampaignRow& r : rows) {
        // The win rate is over all plays, failed ones included, as in the table: 3 wins in 5 plays
        // give 0.6. The means leave the failed ones out.
        doc["levels"].push_back({{"level", r.level},
                                 {"plays", r.plays},
                                 {"wins", r.wins},
                                 {"errors", r.errors},
                                 {"outOfTime", r.outOfTime},
                                 {"winRate", r.plays > 0 ? 1.0 * r.wins / r.plays : 0.0},
                                 {"meanStars", std::round(r.meanStars * 100) / 100},
                                 {"meanScore", std::round(r.meanScore)},
                                 {"meanWinScore", std::round(r.meanWinScore)},
                                 {"meanSeconds", std::round(r.meanSeconds * 10) / 10}});
    }
    // Present only with --check, so an empty list means that the plays were watched and no fault
    // was listed.
    if (options.check) {
        doc["faultyPlays"] = nlohmann::ordered_json::array();
        for (const CampaignPlay& p : plays) {
            if (p.faults.empty()) continue;
            doc["faultyPlays"].push_back(
                {{"level", p.level}, {"seed", p.seed}, {"faults", p.faults}});
        }
    }
    return doc;
}

// What a campaign found, as the table of one row per level, the line of the plays and the
// time, and (--check) the faults found.
void PrintTable(const CampaignOptions& options, const std::vector<CampaignPlay>& plays,
                const std::vector<CampaignRow>& rows, int total, int faulty, double seconds,
                int width, std::ostream& out) {
    out << "level  win rate  mean stars  mean score  mean seconds\n";
    for (const CampaignRow& r : rows) {
        char line[128];
        std::snprintf(line, sizeof line, "%5d  %3d/%-3d %3.0f%%  %10.2f  %10.0f  %12.1f", r.level,
                      r.wins, r.plays, r.plays > 0 ? 100.0 * r.wins / r.plays : 0.0, r.meanStars,
                      r.meanScore, r.meanSeconds);
        out << line;
        if (r.outOfTime > 0) out << "  (" << r.outOfTime << " out of time)";
        if (r.errors > 0) out << "  (" << r.errors << " failed)";
        out << "\n";
    }
    out << total << " plays (" << options.seeds << " seeds) in " << Fixed(seconds, 1) << " s with "
        << width << " jobs\n";
    if (options.check) {
        for (const CampaignPlay& p : plays)
            for (const std::string& f : p.faults)
                out << "level " << p.level << " seed " << p.seed << ": " << f << "\n";
        out << faulty << " of " << total << " plays showed a fault\n";
    }
}

// --summaries FILE: every play's summary line. False (told on `err`) when the file could
// not be written.
bool WriteSummaries(const CampaignOptions& options, const std::vector<CampaignPlay>& plays,
                    std::ostream& err) {
    if (options.summaries.empty()) return true;
    std::ofstream file(options.summaries, std::ios::binary | std::ios::trunc);
    for (const CampaignPlay& p : plays)
        if (!p.summary.empty()) file << p.summary << "\n";
    // Closing flushes what is still buffered, so the test below also sees a write that fails only
    // at the end.
    file.close();
    if (!file) {
        err << "orbrail campaign: cannot write the summaries to " << options.summaries.string()
            << "\n";
        return false;
    }
    return true;
}

}  // namespace

int RunCampaign(const CampaignOptions& options, std::ostream& out, std::ostream& err,
                bool progress) {
    // The plays write their analytics into a folder of their own, not the player's saves.
    CampaignOptions run = options;
    std::error_code ec;
    if (run.dataDir.empty()) {
        // The process id keeps campaigns running at the same time in separate folders.
        run.dataDir = std::filesystem::temp_directory_path(ec) /
                      ("orbrail-campaign-" + std::to_string(getpid()));
        std::filesystem::create_directories(run.dataDir, ec);
    }
    // Ownership is read from `options`, because run.dataDir has been filled in by now. The folder
    // goes when this function is left, after the plays have ended.
    const RemoveAfter cleanup{run.dataDir, options.dataDir.empty()};

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    // Must match the number of jobs PlayAll makes: levels 1-50 with 5 seeds give 250. A backward
    // range counts as 0.
    const int total = std::max(0, options.lastLevel - options.firstLevel + 1) * options.seeds;
    if (progress) DrawProgress(err, 0, total, 0);
    const std::vector<CampaignPlay> plays =
        PlayAll(run, [&](int done, int all) {
            if (progress) DrawProgress(err, done, all, elapsed());
        });
    if (progress) err << "\n";
    const double seconds = elapsed();
    // The same formula as the thread count in PlayAll, repeated for the table; the two must change
    // together.
    const int width = std::max(1, std::min(options.jobs, total));

    const int errors = CountErrors(plays, err);
    int faulty = 0;
    for (const CampaignPlay& p : plays)
        faulty += p.faults.empty() ? 0 : 1;
    const std::vector<CampaignRow> rows = Tabulate(plays);
    if (options.json)
        out << CampaignJson(options, plays, rows, total, errors, seconds).dump(2) << "\n";
    else
        PrintTable(options, plays, rows, total, faulty, seconds, width, out);
    out.flush();
    // Comes after the report, so a file that cannot be written does not cost the results.
    const bool written = WriteSummaries(options, plays, err);
    return errors == 0 && faulty == 0 && written ? 0 : 1;
}

// The plays read the asset folder the global options set for the process.
Command AddCampaignCommand(CLI::App& app, const GlobalOptions& /*options*/) {
    // The parser writes into these objects after this function has returned, so they are shared
    // and the returned lambda keeps them alive.
    auto args = std::make_shared<CampaignOptions>();
    auto levels = std::make_shared<std::string>("1-50");
    CLI::App* cmd = app.add_subcommand(
        "campaign", "Play levels with the bot over several seeds and print win rates and scores");
    cmd->add_option("--levels", *levels, "Levels A-B (default 1-50)");
    cmd->add_option("--seeds", args->seeds, "Seeds per level (default 5)")
        ->check(CLI::Range(1, 1000));
    cmd->add_option("--first-seed", args->firstSeed, "First seed (default 1)");
    // hardware_concurrency() may return 0 and half of one core rounds down to 0, hence the floor
    // of 1.
    args->jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);
    cmd->add_option("--jobs", args->jobs, "Plays at a time, each on a thread (default: half the cores)")
        ->check(CLI::Range(1, 256));
    auto summaries = std::make_shared<std::string>();
    cmd->add_option("--summaries", *summaries,
                    "Write every play's summary line, as a headless play prints it, to FILE");
    auto maxSeconds = std::make_shared<int>(args->maxFrames / 60);
    cmd->add_option("--max-seconds", *maxSeconds, "Game seconds before a play counts as lost")
        ->check(CLI::Range(1, 36000));
    cmd->add_flag("--json", args->json, "Print the result as JSON");
    cmd->add_flag("--check", args->check,
                  "Watch every play for a play state held over 10 s, a backward speed or a "
                  "torn chain, and list the plays that show one");
    return {cmd, [args, levels, maxSeconds, summaries] {
                args->maxFrames = *maxSeconds * 60;
                // Status 2 marks a bad option, apart from the 1 of a campaign that ran and found
                // failures.
                if (!ParseLevelRange(*levels, args->firstLevel, args->lastLevel)) {
                    std::cerr << "orbrail campaign: --levels must be A-B or A, found \"" << *levels
                              << "\"\n";
                    return 2;
                }
                args->summaries = *summaries;
                // The bar is drawn only when standard error is a terminal, since its carriage
                // returns would clutter a log.
                return RunCampaign(*args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
            }};
}

}  // namespace orbrail

#include "app/campaign_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

extern char** environ;

namespace orbrail {

namespace {

std::string Fixed(double v, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// The summary line of a headless run: the last line of its output that is a JSON object
// with "summary": true.
bool ReadSummary(const std::string& output, CampaignPlay& play) {
    std::size_t end = output.size();
    while (end > 0) {
        std::size_t begin = output.rfind('\n', end - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        const std::string line = output.substr(begin, end - begin);
        end = begin == 0 ? 0 : begin - 1;
        if (line.find("\"summary\"") == std::string::npos) continue;
        const auto doc = nlohmann::json::parse(line, nullptr, false);
        if (!doc.is_object() || doc.value("summary", false) != true) continue;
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
    return false;
}

void DrawProgress(std::ostream& err, int done, int total, double seconds) {
    constexpr int WIDTH = 40;
    const int filled = total > 0 ? done * WIDTH / total : WIDTH;
    err << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(WIDTH - filled), '.') << "] " << done << "/"
        << total << "  " << Fixed(seconds, 0) << " s" << std::flush;
}

}  // namespace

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
    play.result = "error";

    // Arguments are numbers and paths handed straight to the program: no shell reads them.
    std::vector<std::string> args = {options.binary.string(),
                                     "--headless",
                                     "--level",
                                     std::to_string(level),
                                     "--seed",
                                     std::to_string(seed),
                                     "--autoplay",
                                     "--until-end",
                                     "--frames",
                                     std::to_string(options.maxFrames)};
    if (options.check) args.push_back("--check");
    if (!options.assetDir.empty()) {
        args.push_back("--asset-dir");
        args.push_back(options.assetDir.string());
    }
    if (!options.dataDir.empty()) {
        args.push_back("--data-dir");
        args.push_back(options.dataDir.string());
    }
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0) {
        play.error = "cannot make a pipe";
        return play;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        play.error = "cannot start " + args[0];
        return play;
    }
    std::string output;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        play.error = WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                         : "exit status " + std::to_string(WEXITSTATUS(status));
        return play;
    }
    if (!ReadSummary(output, play)) {
        play.result = "error";
        play.error = "no summary line";
    }
    return play;
}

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
        it->meanSeconds += p.frames / 60.0;
    }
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

int RunCampaign(const CampaignOptions& options, std::ostream& out, std::ostream& err,
                bool progress) {
    struct Job {
        int level;
        std::uint64_t seed;
    };
    std::vector<Job> jobs;
    for (int level = options.firstLevel; level <= options.lastLevel; ++level)
        for (int s = 1; s <= options.seeds; ++s)
            jobs.push_back({level, options.firstSeed + static_cast<std::uint64_t>(s - 1)});

    // The plays write their analytics into a folder of their own, not the player's saves.
    CampaignOptions run = options;
    std::error_code ec;
    if (run.dataDir.empty()) {
        run.dataDir = std::filesystem::temp_directory_path(ec) /
                      ("orbrail-campaign-" + std::to_string(getpid()));
        std::filesystem::create_directories(run.dataDir, ec);
    }
    struct RemoveAfter {
        std::filesystem::path dir;
        bool own;
        ~RemoveAfter() {
            std::error_code e;
            if (own) std::filesystem::remove_all(dir, e);
        }
    } cleanup{run.dataDir, options.dataDir.empty()};

    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<CampaignPlay> plays(jobs.size());
    std::atomic<std::size_t> next{0};
    std::mutex lock;
    int done = 0;
    const int total = static_cast<int>(jobs.size());
    if (progress) DrawProgress(err, 0, total, 0);
    const auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            plays[i] = PlayOnce(run, jobs[i].level, jobs[i].seed);
            const std::lock_guard<std::mutex> guard(lock);
            ++done;
            if (progress) DrawProgress(err, done, total, elapsed());
        }
    };
    std::vector<std::thread> threads;
    const int width = std::max(1, std::min(options.jobs, total));
    for (int t = 0; t < width; ++t)
        threads.emplace_back(worker);
    for (std::thread& t : threads)
        t.join();
    if (progress) err << "\n";
    const double seconds = elapsed();

    int errors = 0;
    for (const CampaignPlay& p : plays) {
        if (p.result != "error") continue;
        ++errors;
        err << "orbrail campaign: level " << p.level << " seed " << p.seed << ": " << p.error
            << "\n";
    }
    int faulty = 0;
    for (const CampaignPlay& p : plays)
        faulty += p.faults.empty() ? 0 : 1;
    const std::vector<CampaignRow> rows = Tabulate(plays);
    if (options.json) {
        nlohmann::ordered_json doc;
        doc["seeds"] = options.seeds;
        doc["plays"] = total;
        doc["errors"] = errors;
        doc["wallSeconds"] = std::round(seconds * 10) / 10;
        doc["levels"] = nlohmann::ordered_json::array();
        for (const CampaignRow& r : rows) {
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
        if (options.check) {
            doc["faultyPlays"] = nlohmann::ordered_json::array();
            for (const CampaignPlay& p : plays) {
                if (p.faults.empty()) continue;
                doc["faultyPlays"].push_back(
                    {{"level", p.level}, {"seed", p.seed}, {"faults", p.faults}});
            }
        }
        out << doc.dump(2) << "\n";
    } else {
        out << "level  win rate  mean stars  mean score  mean seconds\n";
        for (const CampaignRow& r : rows) {
            char line[128];
            std::snprintf(line, sizeof line, "%5d  %3d/%-3d %3.0f%%  %10.2f  %10.0f  %12.1f",
                          r.level, r.wins, r.plays, r.plays > 0 ? 100.0 * r.wins / r.plays : 0.0,
                          r.meanStars, r.meanScore, r.meanSeconds);
            out << line;
            if (r.outOfTime > 0) out << "  (" << r.outOfTime << " out of time)";
            if (r.errors > 0) out << "  (" << r.errors << " failed)";
            out << "\n";
        }
        out << total << " plays (" << options.seeds << " seeds) in " << Fixed(seconds, 1)
            << " s with " << width << " jobs\n";        if (options.check) {
            for (const CampaignPlay& p : plays)
                for (const std::string& f : p.faults)
                    out << "level " << p.level << " seed " << p.seed << ": " << f << "\n";
            out << faulty << " of " << total << " plays showed a fault\n";
        }
    }
    out.flush();
    return errors == 0 && faulty == 0 ? 0 : 1;
}

Command AddCampaignCommand(CLI::App& app, const GlobalOptions& options) {
    auto args = std::make_shared<CampaignOptions>();
    auto levels = std::make_shared<std::string>("1-50");
    CLI::App* cmd = app.add_subcommand(
        "campaign", "Play levels with the bot over several seeds and print win rates and scores");
    cmd->add_option("--levels", *levels, "Levels A-B (default 1-50)");
    cmd->add_option("--seeds", args->seeds, "Seeds per level (default 5)")
        ->check(CLI::Range(1, 1000));
    cmd->add_option("--first-seed", args->firstSeed, "First seed (default 1)");
    args->jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) / 2);
    cmd->add_option("--jobs", args->jobs, "Plays at a time (default: half the cores)")
        ->check(CLI::Range(1, 256));
    auto maxSeconds = std::make_shared<int>(args->maxFrames / 60);
    cmd->add_option("--max-seconds", *maxSeconds, "Game seconds before a play counts as lost")
        ->check(CLI::Range(1, 36000));
    cmd->add_flag("--json", args->json, "Print the result as JSON");
    cmd->add_flag("--check", args->check,
                  "Watch every play for a play state held over 10 s, a backward speed or a "
                  "torn chain, and list the plays that show one");
    return {cmd, [args, levels, maxSeconds, &options] {
                args->maxFrames = *maxSeconds * 60;
                if (!ParseLevelRange(*levels, args->firstLevel, args->lastLevel)) {
                    std::cerr << "orbrail campaign: --levels must be A-B or A, found \"" << *levels
                              << "\"\n";
                    return 2;
                }
                std::error_code ec;
                args->binary = std::filesystem::read_symlink("/proc/self/exe", ec);
                if (ec) {
                    std::cerr << "orbrail campaign: cannot find this program: " << ec.message()
                              << "\n";
                    return 1;
                }
                args->assetDir = options.assetDir;
                return RunCampaign(*args, std::cout, std::cerr, isatty(STDERR_FILENO) != 0);
            }};
}

}  // namespace orbrail

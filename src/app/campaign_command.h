#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/cli.h"

namespace orbrail {

// `orbrail campaign [--levels A-B] [--seeds K] [--first-seed S] [--jobs N] [--json]`: plays
// each level with seeds S..S+K-1 (1..K by default) through the bot, headless, N at a time on
// threads of this process, each play as `--headless --level L --seed S --autoplay
// --until-end` plays it in a process of its own (the same summary line, hash included), with
// a progress bar on a terminal; then prints a table of level, win rate, mean stars, mean
// score and mean duration in game seconds (or the same as one JSON document). The plays read
// the process's asset folder.
struct CampaignOptions {
    int firstLevel = 1;
    int lastLevel = 50;
    int seeds = 5;
    std::uint64_t firstSeed = 1;  // seeds firstSeed .. firstSeed + seeds - 1
    int jobs = 4;  // threads
    bool json = false;
    // Every play is watched for faults (the headless --check), and the plays that show any
    // are listed after the table.
    bool check = false;
    // Most frames one play may last (game seconds × 60) before it counts as not won.
    int maxFrames = 60 * 60 * 20;
    // Data folder of the plays (their analytics); empty: a temporary folder, removed after.
    std::filesystem::path dataDir;
    // When set, every play's summary line is written to this file, in the order of the plays
    // (level by level, seed by seed).
    std::filesystem::path summaries;
};

// One play's outcome.
struct CampaignPlay {
    int level = 0;
    std::uint64_t seed = 0;
    std::string result;  // "won", "lost", "running" (out of frames) or "error"
    int frames = 0;
    int score = 0;
    int stars = 0;
    std::string summary;  // the summary line of the play, as its headless run printed it
    std::string error;    // why a play failed (exit status and message, unreadable summary)
    std::vector<std::string> faults;  // with --check: what the play's watch found
};

// One level's row of the table.
struct CampaignRow {
    int level = 0;
    int plays = 0;
    int wins = 0;
    int errors = 0;
    int outOfTime = 0;     // plays still running at the frame limit
    double meanStars = 0;  // over all plays (a loss has the stars its score reached)
    double meanScore = 0;
    double meanWinScore = 0;  // over the won plays
    double meanSeconds = 0;   // game seconds
};

// Reads "A-B" or "A" (levels from 1); false when it is neither.
bool ParseLevelRange(const std::string& text, int& first, int& last);

// Runs one play on the calling thread (a run of its own, RunHeadlessLevel) and reads its
// summary line.
CampaignPlay PlayOnce(const CampaignOptions& options, int level, std::uint64_t seed);

// Plays every level of the range with every seed, `options.jobs` plays at a time (the calling
// thread is one of them), and returns them in level and seed order. `onPlayed`, when set, is
// called after each play with the number done so far, one call at a time.
std::vector<CampaignPlay> PlayAll(const CampaignOptions& options,
                                  const std::function<void(int done, int total)>& onPlayed = {});

std::vector<CampaignRow> Tabulate(const std::vector<CampaignPlay>& plays);

// Plays everything, writes the table (or JSON) on `out` and the progress bar on `err` when
// `progress` is set; with `check`, then one line per fault of each play that showed any
// ("level 34 seed 4: Reversing held ..."). Exit code 0 when every play ran (and, with
// `check`, none showed a fault), 1 otherwise.
int RunCampaign(const CampaignOptions& options, std::ostream& out, std::ostream& err,
                bool progress);

Command AddCampaignCommand(CLI::App& app, const GlobalOptions& options);

}  // namespace orbrail

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/campaign_command.h"
#include "support/program.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

using nlohmann::json;

// Runs the orbrail program with `args`, expecting it to succeed; what it wrote to stdout.
std::string RunOrbrail(const std::string& args) {
    const ProgramRun run = RunShell(OrbrailCommand(args + " 2>/dev/null"));
    EXPECT_EQ(run.code, 0) << run.out;
    return run.out;
}

// A short campaign through the program: every play ends and is counted in its level's row.
TEST(Campaign, ShortCampaignReportsEveryLevel) {
    const json doc = json::parse(RunOrbrail("campaign --levels 1-2 --seeds 2 --jobs 2 --json"));
    EXPECT_EQ(doc["plays"], 4);
    EXPECT_EQ(doc["errors"], 0);
    ASSERT_EQ(doc["levels"].size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const json& row = doc["levels"][static_cast<std::size_t>(i)];
        EXPECT_EQ(row["level"], i + 1);
        EXPECT_EQ(row["plays"], 2);
        EXPECT_GE(row["meanSeconds"].get<double>(), 5.0);
        EXPECT_GE(row["meanStars"].get<double>(), 0.0);
        EXPECT_LE(row["meanStars"].get<double>(), 3.0);
    }
    EXPECT_EQ(doc["levels"][0]["wins"], 2) << doc.dump();

    // Watched for faults, the opening levels' plays show none.
    const json checked =
        json::parse(RunOrbrail("campaign --levels 1-3 --seeds 2 --jobs 3 --check --json"));
    EXPECT_EQ(checked["plays"], 6);
    EXPECT_EQ(checked["faultyPlays"], json::array()) << checked["faultyPlays"].dump();

    // A play cut short by the time limit counts as not won and is named in the table.
    const std::string table = RunOrbrail("campaign --levels 1 --seeds 1 --max-seconds 5");
    EXPECT_NE(table.find("level  win rate"), std::string::npos) << table;
    EXPECT_NE(table.find("    1    0/1     0%"), std::string::npos) << table;
    EXPECT_NE(table.find("(1 out of time)"), std::string::npos) << table;
    EXPECT_NE(table.find("1 plays (1 seeds)"), std::string::npos) << table;
}

// Bot plays that once showed a fault a player feels, watched to their end: a new marble
// linked to a shot still joining at the entrance (34/4), a shot landing in front of a wave
// head boosted to replace its pusher (37/5, 15/10, 25/11) or between a pushed part and a
// boosted rear part (8/16, 23/4), the boost taken off twice (32/6, 27/15, 35/9), and a
// roll-back stopped by a later group check (27/1), and a wave head boosted before a shot
// pushed it, whose boost the slide's end dropped with the saved speed while the head kept
// its flag, so a later group's removal took the boost off the rear part (37/3), and a
// boosted head's group split by an iced marble, whose exploding marbles behind the ice took
// the boost off a second time (45/3), and a group check during a join that stopped the part
// the shot pushed or rolled the joining shot back, so the slide's end sent the chain
// backwards (5/57, 26/42), or a shot landing in a segment rolling back (11/53).
TEST(Campaign, PlaysThatShowedFaultsShowNone) {
    CampaignOptions options;
    options.check = true;
    options.maxFrames = 60 * 60 * 5;
    const std::pair<int, std::uint64_t> plays[] = {{34, 4},  {37, 5}, {15, 10}, {25, 11},
                                                    {8, 16},  {23, 4}, {32, 6},  {27, 15},
                                                    {35, 9},  {27, 1}, {37, 3}, {45, 3},
                                                    {5, 57},  {26, 42}, {11, 53}};
    for (const auto& [level, seed] : plays) {
        const CampaignPlay play = PlayOnce(options, level, seed);
        EXPECT_NE(play.result, "error") << level << "/" << seed << ": " << play.error;
        EXPECT_TRUE(play.faults.empty()) << level << "/" << seed << ": " << play.faults.front();
    }
}

// Plays on threads of one process end exactly as each ends alone, and as the program's own
// headless play in a process of its own: the same summary line, hash and faults included.
TEST(Campaign, PlaysOnThreadsEndAsEachAlone) {
    const TempFolder dir("orbrail_campaign_threads");
    CampaignOptions options;
    options.firstLevel = 2;
    options.lastLevel = 4;
    options.seeds = 2;
    options.firstSeed = 5;
    options.jobs = 3;
    options.check = true;
    options.maxFrames = 60 * 40;
    options.dataDir = dir;
    const std::vector<CampaignPlay> threaded = PlayAll(options);
    ASSERT_EQ(threaded.size(), 6u);
    std::set<std::string> hashes;
    for (const CampaignPlay& p : threaded) {
        SCOPED_TRACE(std::to_string(p.level) + "/" + std::to_string(p.seed));
        ASSERT_NE(p.result, "error") << p.error;
        EXPECT_EQ(p.summary, PlayOnce(options, p.level, p.seed).summary);
        hashes.insert(json::parse(p.summary)["hash"].get<std::string>());
    }
    EXPECT_EQ(hashes.size(), threaded.size()) << "six different plays";
    const std::string separate =
        RunOrbrail("--headless --level 3 --seed 6 --autoplay --until-end --check --frames 2400 "
                   "--data-dir " + dir.string());
    EXPECT_EQ(separate, threaded[3].summary + "\n");
}

TEST(Campaign, LevelRangesAndTable) {
    struct Case {
        const char* text;
        bool ok;
        int first, last;
    };
    for (const Case& c :
         {Case{"1-50", true, 1, 50}, Case{"7", true, 7, 7}, Case{"3-3", true, 3, 3},
          Case{"5-2", false, 0, 0}, Case{"0-4", false, 0, 0}, Case{"1-", false, 0, 0},
          Case{"1-2x", false, 0, 0}, Case{"a", false, 0, 0}}) {
        SCOPED_TRACE(c.text);
        int first = 0, last = 0;
        EXPECT_EQ(ParseLevelRange(c.text, first, last), c.ok);
        if (c.ok) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
    // Failed plays count in the row but not in its means.
    const auto rows = Tabulate({{2, 1, "won", 600, 3000, 3, "", "", {}},
                                {2, 2, "lost", 1200, 1000, 1, "", "", {}},
                                {2, 3, "error", 0, 0, 0, "", "exit status 1", {}},
                                {1, 1, "running", 60, 0, 0, "", "", {}}});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].level, 1);
    EXPECT_EQ(rows[0].wins, 0);
    EXPECT_EQ(rows[1].plays, 3);
    EXPECT_EQ(rows[1].wins, 1);
    EXPECT_EQ(rows[1].errors, 1);
    EXPECT_DOUBLE_EQ(rows[1].meanScore, 2000);
    EXPECT_DOUBLE_EQ(rows[1].meanStars, 2);
    EXPECT_DOUBLE_EQ(rows[1].meanSeconds, 15);
}

}  // namespace
}  // namespace orbrail

/*
 * Checks the analytics back ends: one that appends JSON lines to a file and one that keeps events
 * in memory. The file tests cover appending across two loggers and a path that cannot be written.
 * The second test also swaps the shared logger, and puts the default back at the end.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/analytics.h"
#include "platform/log.h"
#include "support/files.h"
#include "support/temp_folder.h"

namespace orbrail {
namespace {

namespace fs = std::filesystem;

TEST(Analytics, TheStandInAppendsOneJsonLinePerEventCreatingItsFolder) {
    const TempFolder home("orbrail_analytics_test");
    const fs::path dir = home / "data";
    const fs::path file = dir / std::string(JsonLinesAnalytics::FILE_NAME);
    {
        JsonLinesAnalytics a(file);
        a.LogEvent("Level", "Complete", "3", 2);
    }
    JsonLinesAnalytics again(file);  // a later run appends
    // The quotes and the line break must be escaped; a raw line break would split this event over
    // two lines.
    again.LogEvent("Level", "Say \"hi\"\n", "", -1);
    const std::vector<nlohmann::json> lines = ReadJsonLines(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], nlohmann::json::parse(
                            R"({"category":"Level","action":"Complete","label":"3","value":2})"));
    EXPECT_EQ(lines[1]["action"], "Say \"hi\"\n");
    EXPECT_EQ(lines[1]["value"], -1);
}

TEST(Analytics, AnEventThatCannotBeWrittenIsLoggedAndDropped) {
    Debug::Capture log;
    // No folder can be created under /proc, so the write is bound to fail.
    JsonLinesAnalytics a("/proc/orbrail/analytics.jsonl");
    EXPECT_NO_THROW(a.LogEvent("Level", "Score", "1", 5));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("/proc/orbrail/analytics.jsonl"), std::string::npos);
    auto memory = std::make_shared<MemoryAnalytics>();
    Analytics::Set(memory);
    Analytics::Get().LogEvent("Booster", "Use booster", "2", 1);
    EXPECT_EQ(memory->events, (std::vector<Analytics::Event>{{"Booster", "Use booster", "2", 1}}));
    Analytics::Set(nullptr);
    EXPECT_NE(&Analytics::Get(), memory.get());
}

}  // namespace
}  // namespace orbrail

/*
 * Holds the analytics sink of the current run and writes events to a file as JSON lines. Get and
 * Set reach the sink through the same slot of GameRun, so a new run starts with its own empty
 * memory sink.
 */
#include "platform/analytics.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/game_run.h"
#include "platform/log.h"

namespace orbrail {

namespace {
// A run's analytics sink: a part of the run (GameRun), in memory at its start.
struct AnalyticsSlot {
    std::shared_ptr<Analytics> sink = std::make_shared<MemoryAnalytics>();
};
std::shared_ptr<Analytics>& Current() {
    return GameRun::Current().part<AnalyticsSlot>().sink;
}
}  // namespace

Analytics& Analytics::Get() {
    return *Current();
}

// The slot may drop the last owner of the old sink here, so a reference taken earlier from Get
// must not be kept across this call.
void Analytics::Set(std::shared_ptr<Analytics> analytics) {
    Current() = analytics ? std::move(analytics) : std::make_shared<MemoryAnalytics>();
}

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {}

void JsonLinesAnalytics::LogEvent(std::string_view category, std::string_view action,
                                  std::string_view label, std::int64_t value) {
    // The ordered type keeps the keys in this order; the plain one would sort them.
    const nlohmann::ordered_json line = {{"category", std::string(category)},
                                         {"action", std::string(action)},
                                         {"label", std::string(label)},
                                         {"value", value}};
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out << line.dump() << "\n";
    out.flush();
    // Tested after the flush, so a failed open, write or flush all end here.
    if (!out) Debug::Warning("Analytics: cannot append to " + file_.string() + "; event dropped");
}

}  // namespace orbrail

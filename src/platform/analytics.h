#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbrail {

// The analytics service: events with a category, an action, a label and a whole value.
// Analytics::Get() is the service in use; until one is set it is a MemoryAnalytics.
class Analytics {
  public:
    struct Event {
        std::string category;
        std::string action;
        std::string label;
        std::int64_t value = 0;
        friend bool operator==(const Event&, const Event&) = default;
    };

    virtual ~Analytics() = default;
    virtual void LogEvent(std::string_view category, std::string_view action,
                          std::string_view label, std::int64_t value) = 0;

    static Analytics& Get();
    // Replaces the service (null puts a fresh MemoryAnalytics back).
    static void Set(std::shared_ptr<Analytics> analytics);
};

// Keeps the events in memory (tests and runs without a data folder read them).
class MemoryAnalytics final : public Analytics {
  public:
    std::vector<Event> events;
    void LogEvent(std::string_view category, std::string_view action, std::string_view label,
                  std::int64_t value) override {
        events.push_back({std::string(category), std::string(action), std::string(label), value});
    }
};

// The stand-in for a real analytics service: appends each event as one JSON line
// {"category":"Level","action":"Complete","label":"3","value":2} to a file (created with
// its folder when missing), flushed per event so a killed process loses none. An event
// that cannot be written is reported on the debug log and dropped: analytics never stops
// the game.
class JsonLinesAnalytics final : public Analytics {
  public:
    // The file the stand-in writes in a data folder.
    static constexpr std::string_view FILE_NAME = "analytics.jsonl";

    explicit JsonLinesAnalytics(std::filesystem::path file);
    void LogEvent(std::string_view category, std::string_view action, std::string_view label,
                  std::int64_t value) override;
    const std::filesystem::path& file() const { return file_; }

  private:
    std::filesystem::path file_;
};

}  // namespace orbrail

#include "platform/url_opener.h"

#include <utility>

#include "platform/game_run.h"

namespace orbrail {

namespace {
// A run's URL opener: a part of the run (GameRun), a recorder at its start.
struct UrlOpenerSlot {
    std::shared_ptr<UrlOpener> opener = std::make_shared<RecordingUrlOpener>();
};
std::shared_ptr<UrlOpener>& CurrentUrlOpener() {
    return GameRun::Current().part<UrlOpenerSlot>().opener;
}
}  // namespace

UrlOpener& UrlOpener::Current() {
    return *CurrentUrlOpener();
}

// Passing null installs a fresh recorder, so Current still has an object to dereference.
void UrlOpener::SetCurrent(std::shared_ptr<UrlOpener> opener) {
    CurrentUrlOpener() = opener ? std::move(opener) : std::make_shared<RecordingUrlOpener>();
}

bool RecordingUrlOpener::Open(const std::string& url, std::string&) {
    opened_.push_back(url);
    return true;
}

std::vector<std::string> RecordingUrlOpener::TakeOpened() {
    // Leaves the list empty, so each recorded address is handed out once.
    return std::exchange(opened_, {});
}

}  // namespace orbrail

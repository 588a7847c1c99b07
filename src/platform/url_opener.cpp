/*
 * Keeps the opener that Current returns and SetCurrent replaces; it starts as a
 * RecordingUrlOpener, which notes addresses in memory and launches nothing.
 */
#include "platform/url_opener.h"

#include <utility>

#include "platform/run_local.h"

namespace orbrail {

namespace {
// The process's opener, or the current run's (a recorder at its start).
std::shared_ptr<UrlOpener>& CurrentUrlOpener() {
    static RunLocal<std::shared_ptr<UrlOpener>> opener(
        [] { return std::shared_ptr<UrlOpener>(std::make_shared<RecordingUrlOpener>()); });
    return opener;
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

#include "platform/log.h"

#include <algorithm>
#include <utility>

namespace orbrail::Debug {
namespace {
Sink& CurrentSink() {
    static Sink sink;
    return sink;
}
}  // namespace

void Log(std::string_view line) {
    if (auto& sink = CurrentSink()) sink(line);
}

Sink SetSink(Sink sink) { return std::exchange(CurrentSink(), std::move(sink)); }

Capture::Capture() {
    previous_ = SetSink([this](std::string_view line) { lines_.emplace_back(line); });
}

Capture::~Capture() { SetSink(std::move(previous_)); }

bool Capture::Contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

}  // namespace orbrail::Debug

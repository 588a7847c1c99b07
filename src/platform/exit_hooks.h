#pragma once

#include <functional>

namespace orbrail {

// Ways a process may be told to end other than its window's close: a hang-up (SIGHUP, the
// terminal went away) and exit() called deep inside a library (Xlib exits when the display
// connection is lost). Both end the window's run through the same flush as a quit.
namespace ExitHooks {

// From now on SIGHUP does not kill the process but sets a flag the main loop reads.
void CatchHangup();
bool HangupRequested();

// Runs `flush` if the process exits (exit() from anywhere) while the guard lives; the guard's
// end, the normal way out, disarms it. One guard at a time.
class FlushAtExit {
  public:
    explicit FlushAtExit(std::function<void()> flush);
    ~FlushAtExit();
    FlushAtExit(const FlushAtExit&) = delete;
    FlushAtExit& operator=(const FlushAtExit&) = delete;
};

}  // namespace ExitHooks
}  // namespace orbrail

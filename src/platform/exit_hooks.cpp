#include "platform/exit_hooks.h"

#include <csignal>
#include <cstdlib>

#include <unistd.h>

namespace orbrail::ExitHooks {
namespace {

volatile std::sig_atomic_t hangup = 0;

void OnHangup(int) {
    hangup = 1;
}

std::function<void()>& ArmedFlush() {
    static std::function<void()> flush;
    return flush;
}

pid_t& ArmedIn() {
    static pid_t pid = 0;
    return pid;
}

void RunArmedFlush() {
    // Never in a forked child that exits through exit(): the parent owns the saved game.
    if (ArmedIn() != getpid()) return;
    if (auto flush = std::move(ArmedFlush())) {
        ArmedFlush() = nullptr;
        flush();
    }
}

}  // namespace

void CatchHangup() {
    struct sigaction action {};
    action.sa_handler = OnHangup;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

bool HangupRequested() {
    return hangup != 0;
}

FlushAtExit::FlushAtExit(std::function<void()> flush) {
    // The flush's holder is made before the handler is registered, so it outlives the
    // handler's run at exit (the two end in the reverse order of their making).
    ArmedFlush();
    static const bool registered = std::atexit(RunArmedFlush) == 0;
    (void)registered;
    ArmedFlush() = std::move(flush);
    ArmedIn() = getpid();
}

FlushAtExit::~FlushAtExit() {
    ArmedFlush() = nullptr;
}

}  // namespace orbrail::ExitHooks

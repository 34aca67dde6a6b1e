#include "platform/TerminationSignals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/FaultSignals.h"

namespace platform {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Lock-free atomics, so that the handler may read and write them. The
// handler sets the request before it looks at the modal depth, and a modal
// wait raises the depth before it looks at the request: one of the two
// always sees the other.
std::atomic<int> gRequest{0};
std::atomic<int> gModalDepth{0};
std::atomic<unsigned> gGraceSeconds{kTerminationGraceSeconds};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads these");

// Ends the process as the signal's default action does.
[[noreturn]] void EndBySignal(int signal) {
    RestoreDefaultAction(signal);
    raise(signal);
    _exit(128 + signal);
}

void OnTermination(int signal) {
    int none = 0;
    const bool first = gRequest.compare_exchange_strong(none, signal);
    if (!first || gModalDepth.load() > 0) EndBySignal(signal);
    // The game's own shutdown ends the process well within this.
    ArmWatchdog(gGraceSeconds.load());
}

}  // namespace

bool InstallTerminationHandlers(unsigned graceSeconds) {
    gGraceSeconds = graceSeconds > 0 ? graceSeconds : 1;
    struct sigaction action {};
    action.sa_handler = OnTermination;
    sigemptyset(&action.sa_mask);
    // The others wait while one is handled, so that two at once are seen in turn.
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    bool ok = true;
    for (int signal : kSignals)
        if (sigaction(signal, &action, nullptr) != 0) ok = false;
    return ok;
}

bool TerminationRequested() { return gRequest.load() != 0; }

int TerminationSignal() { return gRequest.load(); }

ModalWait::ModalWait() {
    gModalDepth.fetch_add(1);
    mMayBlock = gRequest.load() == 0;
}

ModalWait::~ModalWait() { gModalDepth.fetch_sub(1); }

}  // namespace platform

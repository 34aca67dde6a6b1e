#include "platform/TerminationSignals.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/FaultSignals.h"

namespace platform {
namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Lock-free atomics, so that the handler may read and write them. The
// handler sets the request before it looks at the modal depth, and a modal
// wait raises the depth before it looks at the request: one of the two
// always sees the other.
std::atomic<int> gRequest{0};
std::atomic<int> gModalDepth{0};
std::atomic<unsigned> gGraceSeconds{kTerminationGraceSeconds};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads these");

// Ends the process as the signal's default action does. The exit is for a
// process the signal does not end (the first process of a PID namespace,
// as in a container, ignores signals it has no handler for).
[[noreturn]] void EndBySignal(int signal) {
    RestoreDefaultAction(signal);
    raise(signal);
    _exit(128 + signal);
}

// A process forked while a modal box holds the main thread is the box
// itself (the window system's box runs in a process of its own, which waits
// for the player): it goes with the game. Left behind, it would stay on the
// screen and keep the game's open files, its single-instance lock among them,
// so that the game could not be started again until someone answered it.
std::atomic<pid_t> gForkingProcess{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "read in a forked child");

void BeforeFork() { gForkingProcess = getpid(); }

void InForkedChild() {
    if (gModalDepth.load() == 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The game may have ended between the fork and the line above.
    if (getppid() != gForkingProcess.load()) _exit(1);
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
    for (int signal : kTerminationSignals) sigaddset(&action.sa_mask, signal);
    action.sa_flags = SA_RESTART;
    static const bool atFork = pthread_atfork(BeforeFork, nullptr, InForkedChild) == 0;
    bool ok = atFork;
    for (int signal : kTerminationSignals)
        if (sigaction(signal, &action, nullptr) != 0) ok = false;
    return ok;
}

bool TerminationRequested() { return gRequest.load() != 0; }

int TerminationSignal() { return gRequest.load(); }

void EndByTerminationSignal() {
    const int signal = gRequest.load();
    if (signal == 0) return;
    // The shutdown is over: the watchdog has nothing left to end.
    alarm(0);
    std::fflush(nullptr);
    EndBySignal(signal);
}

ModalWait::ModalWait() {
    gModalDepth.fetch_add(1);
    mMayBlock = gRequest.load() == 0;
}

ModalWait::~ModalWait() { gModalDepth.fetch_sub(1); }

}  // namespace platform

#pragma once
// Ending the game from outside: SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C
// in a terminal, the end of the session).
//
// The first of them asks the game to end: TerminationRequested() turns true,
// and the main loop carries it out through the game's own shutdown, which
// saves the game as closing the window does; the process then ends by the
// signal (EndByTerminationSignal). Should the process still run
// `graceSeconds` later (a script that loops, a main thread held elsewhere),
// it ends anyway, by SIGALRM (platform::ArmWatchdog). A signal that comes while a modal box holds the main
// thread (ModalWait), or a second signal, ends the process at once, as the
// signal's default action would (its exit status names the signal): nothing
// is written then, from the handler or from any thread, and a process the
// box runs in goes with the game. Every file the game
// writes is written whole through a temporary file, and the game is saved as
// each level starts, so ending at once loses at most the level in play.
namespace platform {

constexpr unsigned kTerminationGraceSeconds = 10;

// Takes the three signals over (from the default action or SDL's own
// handlers); false when one could not be.
bool InstallTerminationHandlers(unsigned graceSeconds = kTerminationGraceSeconds);

// Whether one of the signals asked the game to end, and which (0 for none).
// Safe on any thread.
bool TerminationRequested();
int TerminationSignal();

// For the end of the program, once the game's own shutdown is done: a
// process that a signal asked to end ends by that signal, with its default
// action, so that its parent (a shell, a session manager) learns that it was
// stopped and not that it finished; where the signal cannot end it, it exits
// with 128 + the signal's number, as a shell reports one. Returns only when
// no signal asked the game to end.
void EndByTerminationSignal();

// While one lives, the calling thread waits in a modal box that only the
// player ends. Made before the box shows: a box asked for once the game is
// to end is not shown (MayBlock is false), since nobody would answer it.
class ModalWait {
public:
    ModalWait();
    ~ModalWait();
    ModalWait(const ModalWait&) = delete;
    ModalWait& operator=(const ModalWait&) = delete;
    bool MayBlock() const { return mMayBlock; }

private:
    bool mMayBlock;
};

}  // namespace platform

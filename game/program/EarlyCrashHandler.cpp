// The crash handler is the first thing the program sets up, before any of
// its static objects is made: a fault in a static constructor (a registrar
// of saved-game classes or of constants sections, a process-wide table)
// still leaves its report. Priority 101 is the earliest a program may ask
// for; static objects without one are made after it, whatever the order in
// which their files are linked. The report then goes to standard error and to
// "crash.txt" in the folder the program was started from, since the program
// has not yet moved into its own folder.
#include "engine/services/CrashHandler.h"

namespace {

__attribute__((constructor(101))) void InstallCrashHandlerFirst() { Brisk::CrashHandler::Install(); }

}  // namespace

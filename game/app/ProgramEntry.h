#pragma once
// The run of the game as the program entry carries it out: the application
// made, configured, started, its main loop run and its game shut down, with
// one handler around it all for a thrown text or a standard exception.
#include <functional>
#include <memory>

namespace k7 {

class CApplication;

// With [debug] "log" set in "game.ini" (in the working directory), standard
// output and standard error go to "stdout.txt" and "stderr.txt" (truncated).
void RedirectOutputWhenAsked();

// Makes the application, then Configure, StartUp, RunMainLoop and
// ShutdownGame. A text or standard exception thrown by any of them (or by
// the making) is shown in a box captioned "Message" and ends the run; the
// application is destroyed before this returns. The result is the program's
// exit code: 0.
int RunGame(const std::function<std::unique_ptr<CApplication>()>& makeApplication);

}  // namespace k7

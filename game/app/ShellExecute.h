#pragma once
// Opening a web address or a file for the scripts with the desktop's own
// handler (xdg-open), which picks the program the user chose for it.
#include <string>

namespace k7 {

// What ShellExecute answers: above 32 when the handler was started (scripts
// compare the result with 32), else "not available".
constexpr int kShellOpened = 42;
constexpr int kShellNotAvailable = 2;

// Starts the desktop's handler ("xdg-open") with the web address or file as
// its one argument, never through a shell. A text without a scheme
// ("scripts\readme.txt") is a data path and is mapped to the file system
// first. The handler takes no parameters: `parameters` is not passed on.
int ShellExecute(const std::string& file, const std::string& parameters);

}  // namespace k7

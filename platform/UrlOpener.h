#pragma once
#include <string>

namespace platform {

// Opens a URL or a file with the desktop's handler ("xdg-open"), passing it as
// one argument to a spawned process, never through a shell. False when the
// handler could not be started, and for texts the handler could misread: an
// empty text, one beginning with "-" (it would be taken for an option) or one
// holding a zero byte. The caller does not wait for the handler; it is reaped
// in the background. Tests can replace the spawner.
bool OpenUrl(const std::string& urlOrFile);

using UrlSpawner = bool (*)(const std::string& program, const std::string& argument);
// Returns the previous spawner; nullptr restores the real one.
UrlSpawner SetUrlSpawner(UrlSpawner spawner);

// The real spawner: starts `program` (searched in PATH) with `argument` as its
// only argument, standard input from /dev/null, no other inherited descriptors
// beyond standard output and error, default signal handling; reaps it on a
// detached thread. False when it could not be started.
bool SpawnDetached(const std::string& program, const std::string& argument);

}  // namespace platform

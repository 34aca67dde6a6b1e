#pragma once
#include <string>

namespace platform {

// Opens a URL or a file with the desktop's handler ("xdg-open"), passing it as
// one argument to a spawned process, never through a shell. False when the
// handler could not be started. Tests can replace the spawner.
bool OpenUrl(const std::string& urlOrFile);

using UrlSpawner = bool (*)(const std::string& program, const std::string& argument);
UrlSpawner SetUrlSpawner(UrlSpawner spawner);

}  // namespace platform

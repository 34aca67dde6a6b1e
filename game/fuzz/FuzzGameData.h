#pragma once
// What the game's fuzz targets set up once around the readers: the shipped
// content's data files (the working directory becomes the content folder,
// BRISK_CONTENT_DIR, as the game's is its own folder) and its resource
// declarations with stand-ins for what the build generates (blank pictures,
// fonts of fixed metrics, sounds that load silently), installed as the
// framework's resource manager. Objects that rebuild pictures after reading
// (text particles) then run as in the game. No application exists: what the
// board draws through it is skipped, and boxes are answered at once.
#include <string>

namespace fuzzgame {

// Sets the above up; false, with the reason on standard error, when the
// content cannot be read. Safe to call more than once.
bool SetUpGameData();

}  // namespace fuzzgame

#pragma once
// The Lua functions that particles read from a saved game may call. A Lua
// action or a Lua emitter names a global function, and a saved game is
// outside input: its names would otherwise reach any function of the
// scripts (one that quits the game, one that deletes the saved game). The
// content lists the functions its particles call in the global table
// "particle_functions" of the machine, as keys with a true value:
//     particle_functions = { sparkle_trail = true }
// A particle made by a script calls what the script names.
#include <string>

namespace wv {
namespace lua {
class CLua;
}

namespace graphics {

extern const char* const kParticleFunctionsTable;  // "particle_functions"

// Whether the machine's table lists `function` (compared byte for byte).
bool IsParticleFunction(lua::CLua* machine, const std::string& function);

// For a particle read from an archive not trusted with code: whether it may
// call `function`. A name the table does not list is refused with one line
// on standard error naming `what` (the particle's kind) and the function.
bool MayCallFromArchive(lua::CLua* machine, const std::string& function, const char* what);

}  // namespace graphics
}  // namespace wv

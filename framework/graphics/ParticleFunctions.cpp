/*
 * Checks a Lua function name against the list the scripts keep for a particle role. For a particle
 * read from an archive not trusted with code, it refuses a name that is not on the list and
 * reports it on standard error.
 */
#include "framework/graphics/ParticleFunctions.h"

#include <cstdio>

#include "platform/TerminalText.h"

namespace wv {
namespace graphics {

bool IsParticleFunction(lua::CLua* machine, const std::string& function, lua::ParticleRole role) {
    return lua::IsSavedParticleFunction(machine, function, role);
}

bool MayCallFromArchive(lua::CLua* machine, const std::string& function, lua::ParticleRole role,
                        const char* what) {
    if (IsParticleFunction(machine, function, role)) return true;
    // The name comes from the saved game, so it is passed through SafeTextForTerminal before it is
    // printed.
    const std::string name = platform::SafeTextForTerminal(function);
    std::fprintf(stderr,
                 "%s from a saved game not run: \"%s\" is not one of the functions the scripts list for it in %s\n",
                 what, name.c_str(), lua::kSavedParticleFunctionsTable);
    // The flush puts the report out at once, in order with other output.
    std::fflush(stderr);
    return false;
}

}  // namespace graphics
}  // namespace wv

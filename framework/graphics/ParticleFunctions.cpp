#include "framework/graphics/ParticleFunctions.h"

#include <cstdio>

#include "framework/lua/SavedGameFunctions.h"
#include "platform/TerminalText.h"

namespace wv {
namespace graphics {

bool IsParticleFunction(lua::CLua* machine, const std::string& function) {
    return lua::IsSavedGameFunction(machine, function);
}

bool MayCallFromArchive(lua::CLua* machine, const std::string& function, const char* what) {
    if (IsParticleFunction(machine, function)) return true;
    const std::string name = platform::SafeTextForTerminal(function);
    std::fprintf(stderr,
                 "%s from a saved game not run: \"%s\" is not one of the functions the scripts list in %s\n", what,
                 name.c_str(), lua::kSavedGameFunctionsTable);
    std::fflush(stderr);
    return false;
}

}  // namespace graphics
}  // namespace wv

#pragma once
// Actions that run Lua: a global function called with the node and the elapsed
// time on every update (its window settings and clock do not apply), or a
// chunk of Lua text run on every active update. A call or a chunk that fails
// is reported by the machine and the next update runs it again; a function
// the scripts have not defined is reported once and looked for at each update
// until they define it (LuaNodeCall.h). Read from a saved game, the function
// action calls only a function the scripts list for particles
// (ParticleFunctions.h) and the text action runs nothing.
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/graphics/CLuaMachineRef.h"
#include "framework/graphics/CParticleAction.h"

namespace wv {
namespace graphics {

class CLuaAction : public CParticleAction {
public:
    CLuaAction() = default;
    CLuaAction(lua::CLua* machine, const std::string& function) : machine(machine), function(function) {}
    void Do(CParticleNode& node, float elapsed) override;

    // The function was not defined at the last call; it is looked for at
    // each update until it is.
    bool IsFunctionMissing() const { return missing; }
    // Read from an archive that was not trusted with code: the function must
    // be one the scripts list for particles.
    bool CallsListedOnly() const { return listedOnly; }
    // Its function is not listed for particles: it is never called.
    bool IsRefused() const { return refused; }

    CLuaMachineRef machine;
    std::string function;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    bool missing = false;
    bool refused = false;
    bool listedOnly = false;
};

class CLuaStringAction : public CParticleAction {
public:
    CLuaStringAction() = default;
    CLuaStringAction(lua::CLua* machine, const std::string& code) : machine(machine), code(code) {}
    void Do(CParticleNode& node, float elapsed) override;

    // Read from an archive that was not trusted with code: the text is kept
    // (and written again) but never run.
    bool IsInert() const { return inert; }

    CLuaMachineRef machine;
    std::string code;

private:
    bool inert = false;
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

}  // namespace graphics
}  // namespace wv

#pragma once
// Actions that run Lua: a global function called with the node and the elapsed
// time on every update (its window settings and clock do not apply), or a
// chunk of Lua text run on every active update. A call that fails is reported
// by the machine once; the action then stays silent, so that a broken script
// does not put up its report on every update. Read from a saved game, the
// function action calls only a function the scripts list for particles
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

    bool HasFailed() const { return failed; }
    // Read from an archive that was not trusted with code: the function must
    // be one the scripts list for particles.
    bool CallsListedOnly() const { return listedOnly; }

    CLuaMachineRef machine;
    std::string function;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    bool failed = false;
    bool listedOnly = false;
};

class CLuaStringAction : public CParticleAction {
public:
    CLuaStringAction() = default;
    CLuaStringAction(lua::CLua* machine, const std::string& code) : machine(machine), code(code) {}
    void Do(CParticleNode& node, float elapsed) override;

    bool HasFailed() const { return failed; }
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
    bool failed = false;
};

}  // namespace graphics
}  // namespace wv

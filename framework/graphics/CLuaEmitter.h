#pragma once
// Emitters that let a script make the new particles: at most once per update
// of the node, once the time since the last emission has reached the
// interval, a global Lua function is called with the node (the parameter
// emitter adds its text parameter). The time then starts again at 0: what
// lies beyond the interval is dropped. An interval of 0 or less emits on every
// update. A call that fails is reported by the machine and the next emission
// calls again; a function the scripts have not defined is reported once and
// looked for at each emission until they define it (LuaNodeCall.h). Read from
// a saved game, an emitter calls only a function the scripts list for
// particles (ParticleFunctions.h).
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/graphics/CLuaMachineRef.h"
#include "framework/graphics/CParticleEmitter.h"

namespace wv {
namespace graphics {

class CLuaEmitter : public CParticleEmitter {
public:
    CLuaEmitter() = default;
    CLuaEmitter(lua::CLua* machine, const std::string& function, float interval)
        : machine(machine), function(function), interval(interval) {}
    void Emit(CParticleNode& node) override;
    void Update(float elapsed) override { time += elapsed; }

    // The function was not defined at the last call; it is looked for at
    // each emission until it is.
    bool IsFunctionMissing() const { return missing; }
    // Read from an archive that was not trusted with code: the function must
    // be one the scripts list for particles.
    bool CallsListedOnly() const { return listedOnly; }
    // Its function is not listed for particles: it is never called.
    bool IsRefused() const { return refused; }

    CLuaMachineRef machine;
    std::string function;
    float interval = 0.0f;
    float time = 0.0f;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    bool missing = false;
    bool refused = false;
    bool listedOnly = false;
};

// Calls only while its machine is the one registered as "general lua
// machine", and only with a function name and a parameter.
class CLuaParamStringEmitter : public CParticleEmitter {
public:
    static const char* const kGeneralMachineId;  // "general lua machine"

    CLuaParamStringEmitter() = default;
    CLuaParamStringEmitter(lua::CLua* machine, const std::string& function, const std::string& parameter,
                           float interval)
        : machine(machine), function(function), parameter(parameter), interval(interval) {}
    void Emit(CParticleNode& node) override;
    void Update(float elapsed) override { time += elapsed; }

    bool IsFunctionMissing() const { return missing; }
    bool CallsListedOnly() const { return listedOnly; }
    bool IsRefused() const { return refused; }

    CLuaMachineRef machine;
    std::string function;
    std::string parameter;
    float interval = 0.0f;
    float time = 0.0f;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    bool missing = false;
    bool refused = false;
    bool listedOnly = false;
};

}  // namespace graphics
}  // namespace wv

#pragma once
// A source of new particles for a node: a running node tells its emitter the
// elapsed time and then asks it to emit on every update. The base emits nothing.
// Emitters are held by shared pointers; one that comes back from a script as an
// address is taken under the owner it already has (weak_from_this).
#include <memory>

#include "engine/base/ArchiveAccess.h"

namespace wv {
namespace graphics {

class CParticleNode;

class CParticleEmitter : public std::enable_shared_from_this<CParticleEmitter> {
public:
    CParticleEmitter() = default;
    virtual ~CParticleEmitter();

    virtual void Start() { active = true; }
    virtual void Stop() { active = false; }
    virtual void Emit(CParticleNode& node);
    virtual void Update(float elapsed);

    bool IsActive() const { return active; }

protected:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    bool active = true;
};

}  // namespace graphics
}  // namespace wv

#pragma once
// Destroys its node once the node has no children left (at once when it never
// had any). Actions run before the children are updated, so a node whose last
// child dies in one update is destroyed in the next.
#include "engine/base/ArchiveAccess.h"
#include "framework/graphics/CParticleAction.h"

namespace wv {
namespace graphics {

class CDieOnChildDiesAction : public CParticleAction {
public:
    void Do(CParticleNode& node, float elapsed) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

}  // namespace graphics
}  // namespace wv

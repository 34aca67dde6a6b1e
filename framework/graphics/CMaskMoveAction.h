#pragma once
// Puts its node, on every active update, on a random opaque pixel of a
// shape's mask-move picture (the shape's hole picture, named by the game's
// services), in the picture's own pixel coordinates. Without such a picture,
// or when no pixel of it is opaque, the node stays where it is.
#include "engine/base/ArchiveAccess.h"
#include "framework/graphics/CParticleAction.h"

namespace wv {
namespace graphics {

class CMaskMoveAction : public CParticleAction {
public:
    CMaskMoveAction() = default;
    explicit CMaskMoveAction(int shapeId) : shapeId(shapeId) {}
    void Do(CParticleNode& node, float elapsed) override;

    int shapeId = -1;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

}  // namespace graphics
}  // namespace wv

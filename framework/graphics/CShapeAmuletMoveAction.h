#pragma once
// Flies a node along a cubic curve into the current amulet place's bar: like
// the curve move, with the last point's y replaced by the top of the bar's
// filled part, read on every update. Without an amulet place it does nothing.
#include "engine/base/ArchiveAccess.h"
#include "engine/base/BriskVector2.h"
#include "framework/graphics/CParticleAction.h"

namespace wv {
namespace graphics {

class CShapeAmuletMoveAction : public CParticleAction {
public:
    CShapeAmuletMoveAction() = default;
    CShapeAmuletMoveAction(const Brisk::BriskVector2& p0, const Brisk::BriskVector2& p1,
                           const Brisk::BriskVector2& p2, const Brisk::BriskVector2& p3)
        : p0(p0), p1(p1), p2(p2), p3(p3) {}
    void Do(CParticleNode& node, float elapsed) override;

    Brisk::BriskVector2 p0, p1, p2, p3;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

}  // namespace graphics
}  // namespace wv

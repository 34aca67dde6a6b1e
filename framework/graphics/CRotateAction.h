#pragma once
// Actions that turn, scale and resize a node.
#include "engine/base/ArchiveAccess.h"
#include "engine/base/BriskVector2.h"
#include "framework/graphics/CParticleAction.h"

namespace wv {
namespace graphics {

// Turns the node at `speed` radians per second, keeping the angle within one
// turn (6.283) of 0.
class CRotateAction : public CParticleAction {
public:
    CRotateAction() = default;
    explicit CRotateAction(float speed) : speed(speed) {}
    void Do(CParticleNode& node, float elapsed) override;

    float speed = 0.0f;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

// Scales from `from` to `to` across the window; in period mode up to `to` at
// the middle of each window and back down. Scales of 0 or less are skipped.
class CScaleAction : public CParticleAction {
public:
    CScaleAction() = default;
    CScaleAction(float from, float to) : from(from), to(to) {}
    void Do(CParticleNode& node, float elapsed) override;

    float from = 1.0f;
    float to = 1.0f;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

// Resizes from `from` to `to` across the window (the node ignores sizes
// that are not positive).
class CChangeSizeAction : public CParticleAction {
public:
    CChangeSizeAction() = default;
    CChangeSizeAction(const Brisk::BriskVector2& from, const Brisk::BriskVector2& to) : from(from), to(to) {}
    void Do(CParticleNode& node, float elapsed) override;

    Brisk::BriskVector2 from, to;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

}  // namespace graphics
}  // namespace wv

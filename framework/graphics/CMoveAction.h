#pragma once
// Actions that move a node: by its speed and acceleration, along a line,
// along a cubic curve, or in a spiral about a point. Positions go through the
// node's SetPosition, so its previous and start positions follow.
#include "engine/base/ArchiveAccess.h"
#include "engine/base/BriskVector2.h"
#include "framework/graphics/CParticleAction.h"

namespace wv {
namespace graphics {

// The point at t (0..1) of the cubic curve with control values a, b, c, d.
inline float CubicPoint(float t, float a, float b, float c, float d) {
    const float u = 1.0f - t;
    return u * u * u * a + 3.0f * u * u * t * b + 3.0f * u * t * t * c + t * t * t * d;
}

// Speed += acceleration x seconds, then position += speed x seconds.
class CMoveAction : public CParticleAction {
public:
    void Do(CParticleNode& node, float elapsed) override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

// From `from` to `to` across the window.
class CLineMoveAction : public CParticleAction {
public:
    CLineMoveAction() = default;
    CLineMoveAction(const Brisk::BriskVector2& from, const Brisk::BriskVector2& to) : from(from), to(to) {}
    void Do(CParticleNode& node, float elapsed) override;

    Brisk::BriskVector2 from, to;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

// Along the cubic curve with control points P0 to P3 across the window.
class CBezierMoveAction : public CParticleAction {
public:
    CBezierMoveAction() = default;
    CBezierMoveAction(const Brisk::BriskVector2& p0, const Brisk::BriskVector2& p1, const Brisk::BriskVector2& p2,
                      const Brisk::BriskVector2& p3)
        : p0(p0), p1(p1), p2(p2), p3(p3) {}
    void Do(CParticleNode& node, float elapsed) override;

    Brisk::BriskVector2 p0, p1, p2, p3;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

// Turns about P0 at `speed` radians per second while the distance to P0
// shrinks to 0 across the window (inward, starting from P1) or grows from 0
// (outward, ending at P1's distance).
class CSpiralMoveAction : public CParticleAction {
public:
    CSpiralMoveAction() = default;
    CSpiralMoveAction(const Brisk::BriskVector2& p0, const Brisk::BriskVector2& p1, float speed, bool inward);
    void Do(CParticleNode& node, float elapsed) override;

    Brisk::BriskVector2 p0, p1;
    float angle = 0.0f;
    bool inward = true;
    float speed = 0.0f;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

}  // namespace graphics
}  // namespace wv

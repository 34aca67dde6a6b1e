#pragma once
// Actions that change a node's colour: a fade of its alpha, a fade in and
// out within the window, and a swing of its red, green and blue between two
// colours. Alphas handed to the node are kept to 0..255.
#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/graphics/CParticleAction.h"

namespace wv {
namespace graphics {

// Alpha from `from` to `to` across the window; once the clock has passed the
// end, the alpha is set to `to` one more time.
class CFadeAction : public CParticleAction {
public:
    CFadeAction() = default;
    CFadeAction(int from, int to) : from(from), to(to) {}
    void Do(CParticleNode& node, float elapsed) override;

    int from = 0;
    int to = 0;
    bool finished = false;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

// Alpha from `edge` at the window's start to `middle` at its middle and back
// to `edge` at its end; fully opaque before the window, invisible after it.
class CCycleFadeAction : public CParticleAction {
public:
    CCycleFadeAction() = default;
    CCycleFadeAction(float edge, float middle) : edge(edge), middle(middle) {}
    void Do(CParticleNode& node, float elapsed) override;

    float edge = 0.0f;
    float middle = 0.0f;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

// Red, green and blue from `from` to `to`: across the window when `cycle` is
// 0, else in a smooth swing that reaches `to` at half the cycle (ms) and is
// back at `from` after a whole one. The node's alpha stays.
class CColorAction : public CParticleAction {
public:
    CColorAction() = default;
    CColorAction(const Brisk::Color& from, const Brisk::Color& to, float cycle) : cycle(cycle), from(from), to(to) {}
    void Do(CParticleNode& node, float elapsed) override;

    float cycle = 0.0f;
    Brisk::Color from, to;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

}  // namespace graphics
}  // namespace wv

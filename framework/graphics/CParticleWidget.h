#pragma once
// The widget that shows particle trees: it holds root nodes, passes the update
// tick on to them, draws them with its own top-left corner as their origin,
// and removes itself from its composition on the first update in which it has
// no nodes or only dead ones. It never drops dead root nodes itself and never
// starts the nodes it is given. Particles move only on the fixed update ticks.
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/gui/CBaseWidget.h"

namespace wv {
namespace gui {

class CParticleWidget : public CBaseWidget {
public:
    // Empty id, layer 0.
    CParticleWidget();
    CParticleWidget(const std::string& id, unsigned int layer);
    ~CParticleWidget() override;

    void Draw(Brisk::Graphics* g) override;
    void Update(float elapsed) override;

    // The same operation on every node, in order.
    virtual void Start();
    virtual void Stop();
    virtual void Destroy();

    // Appends the node (null is ignored); it is not started.
    void AddParticleNode(const graphics::ParticleNodePtr& node);
    // The node at the 0-based index; null when the index is out of range.
    graphics::ParticleNodePtr GetParticleNode(int index) const;
    const std::vector<graphics::ParticleNodePtr>& GetParticleNodes() const { return nodes; }
    // Whether every root node dies within a few seconds of play, so that the
    // widget goes away by itself (as every effect of the game does): none is
    // eternal, and each is destroyed, or runs with little of its lifetime left.
    bool DiesSoon() const;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::vector<graphics::ParticleNodePtr> nodes;
    // The room of the update's copy of the nodes, kept from one update to
    // the next so that a steady scene allocates nothing per tick.
    std::vector<graphics::ParticleNodePtr> walkRoom;
};

}  // namespace gui
}  // namespace wv

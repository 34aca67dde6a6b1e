/*
 * Holds root particle nodes and passes the widget's update and draw on to them. Update walks a
 * copy of the root list, then removes the widget from its parent once no living root remains.
 * Start, Stop and Destroy also walk copies. DiesSoon checks in advance whether the widget will go
 * away by itself.
 */
#include "framework/graphics/CParticleWidget.h"

#include "engine/graphics/Graphics.h"
#include "framework/gui/CWidgetComposition.h"

namespace wv {
namespace gui {

CParticleWidget::CParticleWidget() = default;

CParticleWidget::CParticleWidget(const std::string& id_, unsigned int layer_) : CBaseWidget(id_, layer_) {}

CParticleWidget::~CParticleWidget() = default;

void CParticleWidget::Draw(Brisk::Graphics* g) {
    CBaseWidget::Draw(g);
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    // Nodes use widget coordinates, so moving the origin to the widget's corner moves every tree
    // with it. The guard restores the state afterwards.
    g->TranslateF(x, y);
    for (const graphics::ParticleNodePtr& node : nodes) node->Draw(g);
}

void CParticleWidget::Update(float elapsed) {
    CBaseWidget::Update(elapsed);
    // Scripts run by the nodes may add nodes: those wait for the next update.
    // The copy reuses the room of the last one (an update within this one
    // finds none and makes its own).
    std::vector<graphics::ParticleNodePtr> walk;
    walk.swap(walkRoom);
    walk.assign(nodes.begin(), nodes.end());
    for (const graphics::ParticleNodePtr& node : walk) node->Update(elapsed);
    walk.clear();
    walkRoom.swap(walk);
    // The first living root keeps the widget. With no roots at all the loop ends at once and the
    // widget is removed.
    for (const graphics::ParticleNodePtr& node : nodes)
        if (!node->IsDead()) return;
    if (parent) parent->RemoveWidget(this);
}

bool CParticleWidget::DiesSoon() const {
    constexpr float kSoonMs = 10000.0f;
    for (const graphics::ParticleNodePtr& node : nodes) {
        if (node->IsEternal()) return false;
        if (node->GetState() == graphics::CParticleNode::destroyed) continue;
        // A running root with lifetime 15000 and counter 6000 has 9000 ms left, within kSoonMs. A
        // stopped root never ages, so it counts as lasting.
        if (node->GetState() != graphics::CParticleNode::running ||
            !(node->GetLifetime() - node->GetLifeCounter() <= kSoonMs))
            return false;
    }
    return true;
}

void CParticleWidget::Start() {
    const std::vector<graphics::ParticleNodePtr> walk = nodes;
    for (const graphics::ParticleNodePtr& node : walk) node->Start();
}

void CParticleWidget::Stop() {
    const std::vector<graphics::ParticleNodePtr> walk = nodes;
    for (const graphics::ParticleNodePtr& node : walk) node->Stop();
}

void CParticleWidget::Destroy() {
    const std::vector<graphics::ParticleNodePtr> walk = nodes;
    for (const graphics::ParticleNodePtr& node : walk) node->Destroy();
}

void CParticleWidget::AddParticleNode(const graphics::ParticleNodePtr& node) {
    if (node) nodes.push_back(node);
}

graphics::ParticleNodePtr CParticleWidget::GetParticleNode(int index) const {
    if (index < 0 || size_t(index) >= nodes.size()) return nullptr;
    return nodes[size_t(index)];
}

}  // namespace gui
}  // namespace wv

/*
 * Tests the particle widget that hosts root nodes inside a widget composition. The widget removes
 * itself from its parent once every node is dead, lets never-started nodes keep it alive, defers
 * nodes added during its own update, and draws its trees offset by its own position. Scene builds
 * a parent composition holding one widget, so Attached can tell whether the widget has detached.
 * The drawing tests render into a zeroed Canvas and compare pixels.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/tests/ParticleTestSupport.h"
#include "framework/gui/CWidgetComposition.h"

using wv::graphics::CParticleNode;
using wv::graphics::ParticleNodePtr;
using wv::gui::CParticleWidget;
using Brisk::BriskVector2;

namespace {

struct Scene {
    std::shared_ptr<wv::gui::CWidgetComposition> parent =
        std::make_shared<wv::gui::CWidgetComposition>("scene", 1);
    std::shared_ptr<CParticleWidget> widget = std::make_shared<CParticleWidget>("sparks", 2);
    Scene() { parent->AddWidget(widget); }
    bool Attached() const { return widget->GetParent() == parent.get(); }
};

}  // namespace

TEST(ParticleWidget, RemovesItselfOnceEveryNodeIsDead) {
    Scene empty;
    empty.widget->Update(10);
    EXPECT_FALSE(empty.Attached());  // added without nodes: gone at its first update

    Scene s;
    // Lifetime 0 with eternal set never dies, while mortal dies after 50.
    auto eternal = ptest::MakeNode(0), mortal = ptest::MakeNode(50);
    eternal->SetEternal(true);
    s.widget->AddParticleNode(eternal);
    s.widget->AddParticleNode(mortal);
    s.widget->AddParticleNode(nullptr);
    EXPECT_EQ(s.widget->GetParticleNodes().size(), 2u);
    EXPECT_EQ(mortal->GetState(), CParticleNode::stopped);  // not started by the widget
    s.widget->Start();
    // 200 units kill mortal, but the eternal node keeps the widget attached.
    for (int i = 0; i < 20; ++i) s.widget->Update(10);
    EXPECT_TRUE(mortal->IsDead());
    EXPECT_TRUE(s.Attached());
    // Destroying the last live root does not detach at once; the check runs at the next update.
    s.widget->GetParticleNode(0)->Destroy();
    EXPECT_TRUE(s.Attached());
    s.widget->Update(10);
    EXPECT_FALSE(s.Attached());
    EXPECT_EQ(s.widget->GetParticleNodes().size(), 2u);  // dead roots are kept

    CParticleWidget none;
    EXPECT_EQ(none.GetParticleNode(0), nullptr);
    EXPECT_EQ(s.widget->GetParticleNode(-1), nullptr);
    EXPECT_EQ(s.widget->GetParticleNode(2), nullptr);
    // This widget reports the base widget's type id.
    EXPECT_EQ(s.widget->GetTypeId(), "CBaseWidget");
}

TEST(ParticleWidget, NodesNeverStartedKeepItAndNodesAddedDuringTheUpdateWait) {
    Scene s;
    auto idle = ptest::MakeNode(0);
    s.widget->AddParticleNode(idle);
    // idle was never started and so is not dead, which keeps the widget attached through five
    // updates.
    for (int i = 0; i < 5; ++i) s.widget->Update(10);
    EXPECT_TRUE(s.Attached());

    // A script run by a node adds a node to the widget: it joins the next update.
    auto adder = ptest::MakeNode();
    auto late = ptest::MakeNode();
    std::weak_ptr<CParticleWidget> weak = s.widget;
    adder->AddAction(std::make_shared<ptest::FnAction>([&](CParticleNode&) {
        // The size check adds late only once, however often the action runs.
        if (weak.lock()->GetParticleNodes().size() < 3) weak.lock()->AddParticleNode(late);
    }));
    s.widget->AddParticleNode(adder);
    s.widget->Start();
    late->Stop();
    s.widget->Update(10);
    ASSERT_EQ(s.widget->GetParticleNodes().size(), 3u);
    // late joined the list mid-update but was not started by the widget.
    EXPECT_EQ(late->GetState(), CParticleNode::stopped);
    s.widget->Stop();
    // Stop reaches every root, including late.
    for (const ParticleNodePtr& n : s.widget->GetParticleNodes()) EXPECT_EQ(n->GetState(), CParticleNode::stopped);
}

// A small tree drawn through the widget, compared pixel by pixel.
TEST(ParticleWidget, DrawsItsTreeInItsOwnCoordinates) {
    ptest::TestResources resources;
    CParticleWidget widget("w", 0);
    // The widget's position (4, 2) offsets every node drawn through it.
    widget.MoveTo(4, 2);
    auto root = std::make_shared<CParticleNode>();
    root->SetImage("red");  // 4 x 4, centred on the position
    root->SetPosition(BriskVector2(5, 5));
    root->SetDrawMode(false);
    auto glow = std::make_shared<CParticleNode>();
    glow->SetImage("blue");  // 2 x 2, added over the red
    glow->SetPosition(BriskVector2(6, 6));
    auto big = std::make_shared<CParticleNode>();
    big->SetImage("blue");
    big->SetScale(2);
    big->SetDrawMode(false);
    big->SetPosition(BriskVector2(14, 14));
    root->InsertParticle(glow);
    root->InsertParticle(big);
    widget.AddParticleNode(root);

    ptest::Canvas canvas(24, 20);
    widget.Draw(canvas.g.get());
    // Draw leaves no graphics state pushed.
    EXPECT_EQ(canvas.g->GetStateDepth(), 0u);

    std::vector<uint32_t> expected(24 * 20, 0u);
    auto fill = [&](int x0, int y0, int w, int h, uint32_t v) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) expected[y * 24 + x] = v;
    };
    // Red at (5, 5) is shifted by the widget's (4, 2) and by minus half its size of 2, filling 4 x
    // 4 from (7, 5).
    fill(4 + 5 - 2, 2 + 5 - 2, 4, 4, 0xFFFF0000u);
    // glow keeps the default draw mode, so its blue adds onto the red beneath, giving 0xFFFF00FF.
    fill(4 + 6 - 1, 2 + 6 - 1, 2, 2, 0xFFFF00FFu);
    // The 2 x 2 blue at scale 2 covers 4 x 4 centred on (14, 14).
    fill(4 + 14 - 2, 2 + 14 - 2, 4, 4, 0xFF0000FFu);
    // Exact coverage; colours within the blenders' rounding.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_TRUE(ptest::Near(canvas.At(x, y), expected[y * 24 + x]))
                << x << "," << y << ": " << std::hex << canvas.At(x, y);
}

// A node kind of its own draws its own way wherever the tree draws it: as a
// root of the widget and as the child of another node.
TEST(ParticleWidget, NodeKindsDrawTheirOwnWay) {
    // Square paints a 2 x 2 green block at its position, then does the base drawing.
    struct Square : CParticleNode {
        void Draw(Brisk::Graphics* g) override {
            g->SetColor(Brisk::Color(0, 255, 0, 255));
            g->FillRect(int(GetPosition().x), int(GetPosition().y), 2, 2);
            CParticleNode::Draw(g);
        }
    };
    CParticleWidget widget("w", 0);
    auto root = std::make_shared<Square>();
    root->SetPosition(BriskVector2(1, 1));
    auto child = std::make_shared<Square>();
    child->SetPosition(BriskVector2(6, 3));
    root->InsertParticle(child);
    widget.AddParticleNode(root);
    ptest::Canvas canvas(10, 6);
    widget.Draw(canvas.g.get());
    // The widget sits at the origin, so the root's block lands at its own position.
    EXPECT_EQ(canvas.At(1, 1), 0xFF00FF00u);
    EXPECT_EQ(canvas.At(7, 4), 0xFF00FF00u);
    // (4, 1) lies outside both blocks and stays 0.
    EXPECT_EQ(canvas.At(4, 1), 0u);
}

/*
 * Tests the particle node's life cycle and tree handling: aging against a lifetime, start and stop
 * across a subtree, death states and the pruning of dead children, setter guards, refusal of
 * insertion loops, updates that survive scripts changing the lists being walked, shared actions,
 * and the pictures rendered by text and shape nodes. Most cases build nodes with MakeNode, which
 * sets a lifetime of 1000 unless given one, and attach FnAction scripts that run test code inside
 * a node's update. Tests that need pictures or fonts first create a TestResources, which installs
 * the fake resource manager for that test's scope. Shape nodes also need a FakeGameServices alive.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CShapeParticleNode.h"
#include "framework/graphics/CTextParticleNode.h"
#include "framework/graphics/tests/ParticleTestSupport.h"

using wv::graphics::CParticleNode;
using wv::graphics::ParticleNodePtr;
using Brisk::BriskVector2;
using ptest::FnAction;
using ptest::MakeNode;

TEST(ParticleNode, LifeEndsWhenTheCounterPassesTheLifetime) {
    auto node = MakeNode(100.0f);
    node->Start();
    node->Update(60.0f);
    // 60 + 40 brings the counter to exactly 100, the lifetime, and death needs the counter to pass
    // it.
    node->Update(40.0f);
    EXPECT_FALSE(node->IsDead());  // equal is still alive
    node->Update(0.5f);
    EXPECT_TRUE(node->IsDead());
    // A dead node goes on updating until its owner drops it.
    node->Update(10.0f);
    // The counter keeps adding after death: 100.5 + 10 gives 110.5.
    EXPECT_FLOAT_EQ(node->GetLifeCounter(), 110.5f);

    // No lifetime given: dead after the first positive update.
    auto plain = std::make_shared<CParticleNode>();
    plain->Start();
    EXPECT_FALSE(plain->IsDead());
    plain->Update(0.1f);
    EXPECT_TRUE(plain->IsDead());
}

// Before Start, Update changes nothing. The counter stays 0, actions are not called and the image
// clock stays 0, even though 1000 is far past the lifetime of 10.
TEST(ParticleNode, ANodeNeverStartedDoesNotAgeMoveOrAnimate) {
    ptest::TestResources resources;
    auto node = MakeNode(10.0f);
    node->SetImage("red");
    node->SetSpeed(BriskVector2(100, 0));
    auto action = std::make_shared<FnAction>([](CParticleNode&) {});
    node->AddAction(action);
    node->Update(1000.0f);
    EXPECT_EQ(node->GetLifeCounter(), 0.0f);
    EXPECT_EQ(action->calls, 0);
    EXPECT_EQ(node->GetImage().GetTime(), 0.0f);
    EXPECT_FALSE(node->IsDead());
    node->Start();
    // 20 exceeds the lifetime of 10, yet in this update the action still runs once and the image
    // clock advances by the full elapsed time.
    node->Update(20.0f);
    EXPECT_EQ(action->calls, 1);
    EXPECT_EQ(node->GetImage().GetTime(), 20.0f);
}

// Start on the root reaches every descendant, and a second Start resets all counters to 0 and
// leaves them running. Stop drops the children entirely, so a later Start brings none back.
TEST(ParticleNode, StartRestartsTheSubtreeAndStopReleasesTheChildren) {
    auto root = MakeNode(), child = MakeNode(), grandchild = MakeNode();
    child->InsertParticle(grandchild);
    root->InsertParticle(child);
    EXPECT_EQ(child->GetState(), CParticleNode::stopped);  // waits for its parent
    root->Start();
    root->Update(300.0f);
    // One Update on the root aged the grandchild too.
    EXPECT_EQ(grandchild->GetLifeCounter(), 300.0f);
    root->Start();
    for (const ParticleNodePtr& n : {root, child, grandchild}) {
        EXPECT_EQ(n->GetState(), CParticleNode::running);
        EXPECT_EQ(n->GetLifeCounter(), 0.0f);
    }

    // A child inserted into a running node runs before the call returns.
    auto late = MakeNode();
    root->InsertParticle(late);
    EXPECT_EQ(late->GetState(), CParticleNode::running);

    root->Stop();
    EXPECT_EQ(root->GetParticleNumber(), 0);
    root->Start();
    EXPECT_EQ(root->GetParticleNumber(), 0);
    // An index past the end gives null rather than throwing.
    EXPECT_EQ(root->GetParticle(0), nullptr);
}

TEST(ParticleNode, DeathStatesAndTheDroppingOfDeadChildren) {
    // Destroy wins over a later lifetime and start.
    auto destroyed = MakeNode();
    destroyed->Destroy();
    destroyed->SetLifetime(1000.0f);
    destroyed->Start();
    // Destroy fixes the lifetime at -1, and neither a later SetLifetime nor Start changes it.
    EXPECT_EQ(destroyed->GetLifetime(), -1.0f);
    EXPECT_TRUE(destroyed->IsDead());
    destroyed->SetEternal(true);  // counts before everything else
    EXPECT_FALSE(destroyed->IsDead());

    // Children that die, also during their own update, go in the same pass;
    // an eternal one with lifetime 0 stays for ever.
    auto root = MakeNode(1e9f);
    auto shortLived = MakeNode(15.0f), eternal = MakeNode(0.0f), suicidal = MakeNode();
    eternal->SetEternal(true);
    suicidal->AddAction(std::make_shared<FnAction>([](CParticleNode& n) { n.Destroy(); }));
    for (const ParticleNodePtr& n : {shortLived, eternal, suicidal}) root->InsertParticle(n);
    root->Start();
    // After 10, shortLived (lifetime 15) lives, eternal stays, and suicidal destroyed itself from
    // its own action in this update and is removed in this same pass. The survivors keep their
    // insertion order.
    root->Update(10.0f);
    ASSERT_EQ(root->GetParticleNumber(), 2);
    EXPECT_EQ(root->GetParticle(0), shortLived);
    EXPECT_EQ(root->GetParticle(1), eternal);
    // The counter reaches 20 and passes 15, so only the eternal child remains.
    root->Update(10.0f);
    ASSERT_EQ(root->GetParticleNumber(), 1);
    // A total of 100000 units never ends the eternal child, despite its lifetime of 0.
    for (int i = 0; i < 100; ++i) root->Update(1000.0f);
    EXPECT_EQ(root->GetParticle(0), eternal);
    // Negative and past-end indexes both give null.
    EXPECT_EQ(root->GetParticle(-1), nullptr);
    EXPECT_EQ(root->GetParticle(1), nullptr);
}

TEST(ParticleNode, SettersKeepTheirGuards) {
    ptest::TestResources resources;
    CParticleNode node;
    node.SetPosition(BriskVector2(0, 0));  // leaves the start open
    node.SetPosition(BriskVector2(10, 20));
    node.SetPosition(BriskVector2(30, 40));
    // The zero position left the start open, so the first nonzero one became the start. Each later
    // call moves the current position into the previous one.
    EXPECT_EQ(node.GetStartPosition(), BriskVector2(10, 20));
    EXPECT_EQ(node.GetPrevPosition(), BriskVector2(10, 20));
    EXPECT_EQ(node.GetPosition(), BriskVector2(30, 40));

    node.SetSize(BriskVector2(0, 5));
    // A zero width resets the whole size to (0, 0).
    EXPECT_EQ(node.GetSize(), BriskVector2(0, 0));
    node.SetSize(BriskVector2(12.7f, 5.2f));
    EXPECT_EQ(node.GetSize(), BriskVector2(12.7f, 5.2f));
    // The image gets the truncated integers, so 12.7 x 5.2 becomes 12 x 5.
    EXPECT_EQ(node.GetImage().GetSize(), wv::gui::CIntVector(12, 5));

    node.SetScale(0.0f);
    node.SetScale(-2.0f);
    // Zero and negative scales are ignored, leaving the default of 1.
    EXPECT_EQ(node.GetScale(), 1.0f);
    node.SetScale(2.5f);
    EXPECT_EQ(node.GetImage().GetScale(), 2.5f);

    node.SetAngle(0.5f);
    node.SetColor(Brisk::Color(1, 2, 3, 4));
    EXPECT_EQ(node.GetImage().GetAngle(), 0.5f);
    EXPECT_EQ(node.GetImage().GetColor(), Brisk::Color(1, 2, 3, 4));

    CParticleNode pictured;
    pictured.SetImage("red");
    EXPECT_TRUE(pictured.GetImage().GetFlags() & wv::gui::CImage::center_pos);
    // Setting a picture centres it. The 4 x 4 "red" image gets centre (2, 2), half its size.
    EXPECT_EQ(pictured.GetImage().GetCenterPos(), BriskVector2(2, 2));
}

// Inserting a node into itself or into one of its descendants throws std::invalid_argument. Null
// children and null actions are ignored without error.
TEST(ParticleNode, InsertionRefusesLoopsAndIgnoresNull) {
    auto a = MakeNode(), b = MakeNode(), c = MakeNode();
    a->InsertParticle(b);
    b->InsertParticle(c);
    EXPECT_THROW(a->InsertParticle(a), std::invalid_argument);
    // c is a's grandchild, so making a a child of c would close a loop.
    EXPECT_THROW(c->InsertParticle(a), std::invalid_argument);
    EXPECT_THROW(c->InsertParticle(b), std::invalid_argument);
    c->InsertParticle(nullptr);
    a->AddAction(nullptr);
    EXPECT_EQ(c->GetParticleNumber(), 0);
    EXPECT_TRUE(a->GetActions().empty());
    // The same node under two parents is allowed.
    a->InsertParticle(c);
    // c still sits under b, and a second parent is no loop, so a now holds b and c.
    EXPECT_EQ(a->GetParticleNumber(), 2);
}

// Scripts run inside the update may change any list being walked.
TEST(ParticleNode, UpdatesSurviveChangesMadeDuringTheWalk) {
    // Each case changes the tree from inside the first child's action during the parent's update.
    // childrenAfter is the parent's child count right after that update.
    struct Case {
        const char* name;
        std::function<void(CParticleNode& parent, CParticleNode& self)> change;
        int childrenAfter;
    };
    const std::vector<Case> cases = {
        {"parent stops", [](CParticleNode& p, CParticleNode&) { p.Stop(); }, 0},
        {"parent destroyed", [](CParticleNode& p, CParticleNode&) { p.Destroy(); }, 0},
        {"self stops", [](CParticleNode&, CParticleNode& s) { s.Stop(); }, 2},
        {"parent gains a child", [](CParticleNode& p, CParticleNode&) { p.InsertParticle(MakeNode()); }, 3},
        {"parent updated again", [](CParticleNode& p, CParticleNode&) { p.Update(1.0f); }, 2},
        {"action added", [](CParticleNode& p, CParticleNode& s) {
             p.AddAction(std::make_shared<FnAction>([](CParticleNode&) {}));
             s.AddAction(std::make_shared<FnAction>([](CParticleNode&) {}));
         }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = MakeNode();
        // The action holds the parent only weakly. A shared reference would form a cycle: parent
        // to first, first to its action, and the action back to the parent.
        std::weak_ptr<CParticleNode> weakParent = parent;
        auto first = MakeNode(), second = MakeNode();
        bool once = false;
        // once applies the change only on the first call. This keeps the nested parent Update case
        // from recursing without end and stops the final Update from repeating the change.
        first->AddAction(std::make_shared<FnAction>([&](CParticleNode& self) {
            if (once) return;
            once = true;
            c.change(*weakParent.lock(), self);
        }));
        auto counter = std::make_shared<FnAction>([](CParticleNode&) {});
        second->AddAction(counter);
        parent->InsertParticle(first);
        parent->InsertParticle(second);
        // A change that empties the parent therefore frees first while its own action is still
        // running.
        first.reset();  // the parent holds the only reference
        parent->Start();
        parent->Update(10.0f);
        EXPECT_EQ(parent->GetParticleNumber(), c.childrenAfter);
        EXPECT_GE(counter->calls, 1);  // the rest of the walk went on
        // A second update checks that the changed tree can still be walked.
        parent->Update(10.0f);
    }
}

// One action is added to a twice and to b once. Each Do advances its single clock, so three calls
// in updates of 10 give 30.
TEST(ParticleNode, OneActionOnTwoNodesAdvancesOnBoth) {
    auto action = std::make_shared<FnAction>([](CParticleNode&) {});
    {
        auto a = MakeNode(), b = MakeNode();
        a->AddAction(action);
        b->AddAction(action);
        a->AddAction(action);
        for (const ParticleNodePtr& n : {a, b}) {
            n->Start();
            n->Update(10.0f);
        }
        EXPECT_EQ(action->GetTime(), 30.0f);
    }
    // Once a and b leave scope, only the test's own reference remains.
    EXPECT_EQ(action.use_count(), 1);  // shared, never freed twice
}

TEST(ParticleNode, TextAndShapeNodesRenderTheirPictureOnce) {
    ptest::TestResources resources;
    wv::graphics::CTextParticleNode text("Hi", "test");
    const Brisk::DDImage* picture = text.GetRenderedImage();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 40);  // " Hi " at 10 pixels a character
    EXPECT_EQ(picture->GetHeight(), 16);
    // The rendered picture becomes the node's image, centred.
    EXPECT_EQ(text.GetImage().GetImagePointer(), picture);
    EXPECT_TRUE(text.GetImage().GetFlags() & wv::gui::CImage::center_pos);
    // Rebuilding keeps the same picture pointer.
    text.RebuildImage();
    EXPECT_EQ(text.GetRenderedImage(), picture);
    // The text starts one blank in, on the baseline at the ascent.
    Brisk::DDImage* pixels = const_cast<Brisk::DDImage*>(picture);
    // Row 12 is the font's ascent and column 10 one character width. TestFont's DrawString leaves
    // its single white pixel there, and the corner stays 0.
    EXPECT_EQ(pixels->PixelData()[12 * 40 + 10], 0xFFFFFFFFu);
    EXPECT_EQ(pixels->PixelData()[0], 0u);

    // A font id absent from the manifest, or a default-constructed node, renders nothing.
    EXPECT_EQ(wv::graphics::CTextParticleNode("Hi", "nofont").GetRenderedImage(), nullptr);
    EXPECT_EQ(wv::graphics::CTextParticleNode().GetRenderedImage(), nullptr);

    // Shapes need the game's services.
    const Brisk::Color tint(255, 0, 0, 255);
    // With no game services registered, a shape renders nothing.
    EXPECT_EQ(wv::graphics::CShapeParticleNode(3, tint).GetRenderedImage(), nullptr);
    ptest::FakeGameServices services;
    wv::graphics::CShapeParticleNode shape(3, tint);
    ASSERT_NE(shape.GetRenderedImage(), nullptr);
    // Shape 3 is the fake's 6 x 4 "piece" picture.
    EXPECT_EQ(shape.GetRenderedImage()->GetWidth(), 6);
    EXPECT_EQ(shape.GetRenderedImage()->GetHeight(), 4);
    Brisk::DDImage* shapePixels = const_cast<Brisk::DDImage*>(shape.GetRenderedImage());
    const uint32_t tinted = shapePixels->PixelData()[2 * 6 + 3];  // grey tinted red
    // The mask keeps alpha, green and blue: alpha must be 0xFF and green and blue 0. Red is near
    // 128 because grey 0x80 is tinted by full red.
    EXPECT_EQ(tinted & 0xFF00FFFFu, 0xFF000000u);
    EXPECT_NEAR(int(tinted >> 16 & 0xFF), 128, 1);
    // A black tint, a negative id and shape 4, which the fake does not know, all give no picture.
    EXPECT_EQ(wv::graphics::CShapeParticleNode(3, Brisk::Color(0, 0, 0, 255)).GetRenderedImage(), nullptr);
    EXPECT_EQ(wv::graphics::CShapeParticleNode(-1, tint).GetRenderedImage(), nullptr);
    EXPECT_EQ(wv::graphics::CShapeParticleNode(4, tint).GetRenderedImage(), nullptr);
}

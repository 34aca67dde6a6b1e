/*
 * Tests the particle action timing window and the actions built on it. The window comes from
 * StartActionTime, EndActionTime, OnceActionTime or PeriodActionTime. Each Do advances the
 * action's own clock by the elapsed time, and the window decides whether the action acts and what
 * Progress reports. The value-based actions are checked as exact readings at fixed clock times.
 * Some actions do nothing unless a FakeGameServices, and for mask moves a TestResources, is alive
 * while Do runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "framework/graphics/CDieOnChildDiesAction.h"
#include "framework/graphics/CFadeAction.h"
#include "framework/graphics/CMaskMoveAction.h"
#include "framework/graphics/CMoveAction.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CRotateAction.h"
#include "framework/graphics/CShapeAmuletMoveAction.h"
#include "framework/graphics/tests/ParticleTestSupport.h"

using namespace wv::graphics;
using Brisk::BriskVector2;
using Brisk::Color;

namespace {

// Runs the action on a fresh node through the given steps, recording
// `read(node)` after each.
template <typename Read>
std::vector<float> Series(CParticleAction& action, const std::vector<float>& steps, Read read,
                       CParticleNode* target = nullptr) {
    // Without a target, each call starts from a default-constructed node, so only the action's
    // clock carries across steps; passing a target also keeps the node's state between calls, as
    // the fade checks need.
    CParticleNode own;
    CParticleNode& node = target ? *target : own;
    std::vector<float> out;
    for (float elapsed : steps) {
        action.Do(node, elapsed);
        out.push_back(read(node));
    }
    return out;
}

float Alpha(CParticleNode& n) { return float(n.GetColor().alpha); }

// Records whether each update was active, as the actions see it.
struct Probe : CParticleAction {
    std::vector<bool> active;
    // Only Advance runs here, so the recorded flags are the window's verdict alone, untouched by
    // any value an action would set.
    void Do(CParticleNode&, float elapsed) override { active.push_back(Advance(elapsed)); }
};

}  // namespace

TEST(ParticleAction, WindowsDecideWhenAnActionActs) {
    struct Case {
        const char* name;
        void (*setup)(CParticleAction&);
        std::vector<float> steps;
        std::vector<bool> active;
    };
    // Steps add up on the clock: for 100-200, readings at 99, 100, 200 and 201 give false, true,
    // true, false, so both bounds are inclusive. Note 500-500 never acts while 0-0 always does.
    const std::vector<Case> cases = {
        {"window 100-200", [](CParticleAction& a) { a.StartActionTime(100); a.EndActionTime(200); },
         {99, 1, 100, 1}, {false, true, true, false}},
        {"start alone is open-ended", [](CParticleAction& a) { a.StartActionTime(100); },
         {99, 1, 1000, 1e6f}, {false, true, true, true}},
        {"500-500 never", [](CParticleAction& a) { a.StartActionTime(500); a.EndActionTime(500); },
         {499, 1, 1, 1000}, {false, false, false, false}},
        {"0-0 always", [](CParticleAction& a) { a.StartActionTime(0); a.EndActionTime(0); },
         {0, 10, 1e6f}, {true, true, true}},
        {"no window", [](CParticleAction&) {}, {0, 10, 1e6f}, {true, true, true}},
        {"once at 50", [](CParticleAction& a) { a.OnceActionTime(50); },
         {40, 10, 10, 100}, {false, true, false, false}},
        {"period 0-1000", [](CParticleAction& a) { a.PeriodActionTime(7, 0, 1000); },
         {990, 20, 1000, 1}, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe;
        c.setup(probe);
        CParticleNode node;
        // Each probe gets a fresh node, but the node plays no part in Advance.
        for (float step : c.steps) probe.Do(node, step);
        EXPECT_EQ(probe.active, c.active);
    }

    // Progress at the window's bounds; the period wraps to its start, not beyond.
    CParticleAction window;
    window.StartActionTime(100);
    window.EndActionTime(200);
    window.Do(*ptest::MakeNode(), 100);
    EXPECT_EQ(window.Progress(), 0.0f);
    window.Do(*ptest::MakeNode(), 100);
    EXPECT_EQ(window.Progress(), 1.0f);
    CParticleAction period;
    // Stepping 990 and then 20 reaches 1010, past the period's end of 1000; the clock goes back to
    // 0 instead of keeping the 10 left over, so both time and progress read 0.
    period.PeriodActionTime(0, 0, 1000);
    period.Do(*ptest::MakeNode(), 990);
    period.Do(*ptest::MakeNode(), 20);
    EXPECT_EQ(period.GetTime(), 0.0f);
    EXPECT_EQ(period.Progress(), 0.0f);
}

TEST(ParticleAction, EmptyAndOpenWindowsGiveBoundedProgress) {
    CParticleAction none;  // no window: start = end = 0
    none.Do(*ptest::MakeNode(), 10);
    EXPECT_EQ(none.Progress(), 1.0f);
    CParticleAction open;
    open.StartActionTime(100);
    // The clock at 5000 is far past the start, yet with no end the progress stays at 0.
    open.Do(*ptest::MakeNode(), 5000);
    EXPECT_EQ(open.Progress(), 0.0f);

    // A fade without a window jumps to its end value instead of dividing by zero.
    CFadeAction fade(255, 40);
    EXPECT_EQ(Series(fade, {10}, Alpha), std::vector<float>{40});
    // A line move in an open window stays at its start instead of running backwards.
    CLineMoveAction line(BriskVector2(0, 0), BriskVector2(100, 0));
    line.StartActionTime(100);
    EXPECT_EQ(Series(line, {100, 400, 5000}, [](CParticleNode& n) { return n.GetPosition().x; }),
              (std::vector<float>{0, 0, 0}));
    // So does one that acts once, just past its start, and a colour never
    // leaves its two values (channels beyond a byte would wrap when drawn).
    CLineMoveAction once(BriskVector2(10, 0), BriskVector2(110, 0));
    once.OnceActionTime(50);
    EXPECT_EQ(Series(once, {60}, [](CParticleNode& n) { return n.GetPosition().x; }), std::vector<float>{10});
    CColorAction colour(Color(200, 0, 0), Color(250, 0, 0), 0);
    colour.StartActionTime(100);
    // With an open window the progress stays 0, so red keeps its first value, 200, even at a clock
    // of 5100.
    EXPECT_EQ(Series(colour, {100, 5000}, [](CParticleNode& n) { return float(n.GetColor().red); }),
              (std::vector<float>{200, 200}));
    // A scale in an empty period window takes its end value.
    CScaleAction scale(1, 3);
    scale.PeriodActionTime(0, 0, 0);
    EXPECT_EQ(Series(scale, {10}, [](CParticleNode& n) { return n.GetScale(); }), std::vector<float>{3});
}

TEST(ParticleAction, ValuesAtFixedTimes) {
    CRotateAction rotate(2.0f);
    const std::vector<float> angles =
        Series(rotate, {1000, 1000, 1000, 1000}, [](CParticleNode& n) { return n.GetAngle(); });
    EXPECT_FLOAT_EQ(angles[0], 2);
    EXPECT_FLOAT_EQ(angles[1], 4);
    EXPECT_FLOAT_EQ(angles[2], 6);
    EXPECT_NEAR(angles[3], 1.717f, 1e-5);
    CRotateAction back(-4.0f);
    // Negative turns wrap the same way: −4 is kept, while −8 becomes −8 + 6.283.
    EXPECT_NEAR(Series(back, {1000, 1000}, [](CParticleNode& n) { return n.GetAngle(); })[1], -8 + 6.283f, 1e-5);

    CFadeAction fade(255, 0);
    fade.StartActionTime(0);
    fade.EndActionTime(1000);
    CParticleNode faded;
    // At 500 of 1000, 255 halves to 127.5 and reads 127; at 1000 the alpha reads the end value, 0.
    EXPECT_EQ(Series(fade, {500, 500}, Alpha, &faded), (std::vector<float>{127, 0}));
    faded.SetColor(Color(1, 2, 3, 200));
    // Past the end the alpha is set to the end value exactly once.
    EXPECT_EQ(Series(fade, {1, 1}, Alpha, &faded), (std::vector<float>{0, 0}));
    faded.SetColor(Color(1, 2, 3, 200));
    // The clock is at 1003 now, and the end value was already written once, so the alpha of 200
    // set by hand survives.
    EXPECT_EQ(Series(fade, {1}, Alpha, &faded), std::vector<float>{200});
    EXPECT_EQ(faded.GetColor(), Color(1, 2, 3, 200));

    CCycleFadeAction cycle(0, 255);
    cycle.StartActionTime(1000);
    cycle.EndActionTime(2000);
    // Clock readings 500, 1250, 1500, 2000 and 2001. At 500 the window has not opened and the
    // alpha reads 255. Inside the window the alpha climbs to 255 at the midpoint and falls back to
    // 0 at the end, so a quarter of the way in it reads 127.
    EXPECT_EQ(Series(cycle, {500, 750, 250, 500, 1}, Alpha), (std::vector<float>{255, 127, 255, 0, 0}));
    CCycleFadeAction tooBright(100, 400);  // alphas beyond a byte are kept to one
    tooBright.StartActionTime(0);
    tooBright.EndActionTime(1000);
    // At the midpoint the peak of 400 is kept to 255.
    EXPECT_EQ(Series(tooBright, {500}, Alpha), std::vector<float>{255});

    CColorAction color(Color(10, 20, 30, 255), Color(110, 220, 130, 255), 2000);
    CParticleNode tinted;
    tinted.SetColor(Color(0, 0, 0, 77));
    std::vector<Color> colors;
    for (float step : {0.0f, 1000.0f, 1000.0f}) {
        color.Do(tinted, step);
        colors.push_back(tinted.GetColor());
    }
    // The colour reaches the second value at a clock of 1000 and is back at the first at 2000; the
    // node's alpha of 77 is never touched.
    EXPECT_EQ(colors, (std::vector<Color>{Color(10, 20, 30, 77), Color(110, 220, 130, 77), Color(10, 20, 30, 77)}));

    CScaleAction scale(1, 2);
    scale.PeriodActionTime(0, 0, 1000);
    // The scale peaks at 2 halfway through the period and returns towards 1, so readings at 250
    // and 750 both give 1.5.
    EXPECT_EQ(Series(scale, {250, 250, 250}, [](CParticleNode& n) { return n.GetScale(); }),
              (std::vector<float>{1.5f, 2, 1.5f}));

    CChangeSizeAction size(BriskVector2(10, 10), BriskVector2(30, 50));
    size.StartActionTime(0);
    size.EndActionTime(100);
    CParticleNode sized;
    Series(size, {50}, [](CParticleNode&) { return 0.0f; }, &sized);
    // Halfway through the window each axis is midway: (10+30)/2 = 20 and (10+50)/2 = 30.
    EXPECT_EQ(sized.GetSize(), BriskVector2(20, 30));
}

TEST(ParticleAction, PathsAtFixedTimes) {
    auto x = [](CParticleNode& n) { return n.GetPosition().x; };
    auto y = [](CParticleNode& n) { return n.GetPosition().y; };

    // Speed 100 px/s accelerating by 100 px/s²: the new speed moves the node.
    CParticleNode moving;
    moving.SetSpeed(BriskVector2(100, 0));
    moving.SetAccel(BriskVector2(100, -50));
    CMoveAction move;
    // The first second lifts the speed to 200 and moves x to 200; the second lifts it to 300,
    // giving x = 500. The y speed falls 0, −50, −100.
    EXPECT_EQ(Series(move, {1000, 1000}, x, &moving), (std::vector<float>{200, 500}));
    EXPECT_EQ(moving.GetSpeed(), BriskVector2(300, -100));

    CLineMoveAction line(BriskVector2(10, 0), BriskVector2(110, 40));
    line.StartActionTime(0);
    line.EndActionTime(100);
    CParticleNode lined;
    EXPECT_EQ(Series(line, {0, 25, 75}, x, &lined), (std::vector<float>{10, 35, 110}));
    EXPECT_EQ(lined.GetStartPosition(), BriskVector2(10, 0));
    // The clock reaches 0, 25 and then 100, so x reads 10, 35 and 110. The previous position is
    // the one before the last step, (35, 10).
    EXPECT_EQ(lined.GetPrevPosition(), BriskVector2(35, 10));

    CBezierMoveAction curve(BriskVector2(0, 0), BriskVector2(0, 100), BriskVector2(100, 100), BriskVector2(100, 0));
    curve.StartActionTime(0);
    curve.EndActionTime(100);
    // These control points make x go 0, 50, 100 at the start, middle and end.
    EXPECT_EQ(Series(curve, {0, 50, 50}, x), (std::vector<float>{0, 50, 100}));
    CBezierMoveAction curveY = curve;
    curveY.StartActionTime(0);
    // The copy starts with the original's clock at 100. The expected 75 requires the large
    // negative step to leave the clock at the window's start, so the next 50 lands at the
    // midpoint, where y = 3·¼·½·100 + 3·½·¼·100 = 75.
    EXPECT_EQ(Series(curveY, {-1e9f, 50}, y)[1], 75.0f);

    // The spiral turns about P0 from P1's distance to none (inward) and back (outward).
    CSpiralMoveAction in(BriskVector2(100, 100), BriskVector2(100, 50), 0.0f, true);
    EXPECT_NEAR(in.angle, 1.5707963f, 1e-7);
    in.StartActionTime(0);
    in.EndActionTime(100);
    CParticleNode spun;
    in.Do(spun, 0);
    EXPECT_NEAR(spun.GetPosition().x, 150, 1e-3);  // (0, -50) turned by 90 degrees
    EXPECT_NEAR(spun.GetPosition().y, 100, 1e-3);
    in.Do(spun, 100);
    EXPECT_EQ(spun.GetPosition(), BriskVector2(100, 100));
    CSpiralMoveAction out(BriskVector2(100, 100), BriskVector2(140, 100), 0.0f, false);
    EXPECT_EQ(out.angle, 0.0f);
    out.StartActionTime(0);
    out.EndActionTime(100);
    // Outward starts at zero distance on P0 (x 100) and ends P1's distance of 40 from it, here at
    // x 60.
    EXPECT_EQ(Series(out, {0, 100}, x), (std::vector<float>{100, 60}));

    // The amulet move ends at the bar's top, read on every update.
    CShapeAmuletMoveAction amulet(BriskVector2(0, 0), BriskVector2(0, 0), BriskVector2(50, 0), BriskVector2(50, 999));
    amulet.StartActionTime(0);
    amulet.EndActionTime(100);
    CParticleNode flying;
    flying.SetPosition(BriskVector2(7, 7));
    // The step of 100 already puts the clock at the window's end, so the later steps of 0 test the
    // end point alone.
    amulet.Do(flying, 100);
    EXPECT_EQ(flying.GetPosition(), BriskVector2(7, 7));  // no services: nothing
    ptest::FakeGameServices services;
    amulet.Do(flying, 0);
    EXPECT_EQ(flying.GetPosition(), BriskVector2(7, 7));  // no amulet place: nothing
    services.hasAmuletPlace = true;
    services.barTop = 420;
    amulet.Do(flying, 0);
    // x comes from the end point's 50, but y comes from the services' barTop of 420 instead of
    // 999.
    EXPECT_EQ(flying.GetPosition(), BriskVector2(50, 420));
}

TEST(ParticleAction, DieOnChildDiesWaitsForTheLastChild) {
    auto lonely = ptest::MakeNode();
    lonely->AddAction(std::make_shared<CDieOnChildDiesAction>());
    lonely->Start();
    lonely->Update(1);
    EXPECT_TRUE(lonely->IsDead());

    auto parent = ptest::MakeNode();
    parent->AddAction(std::make_shared<CDieOnChildDiesAction>());
    parent->InsertParticle(ptest::MakeNode(15));
    parent->Start();
    parent->Update(10);
    EXPECT_FALSE(parent->IsDead());
    parent->Update(10);  // the child dies and is dropped after the actions ran
    EXPECT_EQ(parent->GetParticleNumber(), 0);
    EXPECT_FALSE(parent->IsDead());
    // Only on this update do the actions find no children, so the parent dies one update after its
    // last child was dropped.
    parent->Update(10);
    EXPECT_TRUE(parent->IsDead());
}

TEST(ParticleAction, MaskMovePlacesOnOpaquePixelsOnly) {
    ptest::TestResources resources;
    CParticleNode node;
    node.SetPosition(BriskVector2(-5, -5));
    CMaskMoveAction single(7);
    single.Do(node, 10);
    EXPECT_EQ(node.GetPosition(), BriskVector2(-5, -5));  // no services: stays

    ptest::FakeGameServices services;
    // The seed is fixed, but the check holds for every one of 50 draws, so shape 7 must offer
    // exactly one place, (3, 2).
    std::srand(1);
    for (int i = 0; i < 50; ++i) {
        single.Do(node, 10);
        ASSERT_EQ(node.GetPosition(), BriskVector2(3, 2));
    }
    // A picture without an opaque pixel, or no picture at all: the node stays.
    for (int shape : {8, 99}) {
        // Shape 8 has no opaque pixel and shape 99 has no picture; in both cases the node keeps
        // its position.
        CMaskMoveAction none(shape);
        node.SetPosition(BriskVector2(-5, -5));
        none.Do(node, 10);
        EXPECT_EQ(node.GetPosition(), BriskVector2(-5, -5)) << shape;
    }
}

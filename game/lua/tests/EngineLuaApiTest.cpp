// The engine's side of the scripts' interface, driven by scripts inside a
// running application: the application object with its volumes, screen
// mode and read-only managers, the float vector's arithmetic, and the
// particle system (every class and operation, the overloads that make nodes,
// the checked cast, and objects handed over under the owner they already
// have), the amulets and the casts to the progress widgets.
#include <gtest/gtest.h>

#include <string>

#include "framework/graphics/CParticleNode.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/lua/tests/ScriptedGameTest.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CSatisfactionView.h"

namespace gametest {
namespace {

using EngineLuaApiTest = ScriptedGameTest;

// Drives the application object from a script, then checks from C++ that the script's changes
// reached the real object. Each Run result is compared with an empty string, so the chunk must
// finish without raising.
TEST_F(EngineLuaApiTest, ApplicationAsScriptsUseIt) {
    // The screen-mode steps trace the forcing flag. With mForceFullscreen true,
    // SwitchScreenMode(true, false, false) leaves mIsWindowed false; once the flag is cleared, the
    // same call makes it true. Assigning to mResourceManager or mMusicInterface must raise a "read
    // only" error and leave the field as it was.
    EXPECT_EQ(app->Run(R"(
        application:SetMusicVolume(0.25) eq(application:GetMusicVolume(), 0.25)
        application:SetSfxVolume(0.5) eq(application:GetSfxVolume(), 0.5)
        eq(application:GetLoadingThreadProgress(), 1, "loading is done")
        eq(application:Is3DAccelerationSupported(), false)
        eq(application:Is3DAccelerationRecommended(), false)
        eq(application:Is3DAccelerated(), false)
        application:EnableCustomCursors(true) eq(application.mCustomCursorsEnabled, true)
        application.mCustomCursorsEnabled = false eq(application.mCustomCursorsEnabled, false)
        application:SwitchScreenMode(false, false, false) eq(application.mIsWindowed, false)
        application.mForceFullscreen = true eq(application.mForceFullscreen, true)
        application:SwitchScreenMode(true, false, false)
        eq(application.mIsWindowed, false, "full screen is forced")
        application.mForceFullscreen = false
        application:SwitchScreenMode(true, false, false) eq(application.mIsWindowed, true)

        -- The managers the application owns are read, never replaced.
        local resources = application.mResourceManager
        assert(resources ~= nil and resources.GetFont ~= nil, "the resource manager")
        assert(application.mMusicInterface ~= nil, "the music interface")
        fails(function() application.mResourceManager = nil end, "read only")
        fails(function() application.mMusicInterface = resources end, "read only")
        assert(application.mResourceManager ~= nil, "still there")
        application:Shutdown())"),
              "");
    // The volume the script set is the one the application reports, and the last screen switch
    // from the script left the windowed mode on.
    EXPECT_DOUBLE_EQ(app->GetMusicVolume(), 0.25);
    EXPECT_TRUE(app->mIsWindowed);
    // A Shutdown call made from Lua leaves the application shutting down.
    EXPECT_TRUE(app->IsShuttingDown());
}

// Worked values for a = (1, 2) and b = (3, 4): a·b = 3 + 8 = 11, |b| = 5, b normalized is (0.6,
// 0.8), and the perpendicular of a is (-2, 1). Each operator yields a new vector, so a and b keep
// their values afterwards.
TEST_F(EngineLuaApiTest, FloatVectorArithmetic) {
    // The table of wrong calls checks that a + 1, a * b, 2 * a, a:Dot(3) and a one-argument
    // constructor each fail with luabind's "No matching overload" message instead of being
    // converted.
    EXPECT_EQ(app->Run(R"(
        local function near(actual, expected, what)
            assert(math.abs(actual - expected) < 1e-6, what .. ": expected " .. expected .. ", got " .. actual)
        end
        local function is(v, x, y, what) near(v.x, x, what .. ".x") near(v.y, y, what .. ".y") end
        local a, b = CFloatVector(1, 2), CFloatVector(3, 4)
        is(CFloatVector(), 0, 0, "default")
        is(a + b, 4, 6, "sum") is(b - a, 2, 2, "difference") is(a * 3, 3, 6, "product")
        is(b / 2, 1.5, 2, "quotient") is(-a, -1, -2, "negation") is(a, 1, 2, "operands stay")
        eq(a:Dot(b), 11) eq(b:Magnitude(), 5) eq(b:MagnitudeSquared(), 25)
        is(b:Normalize(), 0.6, 0.8, "normalized") is(b, 3, 4, "normalizing makes a new vector")
        is(CFloatVector(0, 0):Normalize(), 0, 0, "zero stays zero")
        is(a:Perp(), -2, 1, "perpendicular")
        local c = CFloatVector() c.x = 7 c.y = -1 is(c, 7, -1, "properties")

        -- Arguments of the wrong kind match no overload: a Lua error.
        for what, wrong in pairs({
                sum = function() return a + 1 end, product = function() return a * b end,
                reversed = function() return 2 * a end, dot = function() return a:Dot(3) end,
                constructor = function() return CFloatVector(1) end}) do
            local ok, message = pcall(wrong)
            assert(not ok, what .. " was accepted")
            assert(string.find(message, "No matching overload", 1, true), what .. ": " .. tostring(message))
        end)"),
              "");
}

// Exercises the particle nodes, actions, emitters and widget from one script and checks the
// ownership rules. Nodes given to parents or widgets are shared with them, and an object with no
// shared owner is refused.
TEST_F(EngineLuaApiTest, ParticlesAsScriptsUseThem) {
    // A node that the program holds by its address only, as an emitter hands
    // out a node that no shared pointer holds.
    wv::graphics::CParticleNode loose;
    // The global holds a bare pointer to a stack object. The script may read through it, but
    // handing it to a widget or a parent has to fail, because there is no shared owner to join.
    luabind::globals(app->GetLua().GetState())["loose"] = &loose;
    // The second SetPosition moves (10, 20) into the previous position. After position (30, 40),
    // speed (100, 0) and acceleration (0, 10), Update(1000) must end at x = 30 + 100 = 130 and y =
    // 40 + 10 = 50. The single updates on shape and parent give emitted = 2 and one child in each
    // node. GetParticle outside 0..count-1 yields nil.
    EXPECT_EQ(app->Run(R"(
        local node = CParticleNode()
        eq(node:GetParticleNumber(), 0) eq(node:IsEternal(), false) eq(node:IsDead(), false)
        node:SetLifetime(5000) eq(node:GetLifetime(), 5000)
        node:SetAngle(0.5) eq(node:GetAngle(), 0.5)
        node:SetSize(CFloatVector(8, 4)) eq(node:GetSize().x, 8)
        node:SetScale(2) eq(node:GetScale(), 2)
        node:SetPosition(CFloatVector(10, 20)) node:SetPosition(CFloatVector(30, 40))
        eq(node:GetPrevPosition().x, 10) eq(node:GetPosition().y, 40)
        node:SetSpeed(CFloatVector(100, 0)) eq(node:GetSpeed().x, 100)
        node:SetAccel(CFloatVector(0, 10)) eq(node:GetAccel().y, 10)
        node:GetPosition().x = 99 eq(node:GetPosition().x, 30, "a copy")
        node:SetColor(CColor(1, 2, 3, 4)) eq(node:GetColor().mBlue, 3)
        node:SetImage("") eq(node:GetImage():GetImageId(), "")
        node:SetDrawMode(false)
        node:SetEternal(true) eq(node:IsEternal(), true)

        -- Every action, on a node of its own; the move action moves.
        local p, q = CFloatVector(0, 0), CFloatVector(10, 10)
        local actions = {CSpiralMoveAction(p, q, 1, true), CMaskMoveAction(2), CRotateAction(1),
                         CColorAction(CColor(0, 0, 0), CColor(255, 255, 255), 0), CChangeSizeAction(q, q),
                         CScaleAction(1, 2), CCycleFadeAction(0, 255), CFadeAction(255, 0),
                         CShapeAmuletMoveAction(p, q, q, q), CBezierMoveAction(p, q, q, q),
                         CLuaStringAction(machine, "string_ran = true"), CLuaAction(machine, "act"),
                         CDieOnChildDiesAction(), CLineMoveAction(p, q), CMoveAction()}
        eq(#actions, 15)
        function act(n, elapsed) acted = elapsed end
        for _, action in ipairs(actions) do
            action:OnceActionTime(0) action:StartActionTime(0) action:EndActionTime(100)
            action:PeriodActionTime(0, 0, 100)
            local other = CParticleNode()
            action:Do(other, 1)
            other:AddAction(action)
        end
        eq(string_ran, true) eq(acted, 1)
        node:AddAction(CMoveAction())
        node:Start() node:Update(1000)
        eq(node:GetLifeCounter(), 1000)
        eq(node:GetPosition().x, 130) eq(node:GetPosition().y, 50)
        node:Stop() node:Destroy() eq(node:IsDead(), true)

        -- The three ways to make each kind of node.
        emitted = 0
        function emit(n)
            emitted = emitted + 1
            local text = CTextParticleNode("+10", "FONT_NONE")
            text:SetLifetime(1000)
            n:InsertParticle(text)
        end
        local emitter = CLuaEmitter(machine, "emit", 0)
        local shape = CShapeParticleNode(emitter, 3, CColor(200, 0, 0), true)
        eq(shape:IsEternal(), true)
        eq(CShapeParticleNode(3, CColor(1, 2, 3)):IsEternal(), false)
        eq(CShapeParticleNode():GetParticleNumber(), 0)
        eq(CTextParticleNode():IsEternal(), false) eq(CTextParticleNode("a", "FONT_NONE"):IsEternal(), false)
        eq(CTextParticleNode(emitter, "a", "FONT_NONE", true):IsEternal(), true)
        eq(CParticleNode(nil, true):IsEternal(), true, "no emitter")
        local parent = CParticleNode(emitter, false)
        for what, wrong in pairs({
                shape_one = function() return CShapeParticleNode(3) end,
                shape_kinds = function() return CShapeParticleNode("3", CColor(1, 2, 3), 4) end,
                text_one = function() return CTextParticleNode("a") end,
                node_kinds = function() return CParticleNode(true, emitter) end,
                emitter = function() return CLuaEmitter(machine, "emit") end,
                action = function() return CRotateAction(CFloatVector()) end,
                widget = function() return CParticleWidget("id") end}) do
            local ok, message = pcall(wrong)
            assert(not ok, what .. " was accepted")
            assert(string.find(message, "No matching overload", 1, true), what .. ": " .. tostring(message))
        end

        -- One emitter shared by two nodes: the script's value can go.
        emitter:Update(1) emitter:Stop() emitter:Start()
        emitter = nil collectgarbage()
        shape:Start() shape:Update(10) parent:Start() parent:Update(10)
        eq(emitted, 2) eq(shape:GetParticleNumber(), 1) eq(parent:GetParticleNumber(), 1)
        local child = shape:GetParticle(0)
        eq(child:IsEternal(), false) eq(shape:GetParticle(1), nil) eq(shape:GetParticle(-1), nil)
        -- The child stays its parent's, and the script may change it.
        child:SetEternal(true) child:SetPosition(CFloatVector(7, 8))
        eq(shape:GetParticle(0):IsEternal(), true, "the parent's own child")
        eq(shape:GetParticle(0):GetPosition().x, 7)
        child:Stop() eq(shape:GetParticleNumber(), 1)

        -- The parameter emitter calls the general machine.
        function emit_with(n, text) emitted_with = text end
        local params = CParticleNode(CLuaParamStringEmitter(machine, "emit_with", "gold", 0), false)
        params:Start() params:Update(1) eq(emitted_with, "gold")
        CLuaParamStringEmitter(machine, "emit_with", "x", 0):Emit(params)

        -- The widget shares the nodes it is given.
        local widget = CParticleWidget("sparks", 3)
        eq(CParticleWidget():GetId(), "")
        widget:AddParticleNode(shape)
        shape:SetAngle(1.25) eq(widget:GetParticleNode(0):GetAngle(), 1.25, "the same node")
        eq(widget:GetParticleNode(1), nil) eq(widget:GetParticleNode(-1), nil)
        widget:Start() widget:Update(10) widget:Stop() widget:Destroy()
        eq(ConvertToCParticleWidget(widget):GetId(), "sparks")
        eq(ConvertToCParticleWidget(CBonus()), nil, "a bonus is no particle widget")
        eq(ConvertToCParticleWidget(nil), nil)

        -- Nothing gets a second owner, or none.
        fails(function() widget:AddParticleNode(loose) end, "cannot be handed over")
        fails(function() shape:InsertParticle(loose) end, "cannot be handed over")
        fails(function() CParticleNode():InsertParticle(nil) end, "got nil")
        CParticleNode():AddAction(nil)  -- ignored
        fails(function() widget:AddParticleNode(nil) end, "got nil")
        fails(function() parent:InsertParticle(parent) end, "itself")
        loose = nil)"),
              "");
    // The refused hand-overs left the stack node without children. The script cleared its global
    // before this node leaves scope.
    EXPECT_EQ(loose.GetParticleNumber(), 0);
}

// The catalogue as scripts read it, an amulet place driven through its
// methods, and the checked casts to the amulet place and satisfaction view.
TEST_F(EngineLuaApiTest, AmuletsAndProgressCasts) {
    // The two entries become catalogue indices 0 and 1. Index 2 lies outside the catalogue, so the
    // script expects a price of 0 and an empty name for it.
    folder.Write("properties/amulets.xml",
                 "<data><amulet name='Ankh' price='120' score_value='50' coins_value='7' image='IMAGE_ANKH'/>"
                 "<amulet name='Eye' price='300' score_value='80' coins_value='9' image='IMAGE_EYE'/></data>");
    // Both widgets are created under shared_ptr owners, so the Lua side can share ownership with
    // the test instead of only holding an address.
    auto place = std::make_shared<k7::CAmuletPlace>();
    auto view = std::make_shared<k7::CSatisfactionView>();
    // L is the application's own Lua state, so chunks run through app->Run see the globals set
    // here.
    lua_State* L = app->GetLua().GetState();
    // The widgets are handed to Lua as plain CBaseWidget pointers, so the script must go through
    // the ConvertTo functions, which yield nil for a widget of another class.
    luabind::globals(L)["place_widget"] = wv::lua::WidgetToLua(L, static_cast<wv::gui::CBaseWidget*>(place.get()));
    luabind::globals(L)["view_widget"] = wv::lua::WidgetToLua(L, static_cast<wv::gui::CBaseWidget*>(view.get()));
    // AddScore(25) against Ankh's score_value of 50 gives GetCompletePercent() = 25 / 50 = 0.5,
    // which is not yet completed. ClearScore and ClearAmulet return the place to its empty state.
    // The amulet read back is kept in the global held for the lifetime checks after the run.
    EXPECT_EQ(app->Run(R"(
        CAmulet.LoadAmulets()
        local ankh = CAmulet(0)
        eq(ankh:GetPrice(), 120) eq(ankh:GetScoreValue(), 50) eq(ankh:GetCoinsValue(), 7)
        eq(ankh:GetAmuletName(), "Ankh") eq(ankh:GetImage(), "IMAGE_ANKH")
        eq(CAmulet(1):GetAmuletName(), "Eye")
        eq(CAmulet(2):GetPrice(), 0, "not in the catalogue") eq(CAmulet(2):GetAmuletName(), "")
        fails(function() return CAmulet() end, "No matching overload")

        local place = ConvertToCAmuletPlace(place_widget)
        eq(ConvertToCAmuletPlace(view_widget), nil, "a satisfaction view is no amulet place")
        eq(ConvertToCSatisfactionView(place_widget), nil, "an amulet place is no satisfaction view")
        eq(ConvertToCParticleWidget(place_widget), nil)
        eq(place:IsValidAmulet(), false) eq(place:GetAmulet(), nil) eq(place:GetAmuletImage(), "")
        place:SetAmulet(ankh)
        eq(place:IsValidAmulet(), true) eq(place:GetAmuletImage(), "IMAGE_ANKH")
        held = place:GetAmulet()
        eq(held:GetPrice(), 120)
        place:AddScore(25)
        eq(place:GetScore(), 25) eq(place:GetCompletePercent(), 0.5) eq(place:IsCompleted(), false)
        local bar = place:GetAmuletBarRect()
        assert(bar.mHeight >= 0, "the bar's rectangle")
        place:Flash(100)
        place:ClearScore(true) eq(place:GetScore(), 0)
        place:ClearAmulet() eq(place:IsValidAmulet(), false) eq(place:GetAmulet(), nil)

        local view = ConvertToCSatisfactionView(view_widget)
        view:ShowSatisfaction(1000, 40)
        view:SetSatisfaction(60, true)
        view:HideSatisfaction(500))"),
              "");
    // The effects the script started are visible on the C++ objects: Flash left the place
    // flashing, SetSatisfaction(60) set the target, and HideSatisfaction moved the view into its
    // hiding state.
    EXPECT_TRUE(place->IsFlashing());
    EXPECT_EQ(view->GetTarget(), 60.0f);
    EXPECT_EQ(view->GetState(), k7::CSatisfactionView::kHiding);
    // The amulet a script kept keeps its place alive.
    std::weak_ptr<k7::CAmuletPlace> weak = place;
    // After this reset only the Lua side still owns the place, through place_widget and the amulet
    // in held.
    place.reset();
    // With place_widget cleared and collected, held is the last remaining owner, and the amulet's
    // name still reads back.
    EXPECT_EQ(app->Run("place_widget = nil collectgarbage() eq(held:GetAmuletName(), 'Ankh')"), "");
    EXPECT_FALSE(weak.expired());
    // Dropping held and collecting releases the place, so the weak pointer must then be expired.
    EXPECT_EQ(app->Run("held = nil collectgarbage() collectgarbage()"), "");
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace gametest

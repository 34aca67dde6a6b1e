// The progress widgets as scripts reach them: found by id, cast to their
// classes (nil for another class) and driven through their methods.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/lua/CallLuaFunction.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/app/tests/GameTestSupport.h"
#include "game/lua/GameLuaApi.h"
#include "game/progress/CGlowGodWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CShopButton.h"
#include "game/progress/tests/ProgressFixture.h"

namespace progresstest {
namespace {

using ProgressLuaTest = ProgressTest;

// Each cast is also tried on a widget of another class. What the script did is then read back from
// the C++ objects, so a binding that only seemed to work in Lua still fails here.
TEST_F(ProgressLuaTest, ScriptsCastAndDriveTheProgressWidgets) {
    gametest::ScriptMachine machine;
    k7::RegisterGameLuaApi(machine);
    // The check helpers the script calls (eq) are loaded first. drive is defined later and runs in
    // the same machine.
    ASSERT_TRUE(machine.RunString(gametest::kLuaChecks));

    auto screen = std::make_shared<wv::gui::CWidgetComposition>("screen", 1);
    auto button = std::make_shared<k7::CShopButton>(Template("<shop_button id='buy' image='STRIP'/>", "shop_button"));
    auto place = std::make_shared<k7::CGodPlace>(
        Template("<god_place id='god' width='20' height='10' skyimage='SKY'/>", "god_place"));
    auto glow = std::make_shared<k7::CGlowGodWidget>(Template("<god_glow id='glow' image='GLOW'/>", "god_glow"));
    // Each element is converted to shared_ptr<CBaseWidget> so that the braced list has a single
    // element type.
    for (const auto& w : {std::shared_ptr<wv::gui::CBaseWidget>(button), std::shared_ptr<wv::gui::CBaseWidget>(place),
                          std::shared_ptr<wv::gui::CBaseWidget>(glow)})
        screen->AddWidget(w);

    ASSERT_TRUE(machine.RunString(R"(
        function drive(screen)
            local button = ConvertToCShopButton(screen:GetWidget("buy"))
            eq(ConvertToCShopButton(screen:GetWidget("god")), nil, "a god place is no shop button")
            button:SetFrontImage("ITEM")
            button:DisableButton(true)
            button:Buy(true)
            local god = ConvertToCGodPlace(screen:GetWidget("god"))
            eq(ConvertToCGodPlace(screen:GetWidget("glow")), nil, "a glow is no god place")
            god:ShowGod("GOD", 500)
            god:SetSatisfaction(150)
            god:Highlight(2)
            god:EndLevel()
            god:StartLevel()
            god:HideGod(100)
            local glow = ConvertToCGlowGodWidget(screen:GetWidget("glow"))
            eq(glow:IsGlowDisabled(), false)
            glow:Flash(1000, true)
            glow:RemoveEternalFlash()
            glow:DisableGlow(true)
            eq(glow:IsGlowDisabled(), true)
            eq(glow:GetId(), "glow")
        end)"));
    // The screen goes in as a widget handle. Both the call's result and the machine's error text
    // are checked, so a script error shows up either way.
    EXPECT_TRUE(wv::lua::CallLuaFunction(machine, "drive", wv::lua::WidgetToLua(machine.GetState(), screen.get())));
    EXPECT_EQ(machine.errors, "");
    // Buy(true) still ends in kBought, although DisableButton(true) ran before it.
    EXPECT_EQ(button->GetState(), k7::CShopButton::kBought);
    EXPECT_EQ(button->GetFrontImageId(), "ITEM");
    // HideGod ran last, so the place is left hiding, whatever state ShowGod and the level calls
    // had set.
    EXPECT_EQ(place->GetState(), k7::CGodPlace::kHiding);
    EXPECT_EQ(place->GetTargetSatisfaction(), 100.0f);  // 150 is kept as 100
    EXPECT_TRUE(glow->IsGlowDisabled());
}

// Periods from a script that are no finite number start no flash and leave
// a running one as it is: the god still glows under the pointer, and a flash
// already running ends on its own.
TEST_F(ProgressLuaTest, AGlowFlashOfNoFiniteLengthStartsNothing) {
    gametest::ScriptMachine machine;
    k7::RegisterGameLuaApi(machine);
    auto glow = std::make_shared<k7::CGlowGodWidget>(Template("<god_glow id='glow' image='GLOW'/>", "god_glow"));
    // The period is spliced into the Lua source, so it is read as a Lua expression: math.huge,
    // -math.huge and 0/0 make positive infinity, negative infinity and NaN inside the script
    // itself.
    auto flash = [&](const std::string& period, bool eternal) {
        ASSERT_TRUE(machine.RunString("function flash(glow, eternal) ConvertToCGlowGodWidget(glow):Flash(" + period +
                                      ", eternal) end"));
        EXPECT_TRUE(
            wv::lua::CallLuaFunction(machine, "flash", wv::lua::WidgetToLua(machine.GetState(), glow.get()), eternal));
    };
    for (const char* period : {"math.huge", "-math.huge", "0/0"}) {
        for (bool eternal : {false, true}) {
            SCOPED_TRACE(std::string(period) + (eternal ? ", eternal" : ""));
            flash(period, eternal);
            // One update runs after each call, so a flash that had started would show a nonzero
            // timer.
            glow->UpdateF(10);
            EXPECT_EQ(glow->GetFlashPeriod(), 0.0f);
            EXPECT_EQ(glow->GetFlashTimer(), 0.0f);
            EXPECT_FALSE(glow->IsEternal());
        }
    }
    // With no flash running, a pointer inside the widget raises the glow to alpha 127 after 50 ms.
    glow->MouseMove(1, 1);
    glow->UpdateF(50);
    EXPECT_EQ(glow->GetGlowAlpha(), 127) << "the hover glow rises";

    glow->Flash(100, false);
    // An eternal flash of infinite length must not replace the 100 ms flash that is already
    // running.
    flash("math.huge", true);
    EXPECT_EQ(glow->GetFlashPeriod(), 100.0f);
    EXPECT_FALSE(glow->IsEternal());
    glow->UpdateF(50);
    // Halfway through the 100 ms flash the glow is at full alpha.
    EXPECT_EQ(glow->GetGlowAlpha(), 255);
    glow->UpdateF(50);
    EXPECT_EQ(glow->GetFlashPeriod(), 0.0f) << "the running flash ends";
    EXPECT_EQ(machine.errors, "");
}

}  // namespace
}  // namespace progresstest

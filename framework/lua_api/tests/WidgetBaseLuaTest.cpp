// The widget base classes from scripts, and how widgets are owned between
// the program and Lua: one owner shared by both, never a second one, and no
// widget used after it was freed.
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/lua_api/tests/LuaApiTestSupport.h"

namespace luatest {
namespace {

using wv::gui::CBaseWidget;
using wv::gui::CWidgetComposition;
using WidgetBaseLua = LuaApiTest;

TEST_F(WidgetBaseLua, BaseWidget) {
    RunAll({
        {"identity", R"(
            local w = CBaseWidget("w", 3)
            eq(w:GetId(), "w")
            w:SetId("v")
            eq(w:GetId(), "v")
            eq(w:GetTypeId(), "CBaseWidget")
            eq(w:GetLayer(), 3)
            eq(w:GetParent(), nil, "parent of a widget outside a tree"))"},
        {"unsigned layers", R"(
            local w = CBaseWidget("w", 1)
            w:SetLayer(-1)
            eq(w:GetLayer(), 4294967295)
            eq(CBaseWidget("w", -1):GetLayer(), 4294967295))"},
        {"geometry", R"(
            local w = CBaseWidget("w", 1)
            w:MoveTo(1.5, 2)
            w:Resize(10, 20)
            local r = w:GetRect()
            eq(r.mX, 1.5) eq(r.mY, 2) eq(r.mWidth, 10) eq(r.mHeight, 20)
            eq(w:Inside(2, 3), true)
            eq(w:Inside(11.5, 3), false)
            local p = w:GetAbsPos()
            eq(p.x, 1.5) eq(p.y, 2))"},
        {"flags", R"(
            local w = CBaseWidget("w", 1)
            eq(w:IsVisible(), true) eq(w:IsEnabled(), true) eq(w:IsModal(), false)
            w:Hide(true) eq(w:IsVisible(), false)
            w:Hide(false) eq(w:IsVisible(), true)
            w:Disable(true) eq(w:IsEnabled(), false)
            w:Disable(false) eq(w:IsEnabled(), true)
            w:SetModal(true) eq(w:IsModal(), true)
            fails(function() w:Hide(1) end, "No matching overload")
            fails(function() w:Disable(nil) end, "No matching overload"))"},
    });
}

TEST_F(WidgetBaseLua, Composition) {
    RunAll({
        {"children", R"(
            local w = CBaseWidget("w", 1)
            root:AddWidget(w)
            eq(w:GetParent():GetId(), "root")
            eq(root:GetWidget("w"):GetId(), "w")
            eq(root:GetWidget("none"), nil)
            eq(select("#", root:GetWidget("none")), 1, "results of a miss")
            eq(root:RemoveWidget(w), true)
            eq(w:GetParent(), nil)
            fails(function() root:RemoveWidget(w) end, "Element was not added to that composition.")
            eq(root:RemoveWidget(CBaseWidget("stranger", 1)), false)
            root:AddWidget(w)  -- back before the removal took effect
            eq(root:RemoveWidget("w"), true)
            eq(root:RemoveWidget("none"), false)
            root:AddWidget(w)
            root:ClearWidgets()
            eq(root:GetWidget("w"), nil)
            eq(w:GetParent(), nil))"},
        {"a derived object where a base is expected", R"(
            local label = CLabelWidget(CFont("test"), "text", 0, "label", 1)
            root:AddWidget(label)
            eq(label:GetId(), "label")
            root:OnAction("told", label)
            eq(root:GetWidget("label"):GetText(), "text", "returned as the most derived class")
            eq(label:GetParent():GetTypeId(), "CWidgetComposition")
            root:ClearWidgets())"},
        {"no constructor", R"(fails(function() return CWidgetComposition() end, ""))"},
        {"null child", R"(fails(function() root:AddWidget(nil) end, "Trying to add NULL widget"))"},
        {"a composition inside itself", R"(
            local window = CBaseWindow(CImage("red"), "window", 1)
            fails(function() window:AddWidget(window) end, "is the widget itself or lies inside it"))"},
    });
}

TEST_F(WidgetBaseLua, ActionHookDispatchesToTheProgram) {
    EXPECT_EQ("", Run(R"(
        root:OnAction("clicked", CBaseWidget("sender", 1))
        root:OnAction("plain", nil))"));
    EXPECT_EQ((std::vector<std::string>{"clicked:sender", "plain:null"}), root->Take());
}

TEST_F(WidgetBaseLua, AdoptedWidgetSurvivesCollection) {
    ASSERT_EQ("", Run(R"(
        do
            local w = CLabelWidget(CFont("test"), "kept", 0, "kept", 1)
            root:AddWidget(w)
        end
        collectgarbage()
        collectgarbage())"));
    std::shared_ptr<CBaseWidget> child = root->FindWidget("kept");
    ASSERT_NE(nullptr, child);
    // The root and this test are the only owners left: Lua's holder shared
    // the root's owner and is gone.
    EXPECT_EQ(2, child.use_count());
    EXPECT_EQ("", Run(R"(eq(root:GetWidget("kept"):GetText(), "kept"))"));
}

TEST_F(WidgetBaseLua, SameWidgetAddedTwice) {
    EXPECT_EQ("", Run(R"(
        local other = CBaseWindow(CImage("red"), "other", 1)
        twice = CBaseWidget("twice", 1)
        root:AddWidget(twice)
        fails(function() root:AddWidget(twice) end, "Widget already added to composition \"root\"")
        fails(function() other:AddWidget(twice) end, "Widget already added to composition \"root\"")
        fails(function() other:AddWidget(root:GetWidget("twice")) end, "already added")
        eq(other:GetWidget("twice"), nil)
        collectgarbage())"));
    EXPECT_EQ(1u, root->GetChildren().size());
    std::weak_ptr<CBaseWidget> watch = root->FindWidget("twice");
    EXPECT_EQ("", Run("twice = nil collectgarbage()"));
    EXPECT_FALSE(watch.expired());
    root->ClearWidgets();
    root->Update(10);
    EXPECT_TRUE(watch.expired());
}

TEST_F(WidgetBaseLua, RemovedWidgetHeldByScript) {
    std::weak_ptr<CBaseWidget> watch;
    {
        auto made = std::make_shared<CBaseWidget>("made", 1);
        root->AddWidget(made);
        watch = made;
    }
    ASSERT_EQ("", Run(R"(
        keep = root:GetWidget("made")
        eq(root:RemoveWidget("made"), true))"));
    root->Update(10);  // the tree lets the widget go
    EXPECT_TRUE(root->GetChildren().empty());
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ("", Run(R"(
        collectgarbage()
        eq(keep:GetId(), "made")
        eq(keep:GetParent(), nil)
        keep:MoveTo(3, 4))"));
    EXPECT_EQ("", Run("keep = nil collectgarbage()"));
    EXPECT_TRUE(watch.expired());
}

TEST_F(WidgetBaseLua, ParentGoneWhileChildHeld) {
    ASSERT_EQ("", Run(R"(
        local window = CBaseWindow(CImage("red"), "window", 1)
        window:AddWidget(CBaseWidget("inner", 1))
        inner = window:GetWidget("inner")
        parent = inner:GetParent()
        window = nil
        collectgarbage())"));
    // The script's reference to the parent keeps it; without it the child is
    // an orphan and says so.
    EXPECT_EQ("", Run(R"(
        eq(parent:GetId(), "window")
        parent = nil
        collectgarbage()
        eq(inner:GetParent(), nil)
        eq(inner:GetId(), "inner"))"));
}

TEST_F(WidgetBaseLua, WidgetStillBeingMadeIsNotAdopted) {
    // A Lua window reports "load_template" and "init" from its constructor,
    // before any owner exists: the script gets a checked reference, which no
    // composition may take.
    ASSERT_EQ("", Run(R"(
        function adopt(window, action)
            if action ~= "later" then root:AddWidget(window) end
        end)"));
    auto window = std::make_shared<wv::gui::CLuaWindow>(Template("<w id='early' generic_handler='adopt'/>", "w"),
                                                        machine.get());
    ASSERT_EQ(2u, machine->errors.size());
    EXPECT_NE(std::string::npos, machine->errors[0].find("Trying to add widget \"early\" to composition \"root\" "
                                                         "while it is still being made."))
        << machine->errors[0];
    EXPECT_TRUE(root->GetChildren().empty());
    window->OnAction("now", nullptr);  // with its owner: adopted under it
    EXPECT_EQ(window.get(), root->FindWidget("early").get());
    EXPECT_EQ("", Run("collectgarbage()"));
    EXPECT_EQ(2, window.use_count());  // this test and the root: one owner shared
}

TEST_F(WidgetBaseLua, WidgetKeptFromItsConstructorFailsInLuaOnceGone) {
    // The reference from the constructor holds nothing: the window goes with
    // its last owner, and the script's next use is a Lua error, not a read
    // of freed memory. One taken once the window has an owner keeps it alive.
    ASSERT_EQ("", Run("function keep(window, action) if action == 'init' then early = window end end"));
    auto window = std::make_shared<wv::gui::CLuaWindow>(Template("<w id='kept' generic_handler='keep'/>", "w"),
                                                        machine.get());
    EXPECT_EQ("", Run("eq(early:GetId(), 'kept') eq(ConvertToCLuaWindow(early):GetId(), 'kept') collectgarbage()"));
    window.reset();
    EXPECT_EQ("", Run(R"(
        fails(function() return early:GetId() end, "no longer exists")
        fails(function() root:AddWidget(early) end, "no longer exists"))"));
}

}  // namespace
}  // namespace luatest

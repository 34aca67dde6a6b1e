// Sliders, check boxes, scroll bars and lists from scripts: constructors,
// constants, methods and down-casts, and an options window built from a
// template whose controls are driven from Lua and by the pointer, with their
// reports reaching the window's Lua handler.
#include "framework/gui/widgets/CListWidget.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/gui/widgets/CScrollWidget.h"
#include "framework/lua_api/tests/LuaApiTestSupport.h"

namespace luatest {
namespace {

// The window "options" (400 x 400 at (0, 0) of the root): a slider at (0, 40),
// 200 wide (track 10 high at y = 10 of it, insets 10 and 10, thumb 20 x 30);
// a check box at (10, 100), 20 x 20; a scroll bar at (300, 0) (back at 16..116,
// maximum 10, page 3: thumb 30 high); a list at (0, 200) on a 200 x 110 back
// (lines 20 high from y = 5, five fit).
class ControlsLua : public LuaApiTest {
protected:
    void SetUp() override {
        LuaApiTest::SetUp();
        luabind::globals(L())["file"] = WriteTemplates(
            "<options id='options' back='panel' width='400' height='400' generic_handler='on_action'>"
            "<slider_widget id='vol' y='40' insets='10 0 10 0' slider_image='track' thumb_image='knob' "
            "label_font='test' label_text='Volume' value='0.25'/>"
            "<checkbox_widget id='full' x='10' y='100' image='check' label_font='test' label_text='Full'/>"
            "<scroll_widget id='bar' x='300' back='sback' thumb_image='sbutton' top_button='sbutton' "
            "bottom_button='sbutton' max_value='10' page_size='3'/>"
            "<list_widget id='names' y='200' font='test' insets='4 5 0 5' back='panel' scroll_back='sback' "
            "scroll_thumb='sbutton' scroll_top_button='sbutton' scroll_bottom_button='sbutton' lines='ann bob  cy'/>"
            "</options>"
            "<slider slider_image='track' thumb_image='knob'/>"
            "<check image='check' label_font='test' label_text='x' label_pos='top'/>"
            "<bar back='sback' thumb_image='sbutton' top_button='sbutton' bottom_button='sbutton'/>"
            "<list font='test' back='panel' lines='a b'/>");
        ASSERT_EQ("", Run("templates = CLoader(false) templates:LoadFile(file)"));
    }
};

TEST_F(ControlsLua, ClassesFromScripts) {
    RunAll({
        {"slider", R"(
            local s = CSliderWidget(templates:GetTemplate("slider"))
            eq(s:GetTypeId(), "CSliderWidget") eq(s:GetRect().mWidth, 200) eq(s:GetRect().mHeight, 30)
            s:SetValue(0.5) eq(s:GetValue(), 0.5)
            s:SetLabelColor(CColor(1, 2, 3)) s:SetLabelDistance(4)
            eq(ConvertToCSliderWidget(s):GetValue(), 0.5)
            eq(ConvertToCSliderWidget(root), nil)
            fails(function() return CSliderWidget(CImage("track"), CImage("knob"), CFont("test"), "v",
                                                  CIntInsets(0, 0, 0, 0), "s", 1) end,
                  "No matching overload"))"},
        {"check box", R"(
            eq(CCheckboxWidget.pos_left, 0) eq(CCheckboxWidget.pos_right, 1)
            eq(CCheckboxWidget.pos_top, 2) eq(CCheckboxWidget.pos_bottom, 3)
            local c = CCheckboxWidget(CImage("check"), CFont("test"), "Sound", "c", 2)
            eq(c:GetTypeId(), "CCheckboxWidget") eq(c:GetId(), "c") eq(c:GetRect().mWidth, 20)
            eq(c:IsChecked(), false)
            c:Check(true) eq(c:IsChecked(), true)
            c:SetLabelPos(CCheckboxWidget.pos_left) c:SetLabelDistance(7) c:SetLabelColor(CColor(9, 9, 9))
            local t = CCheckboxWidget(templates:GetTemplate("check"))
            eq(ConvertToCCheckboxWidget(t):IsChecked(), false)
            eq(ConvertToCCheckboxWidget(CSliderWidget(templates:GetTemplate("slider"))), nil))"},
        {"scroll bar", R"(
            local b = CScrollWidget(CImage("sback"), CImage("sbutton"), CImage("sbutton"), CImage("sbutton"), "b", 1)
            eq(b:GetTypeId(), "CScrollWidget") eq(b:GetRect().mHeight, 132)
            eq(b:GetMaxValue(), 1) eq(b:GetPageSize(), 1) eq(b:GetValue(), 0)
            local t = CScrollWidget(templates:GetTemplate("bar"))
            eq(t:GetMaxValue(), 10) eq(t:GetPageSize(), 1)
            t:SetPageSize(50) eq(t:GetPageSize(), 10)
            t:SetPageSize(2) t:SetValue(9) eq(t:GetValue(), 8)
            t:SetMaxValue(20) eq(t:GetValue(), 16) eq(t:GetMaxValue(), 20)
            t:SetValue(0/0) eq(t:GetValue(), 0, "NaN")
            eq(ConvertToCScrollWidget(t):GetMaxValue(), 20)
            eq(ConvertToCScrollWidget(CImageWidget("red", "i", 1)), nil))"},
        {"list", R"(
            eq(CListWidget.text_normal, 0) eq(CListWidget.text_selected, 1)
            eq(CListWidget.text_over, 2) eq(CListWidget.selection, 3)
            local l = CListWidget(templates:GetTemplate("list"))
            eq(l:GetTypeId(), "CListWidget") eq(l:GetRect().mWidth, 200, "a scroll bar without pictures")
            eq(l:EnumLines(), 2) eq(l:GetLine(1), "b")
            eq(l:SelectedLine(), 4294967295) eq(l:FindLine("zz"), 4294967295)
            l:AddLine("c") eq(l:FindLine("c"), 2)
            l:SetLine(0, "A") eq(l:GetLine(0), "A")
            l:SetLine(9, "ignored") eq(l:EnumLines(), 3)
            l:SelectLine(2) eq(l:SelectedLine(), 2)
            l:SelectLine(-1) eq(l:SelectedLine(), 2, "no such line")
            l:RemoveLine(0) eq(l:SelectedLine(), 1, "the selected line moves up with its line")
            fails(function() return l:GetLine(5) end, "")
            l:SetJustification(1) l:SetColor(CListWidget.selection, CColor(0, 0, 255))
            l:ClearLines() eq(l:EnumLines(), 0) eq(l:SelectedLine(), 4294967295)
            eq(ConvertToCListWidget(l):EnumLines(), 0)
            eq(ConvertToCListWidget(root), nil)
            fails(function() return CListWidget(CImage("red"), "l", 1) end, "No matching overload"))"},
    });
}

TEST_F(ControlsLua, OptionsWindowDrivenFromLuaAndByThePointer) {
    wtest::PointerStub pointer;
    ASSERT_EQ("", Run(R"(
        heard = {}
        function on_action(window, action, sender)
            if not sender then return end  -- the window's own "load_template" and "init"
            local value = ""
            if action == "value_changed" then value = " " .. sender:GetValue()
            elseif action == "checked" then value = " " .. tostring(sender:IsChecked())
            elseif action == "line_selected" then value = " " .. sender:SelectedLine() end
            heard[#heard + 1] = action .. ":" .. sender:GetId() .. value
        end
        function take()
            local all = table.concat(heard, ";")
            heard = {}
            return all
        end
        options = CLuaWindow(templates:GetTemplate("options"), machine)
        root:AddWidget(options)
        vol = ConvertToCSliderWidget(options:GetWidget("vol"))
        full = ConvertToCCheckboxWidget(options:GetWidget("full"))
        bar = ConvertToCScrollWidget(options:GetWidget("bar"))
        names = ConvertToCListWidget(options:GetWidget("names"))
        eq(take(), "", "nothing reported while the window was made"))"));

    // Set from code, with the limits; every set is reported, also without a change.
    EXPECT_EQ("", Run(R"(
        eq(vol:GetValue(), 0.25)
        vol:SetValue(1.5) vol:SetValue(-2) vol:SetValue(0)
        full:Check(true)
        bar:SetValue(9) bar:SetValue(-1)
        names:SelectLine(3) names:SelectLine(3) names:SelectLine(7)
        eq(take(), "value_changed:vol 1;value_changed:vol 0;value_changed:vol 0;" ..
                   "value_changed:bar 7;value_changed:bar 0;line_selected:names 3;line_selected:names 3"))"));

    // The pointer: a click on the track's inner right edge, a drag of the
    // thumb back to the middle, a click on the box and on its caption, a
    // press on the back below the thumb, a press on the second line.
    root->MouseDown(190, 55, 0, 0);
    root->MouseDown(175, 45, 0, 0);
    root->MouseDrag(95, 45);
    root->MouseUp(95, 45, 0);
    root->MouseDown(15, 105, 0, 0);
    root->MouseDown(40, 105, 0, 0);
    root->MouseDown(305, 100, 0, 0);
    root->MouseDown(20, 230, 0, 0);
    EXPECT_EQ("", Run(R"(
        eq(take(), "value_changed:vol 1;value_changed:vol 0.5;checked:full false;checked:full true;" ..
                   "value_changed:bar 3;line_selected:names 1")
        eq(names:GetLine(names:SelectedLine()), "bob"))"));

    // The scroll bar's step buttons (a click each), the wheel over it and a
    // drag of its thumb (30 high at y = 16 + 20 for the value 2) by 20 pixels;
    // then a check box disabled by the script, whose box and caption ignore
    // clicks.
    auto click = [&](int x, int y) {
        pointer.MoveTo(x, y);
        root->MouseDown(x, y, 0, 0);
        root->MouseUp(x, y, 0);
    };
    click(305, 120);
    click(305, 5);
    pointer.MoveTo(305, 60);
    root->MouseWheel(1);
    pointer.MoveTo(305, 40);
    root->MouseDown(305, 40, 0, 0);
    pointer.MoveTo(305, 60);
    root->MouseDrag(305, 60);
    root->MouseUp(305, 60, 0);
    ASSERT_EQ("", Run("full:Disable(true)"));
    click(15, 105);
    click(40, 105);
    EXPECT_EQ("", Run(R"(
        eq(take(), "value_changed:bar 4;value_changed:bar 3;value_changed:bar 2;value_changed:bar 4")
        eq(full:IsChecked(), true) full:Disable(false))"));

    // Lines added by the script bring the list's scroll bar, which scrolls them.
    EXPECT_EQ("", Run(R"(for _, n in ipairs({"d", "e", "f"}) do names:AddLine(n) end eq(names:EnumLines(), 7))"));
    auto* window = dynamic_cast<wv::gui::CLuaWindow*>(root->FindWidget("options").get());
    ASSERT_NE(window, nullptr);
    auto* list = dynamic_cast<wv::gui::CListWidget*>(window->FindWidget("names").get());
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->GetScroll()->IsVisible());
    // The list's own bar: a click on its bottom button (the list is 110 high
    // at y = 200, the bar at x = 200), then the wheel over the lines.
    click(208, 300);
    EXPECT_EQ(list->GetScroll()->GetValue(), 1);
    EXPECT_EQ(list->GetOffset(), 20);
    pointer.MoveTo(50, 250);
    root->MouseWheel(-1);
    EXPECT_EQ(list->GetScroll()->GetValue(), 2);
    EXPECT_EQ(list->GetOffset(), 40);
    EXPECT_EQ("", Run(R"(eq(take(), "", "the list's own scroll bar reports to the list alone"))"));
    EXPECT_EQ(std::vector<std::string>(), machine->errors);
}

}  // namespace
}  // namespace luatest

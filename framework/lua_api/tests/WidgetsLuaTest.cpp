// The concrete widgets and windows from scripts: every constructor, the
// constants, property round trips, the methods, and the checked down-casts.
#include "framework/gui/widgets/CBaseWindow.h"
#include "framework/gui/widgets/CEditWidget.h"
#include "framework/gui/widgets/CHyperlinkWidget.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/lua_api/tests/LuaApiTestSupport.h"

namespace luatest {
namespace {

using wv::gui::CBaseWindow;

// Each test runs LuaApiTest's SetUp, then loads one template per widget kind into a global
// `templates` loader, so the constructors that take a template can be called from scripts.
class WidgetsLua : public LuaApiTest {
protected:
    void SetUp() override {
        LuaApiTest::SetUp();
        // The templates are written to a file whose path scripts see as the global `file`. Lookups
        // go by tag name: GetTemplate("window") finds the entry whose id is 'tw'.
        luabind::globals(L())["file"] = WriteTemplates(
            "<label text='from template' x='4'/>"
            "<link font='test' text='link'/>"
            "<image image='strip' mirrored='1'/>"
            "<edit font='test' image='red' text='typed'/>"
            "<button image='wide' label_font='test' label_text='Go'/>"
            "<window back='red' id='tw'/>"
            "<luawindow back='red' id='tlw' update='on_update'/>");
        // A fatal assertion in SetUp stops the test before its body runs, so no test works on a
        // half-loaded `templates`.
        ASSERT_EQ("", Run("templates = CLoader(false) templates:LoadFile(file)"));
    }
};

// Label flags form a bit set: wrap_text 1 plus fit_size 2 plus single_line 4 gives 7, and removing
// wrap_text leaves 6. The string reference "$7" is expected to expand to "Bob", and a colour set
// with three components reads back with alpha 255.
TEST_F(WidgetsLua, Labels) {
    RunAll({
        {"label", R"(
            eq(CLabelWidget.wrap_text, 1) eq(CLabelWidget.fit_size, 2) eq(CLabelWidget.single_line, 4)
            local l = CLabelWidget(CFont("test"), "hi", CLabelWidget.wrap_text, "l", 2)
            eq(l:GetTypeId(), "CLabelWidget") eq(l:GetId(), "l") eq(l:GetLayer(), 2)
            eq(l:GetText(), "hi")
            l:SetText("$7")
            eq(l:GetText(), "Bob", "string references expand")
            l:SetJustification(1) eq(l:GetJustification(), 1)
            l:SetJustification(-1) eq(l:GetJustification(), -1)
            l:SetColor(CColor(1, 2, 3))
            assert(l:GetColor() == CColor(1, 2, 3, 255))
            eq(l:GetFlags(), 1)
            l:AddFlags(CLabelWidget.fit_size + CLabelWidget.single_line) eq(l:GetFlags(), 7)
            l:RemFlags(CLabelWidget.wrap_text) eq(l:GetFlags(), 6)
            l:SetFlags(0) eq(l:GetFlags(), 0))"},
        {"label from a template", R"(
            local l = CLabelWidget(templates:GetTemplate("label"))
            eq(l:GetText(), "from template") eq(l:GetRect().mX, 4))"},
        {"hyperlink", R"(
            local h = CHyperlinkWidget(CFont("test"), "link", "h", 1)
            eq(h:GetTypeId(), "CHyperlinkWidget")
            h:SetJustification(1) eq(h:GetJustification(), 1)
            h:SetColor(1, CColor(9, 8, 7))
            h:SetColor(500, CColor(9, 8, 7))  -- ignored
            root:AddWidget(h)
            local t = CHyperlinkWidget(templates:GetTemplate("link"))
            eq(t:GetTypeId(), "CHyperlinkWidget"))"},
    });
    // The hyperlink the script added to root is found by its id "h" and down-cast, so its C++
    // state can be checked directly.
    auto* link = dynamic_cast<wv::gui::CHyperlinkWidget*>(root->FindWidget("h").get());
    ASSERT_NE(nullptr, link);
    // The out-of-range SetColor(500, ...) must leave the three-entry array as it was, and index 1
    // must hold the colour the script set.
    ASSERT_EQ(3u, link->GetColors().size());  // one per state
    EXPECT_EQ(Brisk::Color(9, 8, 7), link->GetColors()[1]);
}

// Made from an id or a CImage, the widget takes the image's width (8 for "strip", 200 for "wide").
// SetImage later keeps the old size, and GetImage returns the widget's own image, so changes made
// through it stick.
TEST_F(WidgetsLua, ImageWidget) {
    RunAll({
        {"constructors", R"(
            local a = CImageWidget("strip", "a", 1)
            eq(a:GetImage():GetImageId(), "strip") eq(a:GetRect().mWidth, 8)
            local b = CImageWidget(CImage("wide"), "b", 2)
            eq(b:GetImage():GetImageId(), "wide") eq(b:GetRect().mWidth, 200)
            local c = CImageWidget(templates:GetTemplate("image"))
            eq(c:GetImage():GetFlags(), CImage.mirrored)
            eq(c:GetTypeId(), "CImageWidget"))"},
        {"set image", R"(
            local w = CImageWidget("strip", "w", 1)
            w:SetImage("red")
            eq(w:GetImage():GetImageId(), "red")
            w:SetImage(CImage("blue"))
            eq(w:GetImage():GetImageId(), "blue")
            eq(w:GetRect().mWidth, 8, "size unchanged"))"},
        {"the widget's own image", R"(
            local w = CImageWidget("strip", "w", 1)
            w:GetImage():SetAngle(1.5)
            eq(w:GetImage():GetAngle(), 1.5))"},
    });
    // The image reference keeps its widget alive.
    EXPECT_EQ("", Run(R"(
        image = CImageWidget("strip", "w", 1):GetImage()
        collectgarbage()
        image:SetScale(3)
        eq(image:GetScale(), 3)
        image = nil
        collectgarbage())"));
}

// The edit widget comes from a template with no id, so once the script adds it to root, C++ finds
// it with FindWidget(""). The constructor call with CIntInsets is expected to fail overload
// resolution.
TEST_F(WidgetsLua, Edit) {
    RunAll({
        {"edit", R"(
            eq(CEditWidget.color_text, 0) eq(CEditWidget.color_selected_text, 1) eq(CEditWidget.color_selection, 2)
            local e = CEditWidget(templates:GetTemplate("edit"))
            eq(e:GetTypeId(), "CEditWidget")
            eq(e:GetText(), "typed")
            e:SetText("abc") eq(e:GetText(), "abc")
            e:SetColor(CEditWidget.color_selection, CColor(1, 2, 3))
            e:SelectText(0, 2)
            e:SetJustification(1)
            e:Activate(true)
            root:AddWidget(e))"},
        {"float insets cannot come from a script", R"(
            fails(function() return CEditWidget("t", CImage("red"), CFont("test"), CIntInsets(0, 0, 0, 0), "e", 1) end,
                  "No matching overload"))"},
    });
    // These checks read back on the C++ object what the script set: activation, the selection from
    // 0 to 2, and the selection colour.
    auto* edit = dynamic_cast<wv::gui::CEditWidget*>(root->FindWidget("").get());
    ASSERT_NE(nullptr, edit);
    EXPECT_TRUE(edit->IsActive());
    EXPECT_EQ(0, edit->GetSelectionStart());
    EXPECT_EQ(2, edit->GetSelectionEnd());
    EXPECT_EQ(Brisk::Color(1, 2, 3), edit->GetColor(wv::gui::CEditWidget::color_selection));
}

// DisableButton switches the state between disabled (3) and normal (0). SetText with a second
// argument of 1 is expected to widen the rect past 50 to fit the longer caption.
TEST_F(WidgetsLua, Button) {
    RunAll({
        {"button", R"(
            eq(CButtonWidget.normal, 0) eq(CButtonWidget.over, 1) eq(CButtonWidget.pressed, 2)
            eq(CButtonWidget.disabled, 3) eq(CButtonWidget.state_count, 4)
            local b = CButtonWidget(CImage("wide"), CFont("test"), "OK", "b", 1)
            eq(b:GetTypeId(), "CButtonWidget")
            eq(b:GetState(), CButtonWidget.normal)
            b:DisableButton(true) eq(b:GetState(), CButtonWidget.disabled)
            b:DisableButton(false) eq(b:GetState(), CButtonWidget.normal)
            b:SetText("a much longer caption", 1)
            assert(b:GetRect().mWidth > 50, "grown to its text")
            local t = CButtonWidget(templates:GetTemplate("button"))
            eq(t:GetState(), CButtonWidget.normal))"},
    });
}

// The stub host stands in for the application around CBaseWindow. RunLoopPass returns true on its
// first two calls and false from the third on, and the client area is 800 by 600.
TEST_F(WidgetsLua, Windows) {
    struct Host : CBaseWindow::CHost {
        int passes = 0;
        bool RunLoopPass() override { return ++passes < 3; }
        bool HasWidgetManager() const override { return true; }
        bool GetClientSize(int& w, int& h) const override {
            w = 800;
            h = 600;
            return true;
        }
    } host;
    // The host pointer is static in CBaseWindow and points at this local object, so it must be
    // reset to null before the test returns.
    CBaseWindow::SetHost(&host);
    // Each handler appends a string to the global `calls`, so the C++ side can later check which
    // handlers ran and in what order.
    ASSERT_EQ("", Run(R"(
        calls = {}
        function on_update(window, elapsed) calls[#calls + 1] = window:GetId() .. " update " .. elapsed end
        function on_any(window, action, sender) calls[#calls + 1] = window:GetId() .. " " .. action end
        function on_ok(window, action, sender) calls[#calls + 1] = window:GetId() .. " ok " .. sender:GetId() end)"));
    // In the base window case, the result passed to ReturnResult beforehand is what WaitForResult
    // returns, and the window has no parent after the wait. Close detaches it the same way.
    RunAll({
        {"base window", R"(
            local w = CBaseWindow(CImage("red"), "w", 1)
            eq(w:GetTypeId(), "CBaseWindow") eq(w:GetRect().mWidth, 20)
            root:AddWidget(w)
            w:ReturnResult(5)
            eq(w:WaitForResult(true), 5)
            eq(w:GetParent(), nil, "removed after the wait")
            root:AddWidget(w)
            w:Close()
            eq(w:GetParent(), nil)
            local t = CBaseWindow(templates:GetTemplate("window"))
            eq(t:GetId(), "tw"))"},
        {"lua window", R"(
            local w = CLuaWindow(machine, CImage("red"), "lw", 1)
            eq(w:GetTypeId(), "CLuaWindow")
            w:SetUpdateHandler("on_update")
            w:SetGenericActionHandler("on_any")
            w:SetActionHandler("on_ok", "ok", "pressed")
            root:AddWidget(w)
            local t = CLuaWindow(templates:GetTemplate("luawindow"), machine)
            eq(t:GetId(), "tlw"))"},
    });
    CBaseWindow::SetHost(nullptr);
    // Empties `calls` so that only the events fired below are counted.
    ASSERT_EQ("", Run("calls = {}"));
    auto window = root->FindWidget("lw");
    // Updating root reaches the Lua window it holds, which calls on_update with an elapsed time of
    // 10.
    root->Update(10);
    auto* lw = static_cast<wv::gui::CLuaWindow*>(window.get());
    lw->OnAction("pressed", lw);  // a sender with another id: the generic handler
    // A plain widget with the id "ok" matches the handler registered for "ok" and "pressed", so
    // on_ok runs instead of the generic handler.
    wv::gui::CBaseWidget ok("ok", 1);
    lw->OnAction("pressed", &ok);
    // The expected order is update, then generic action, then specific action. An empty error list
    // shows that no handler raised a Lua error.
    EXPECT_EQ("", Run(R"(eq(table.concat(calls, ";"), "lw update 10;lw pressed;lw ok ok"))"));
    EXPECT_EQ(std::vector<std::string>(), machine->errors);
}

// Each ConvertTo* function returns its argument when it is of the named class or a class derived
// from it, and nil for any other widget or for nil. An argument that is not a widget at all, such
// as a CColor, fails with no matching overload.
TEST_F(WidgetsLua, DownCastsAreChecked) {
    RunAll({
        {"matching and derived classes", R"(
            local label = CLabelWidget(CFont("test"), "x", 0, "label", 1)
            local lw = CLuaWindow(machine, CImage("red"), "lw", 1)
            eq(ConvertToCLabelWidget(label):GetText(), "x")
            eq(ConvertToCLuaWindow(lw):GetId(), "lw")
            eq(ConvertToCBaseWindow(lw):GetId(), "lw")
            eq(ConvertToCWidgetComposition(lw):GetId(), "lw")
            eq(ConvertToCImageWidget(CImageWidget("red", "i", 1)):GetId(), "i")
            eq(ConvertToCEditWidget(CEditWidget(templates:GetTemplate("edit"))):GetText(), "typed")
            eq(ConvertToCButtonWidget(CButtonWidget(CImage("wide"), CFont("test"), "OK", "b", 1)):GetState(), 0)
            root:AddWidget(label)
            eq(ConvertToCLabelWidget(root:GetWidget("label")):GetId(), "label"))"},
        {"wrong classes give nil", R"(
            local label = CLabelWidget(CFont("test"), "x", 0, "label", 1)
            eq(ConvertToCButtonWidget(label), nil)
            eq(ConvertToCWidgetComposition(label), nil)
            eq(ConvertToCLuaWindow(CBaseWindow(CImage("red"), "w", 1)), nil)
            eq(ConvertToCEditWidget(root), nil)
            eq(ConvertToCImageWidget(CBaseWidget("b", 1)), nil)
            eq(ConvertToCBaseWindow(CButtonWidget(CImage("wide"), CFont("test"), "OK", "b", 1)), nil)
            eq(ConvertToCLabelWidget(nil), nil)
            fails(function() ConvertToCLabelWidget(CColor(1, 2, 3)) end, "No matching overload"))"},
    });
}

}  // namespace
}  // namespace luatest

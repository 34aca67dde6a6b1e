// Windows and Lua windows: handlers named in templates run in a real Lua
// machine, dragging, modality, and the nested wait for a result.
#include <fstream>
#include <functional>

#include "framework/gui/CLoader.h"
#include "framework/gui/CWidgetFactory.h"
#include "framework/gui/widgets/CBaseWindow.h"
#include "framework/gui/widgets/CButtonWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"
#include "framework/lua/CFileWatcher.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"
#include "platform/testing/TempFolder.h"

using wv::gui::CBaseWidget;
using wv::gui::CBaseWindow;
using wv::gui::CImage;
using wv::gui::CLuaWindow;
using wv::gui::CWidgetComposition;
using namespace wtest;

namespace {

using Strings = std::vector<std::string>;

// A Lua machine that counts its error reports instead of showing boxes, with
// the few window classes the handlers below use.
class TestLua : public wv::lua::CLua {
public:
    TestLua() : CLua("window_test_lua", false) {
        lua_State* L = GetState();
        luabind::module(L)[luabind::class_<CBaseWidget>("CBaseWidget").def("GetId", &CBaseWidget::GetId),
                           luabind::class_<CWidgetComposition, CBaseWidget>("CWidgetComposition"),
                           luabind::class_<CBaseWindow, CWidgetComposition>("CBaseWindow")
                               .def("Close", &CBaseWindow::Close)
                               .def("ReturnResult", &CBaseWindow::ReturnResult),
                           luabind::class_<CLuaWindow, CBaseWindow>("CLuaWindow")];
        RunString(
            "calls = {}\n"
            "function note(text) calls[#calls + 1] = text end\n"
            "function name(w) if w == nil then return 'nil' end return w:GetId() end\n");
    }
    void OnError(lua_State*, const std::exception*) override { errors.push_back(GetErrorMessage()); }
    // The notes of the handlers since the last call.
    Strings TakeCalls() {
        Strings out;
        lua_State* L = GetState();
        lua_getglobal(L, "calls");
        const int n = int(luaL_len(L, -1));
        for (int i = 1; i <= n; ++i) {
            lua_rawgeti(L, -1, i);
            out.push_back(lua_tostring(L, -1));
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
        RunString("calls = {}");
        return out;
    }
    Strings errors;
};

// The application's loop as the window sees it: each pass runs one update
// tick and one frame update of the tree, then lets Lua collect its garbage.
class FakeHost : public CBaseWindow::CHost {
public:
    bool RunLoopPass() override {
        ++passes;
        if (passes > 100) return false;
        root->Update(10);
        if (lua) lua->RunString("collectgarbage()");
        root->UpdateF(1);
        return true;
    }
    bool HasWidgetManager() const override { return true; }
    bool GetClientSize(int& w, int& h) const override {
        w = 800;
        h = 600;
        return true;
    }
    std::shared_ptr<CWidgetComposition> root = std::make_shared<CWidgetComposition>("root", 1);
    TestLua* lua = nullptr;
    int passes = 0;
};

class WindowTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        host.lua = &lua;
        CBaseWindow::SetHost(&host);
    }
    void TearDown() override {
        CBaseWindow::SetHost(nullptr);
        WidgetTest::TearDown();
    }
    // Presses and releases the left button at a point of the root.
    void Click(int x, int y) {
        host.root->MouseDown(x, y, 0, 0);
        host.root->MouseUp(x, y, 0);
    }
    TestLua lua;
    FakeHost host;
};

const char* const kDialog =
    "<dialog back='grey' width='300' height='200' lua='window_test_lua' generic_handler='g' id='dlg'>"
    "  <button_widget id='ok' image='wide' x='10' y='10'/>"
    "  <button_widget id='x' image='wide' x='100' y='10'/>"
    "  <handler action='pressed' widget_id='ok' function='f1'/>"
    "  <handler action='pressed' widget_id='ok' function='f2'/>"
    "  <handler action='init' function='on_init'/>"
    "</dialog>";

TEST_F(WindowTest, TemplateHandlersRunInLua) {
    lua.RunString(
        "function g(w, action, sender) note('g ' .. name(w) .. ' ' .. action .. ' ' .. name(sender)) end\n"
        "function f1(w, action, sender) note('f1') end\n"
        "function f2(w, action, sender) note('f2 ' .. action .. ' ' .. name(sender)) end\n"
        "function on_init(w, action, sender) note('init ' .. name(w) .. ' ' .. name(sender)) end\n");
    auto window = std::make_shared<CLuaWindow>(Template(kDialog, "dialog"));
    EXPECT_EQ(lua.TakeCalls(), (Strings{"g dlg load_template nil", "init dlg nil"}));
    EXPECT_EQ(window->GetLuaMachine(), &lua);
    ASSERT_EQ(window->GetHandlers().at("pressed").size(), 1u);
    EXPECT_EQ(window->GetRect(), Brisk::FRect(0, 0, 300, 200));
    // Not set in the template: modal and moveable, as a window from an image.
    EXPECT_TRUE(window->IsModal());
    EXPECT_TRUE(window->IsMoveable());
    host.root->AddWidget(window);
    EXPECT_EQ(lua.TakeCalls(), (Strings{"g dlg on_add nil"}));

    Click(20, 20);
    EXPECT_EQ(lua.TakeCalls(), (Strings{"g dlg down ok", "f2 pressed ok"}));
    Click(110, 20);
    EXPECT_EQ(lua.TakeCalls(), (Strings{"g dlg down x", "g dlg pressed x"}));
    EXPECT_TRUE(lua.errors.empty()) << lua.errors.front();

    // Handlers added by a script replace those of the same action and sender.
    window->SetActionHandler("f1", "ok", "pressed");
    Click(20, 20);
    EXPECT_EQ(lua.TakeCalls(), (Strings{"g dlg down ok", "f1"}));
}

TEST_F(WindowTest, UpdateAndKeyHandlers) {
    lua.RunString(
        "function upd(w, elapsed) note('upd ' .. elapsed) end\n"
        "function key(w, code, modifiers) note('key ' .. code .. ' ' .. modifiers) end\n");
    auto window = std::make_shared<CLuaWindow>(
        Template("<w lua='window_test_lua' update='upd' on_key_handler='key' disabled='1'/>", "w"));
    window->Update(10);
    window->KeyDown(65, 4);
    EXPECT_EQ(lua.TakeCalls(), (Strings{"upd 10", "key 65 4"}));
}

TEST_F(WindowTest, MissingHandlerIsReportedOnceAndErrorsDoNotStopTheWindow) {
    auto window = std::make_shared<CLuaWindow>(Template("<w lua='window_test_lua' update='later'/>", "w"));
    for (int i = 0; i < 3; ++i) window->Update(10);
    EXPECT_EQ(lua.errors.size(), 1u);
    // Defined by a script afterwards, it runs.
    lua.RunString("function later(w, e) note('later') end");
    window->Update(10);
    EXPECT_EQ(lua.TakeCalls(), Strings{"later"});

    // A handler that fails is reported every time; the window goes on.
    lua.RunString("function later(w, e) note('before'); error('broken') end");
    window->Update(10);
    window->Update(10);
    EXPECT_EQ(lua.errors.size(), 3u);
    EXPECT_EQ(lua.TakeCalls(), (Strings{"before", "before"}));

    // A record without a function still takes its action (the generic
    // handler does not get it) and fails like a missing handler; actions
    // without a record go to the generic handler.
    lua.RunString("function g(w, action) note('g ' .. action) end");
    auto blank = std::make_shared<CLuaWindow>(
        Template("<w lua='window_test_lua' generic_handler='g'><handler action='a'/></w>", "w"));
    lua.TakeCalls();
    lua.errors.clear();
    blank->OnAction("a", nullptr);
    EXPECT_EQ(lua.errors.size(), 1u);
    blank->OnAction("b", nullptr);
    EXPECT_EQ(lua.TakeCalls(), Strings{"g b"});

    // Without a machine nothing is called.
    CLuaWindow alone;
    alone.SetUpdateHandler("later");
    alone.Update(10);
    EXPECT_TRUE(lua.TakeCalls().empty());
}

TEST_F(WindowTest, WaitForResultSurvivesCloseAndReturnInTheSamePass) {
    lua.RunString(
        "passes = 0\n"
        "function upd(w, e) passes = passes + 1; if passes == 3 then w:ReturnResult(2); w:Close() end end\n");
    std::weak_ptr<CLuaWindow> watch;
    CLuaWindow* raw = nullptr;
    {
        auto window = std::make_shared<CLuaWindow>(Template("<w lua='window_test_lua' update='upd'/>", "w"));
        host.root->AddWidget(window);
        watch = window;
        raw = window.get();
    }
    EXPECT_EQ(raw->WaitForResult(true), 2);
    EXPECT_EQ(host.passes, 3);
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(host.root->GetChildren().empty());

    // A result already there returns after one pass; `remove` takes the window out.
    auto second = std::make_shared<CLuaWindow>();
    host.root->AddWidget(second);
    second->ReturnResult(7);
    host.passes = 0;
    EXPECT_EQ(second->WaitForResult(true), 7);
    EXPECT_EQ(host.passes, 1);
    EXPECT_EQ(second->GetParent(), nullptr);
}

TEST_F(WindowTest, DraggingKeepsFiftyPixelsOnScreen) {
    auto window = std::make_shared<CBaseWindow>(CImage("grey"), "win", 1);
    window->Resize(200, 100);
    window->MoveTo(100, 100);
    auto button = std::make_shared<wv::gui::CButtonWidget>(CImage("wide"), wv::gui::CFont(), "", "b", 0);
    button->MoveTo(150, 10);
    window->AddWidget(button);
    host.root->AddWidget(window);
    EXPECT_EQ(window->GetBackImage()->GetRect(), Brisk::FRect(0, 0, 200, 100));

    // On a child: taken, no drag. Right button or outside: not taken, no drag.
    EXPECT_TRUE(window->MouseDown(260, 120, 0, 0));
    EXPECT_FALSE(window->IsDragging());
    EXPECT_FALSE(window->MouseDown(110, 110, 1, 0));
    EXPECT_FALSE(window->IsDragging());
    EXPECT_FALSE(window->MouseDown(10, 10, 0, 0));

    EXPECT_TRUE(window->MouseDown(110, 120, 0, 0));
    EXPECT_TRUE(window->IsDragging());
    window->MouseDrag(150, 130);
    EXPECT_EQ(window->GetRect().x, 140);
    EXPECT_EQ(window->GetRect().y, 110);
    window->MouseDrag(-900, 2000);
    EXPECT_EQ(window->GetRect().x, 50 - 200);
    EXPECT_EQ(window->GetRect().y, 600 - 50);
    window->MouseUp(0, 0, 0);
    EXPECT_FALSE(window->IsDragging());
    window->MouseDrag(300, 300);
    EXPECT_EQ(window->GetRect().x, -150);

    // A window that is not moveable never drags.
    window->SetMoveable(false);
    window->MoveTo(100, 100);
    window->MouseDown(110, 120, 0, 0);
    window->MouseDrag(150, 130);
    EXPECT_EQ(window->GetRect().x, 100);
}

TEST_F(WindowTest, ModalWindowTakesAllInputFromSiblingsBelow) {
    auto below = std::make_shared<ActionLog>();
    auto under = std::make_shared<wv::gui::CButtonWidget>(CImage("wide"), wv::gui::CFont(), "", "under", 0);
    below->AddWidget(under);
    host.root->AddWidget(below);
    auto window = std::make_shared<CLuaWindow>(Template("<w back='grey' x='500'/>", "w"));
    host.root->AddWidget(window);
    below->Take();
    Click(10, 10);
    EXPECT_TRUE(below->Take().empty());
    // Without the modal window the press reaches the button below.
    window->SetModal(false);
    Click(10, 10);
    EXPECT_EQ(below->Take(), (Strings{"down:under", "pressed:under"}));

    auto plain = std::make_shared<CBaseWindow>(Template("<w back='grey'/>", "w"));
    EXPECT_FALSE(plain->IsModal());
    EXPECT_FALSE(plain->IsMoveable());
    EXPECT_EQ(plain->GetTypeId(), "CBaseWindow");
    EXPECT_EQ(window->GetTypeId(), "CLuaWindow");
}

TEST_F(WindowTest, LuaWindowKeywordThroughTheFactory) {
    auto panel = std::make_shared<CWidgetComposition>("panel", 1);
    panel->LoadFromTemplate(Template(
        "<p><lua_window id='win' back='grey' lua='window_test_lua'><edit_widget id='name' font='test'/>"
        "</lua_window></p>",
        "p"));
    auto window = std::dynamic_pointer_cast<CLuaWindow>(panel->FindWidget("win"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetLuaMachine(), &lua);
    EXPECT_TRUE(window->FindWidget("name"));
}

// A window built from a template whose file changes is built again from the
// new template: its children are rebuilt, "load_template" (not "init") is
// reported once more, and the handlers it had stay beside the file's new ones.
TEST_F(WindowTest, TemplateWindowIsReloadedLive) {
    wv::CFileWatcher::SetDisabled(false);
    platform::TempFolder folder("window_reload_");
    const std::string file = (folder.Path() / "w.xml").string();
    auto write = [&](const std::string& children) {
        std::ofstream(file) << "<templates><w lua='window_test_lua' generic_handler='g' width='300' height='200'>"
                            << children << "</w></templates>";
    };
    write("<button_widget id='ok' image='wide'/><handler action='pressed' widget_id='ok' function='f1'/>");
    lua.RunString(
        "function g(w, action, sender) note('g ' .. action .. ' ' .. name(sender)) end\n"
        "function f1(w, action, sender) note('f1 ' .. action .. ' ' .. name(sender)) end\n"
        "function f2(w, action, sender) note('f2 ' .. action .. ' ' .. name(sender)) end\n");
    {
        wv::gui::CLoader loader(true);
        loader.LoadFile(file);
        auto window = std::make_shared<CLuaWindow>(loader.GetTemplate("w"));
        host.root->AddWidget(window);
        window->SetActionHandler("f2", "x", "pressed");
        EXPECT_EQ(lua.TakeCalls(), (Strings{"g load_template nil", "g init nil", "g on_add nil"}));

        write("<button_widget id='x' image='wide' x='60'/><handler action='down' widget_id='x' function='f1'/>");
        loader.GetWatcher().MarkChanged({file});
        loader.UpdateFileChanges();
        EXPECT_EQ(lua.TakeCalls(), Strings{"g load_template nil"});
        EXPECT_FALSE(window->FindWidget("ok"));
        ASSERT_TRUE(window->FindWidget("x"));
        EXPECT_EQ(window->GetHandlers().at("pressed").size(), 2u);
        Click(70, 20);
        EXPECT_EQ(lua.TakeCalls(), (Strings{"f1 down x", "f2 pressed x"}));
        EXPECT_TRUE(lua.errors.empty()) << lua.errors.front();
    }
    wv::CFileWatcher::SetDisabled(true);
}

}  // namespace

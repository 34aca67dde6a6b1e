/*
 * Tests of the bridge between the engine's WidgetManager and the framework widget tree. The
 * fixture mounts a CBriskWidgetAgent on an 800 x 600 manager with a recording child. Each test
 * drives either the agent's engine widget directly or the manager, then compares the child's log
 * entries ("child:Event args") with the calls expected. The cursor tests also go through the
 * CCursorManager singleton, whose application pointer TearDown clears so that no fake outlives its
 * test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/app/WidgetManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/tests/FrameworkWidgetTestSupport.h"

using namespace fwtest;
using wv::gui::CBriskWidgetAgent;
using wv::gui::CCursorManager;
using wv::gui::CWidgetComposition;

namespace {

// Records the cursor kinds the manager hands to its host, so a test can see what reached the host
// side.
struct FakeHost : Brisk::WidgetManagerHost {
    std::vector<int> cursorKinds;
    void SetCursorKind(int kind) override { cursorKinds.push_back(kind); }
    bool Is3DMode() const override { return false; }
};

// Reports a fixed pointer position of (11, 22), which the cursor test checks as the sum 33.
struct FakeApplication : CCursorManager::CApplication {
    std::vector<int> kinds;
    void SetCursorKind(int kind) override { kinds.push_back(kind); }
    void GetMousePosition(int& x, int& y) const override {
        x = 11;
        y = 22;
    }
};

// A manager of an 800 x 600 screen with an agent mounted on it and one
// recording child covering the screen.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        manager = std::make_unique<Brisk::WidgetManager>(&host);
        // The screen size is set before the agent is created, and the agent then reports the whole
        // 800 x 600 rect. The log is cleared last so that mounting leaves no entries in it.
        manager->SetScreenSize(800, 600);
        agent = std::make_shared<CBriskWidgetAgent>(manager.get());
        child = std::make_shared<RecordingWidget>(&log, "child", 1);
        child->Resize(800, 600);
        agent->AddWidget(child);
        log.clear();
    }
    void TearDown() override { CCursorManager::Instance().SetApplication(nullptr); }

    CBriskWidgetAgent::AgentWidget* Engine() { return agent->GetEngineWidget(); }
    // The log without entries of the given kind of call.
    Log Without(const std::string& name) {
        // Filters on the ":Name " part of an entry, so Without("MouseMove") drops "child:MouseMove
        // 5 6" but keeps "child:MouseDown 3 4 0 0".
        Log out;
        for (const auto& e : log)
            if (e.find(":" + name + " ") == std::string::npos) out.push_back(e);
        return out;
    }

    FakeHost host;
    std::unique_ptr<Brisk::WidgetManager> manager;
    std::shared_ptr<CBriskWidgetAgent> agent;
    Log log;
    std::shared_ptr<RecordingWidget> child;
};

}  // namespace

TEST_F(Bridge, AgentCoversTheScreenAndHoldsTheFocus) {
    EXPECT_EQ(agent->GetRect(), Brisk::FRect(0, 0, 800, 600));
    EXPECT_EQ(Engine()->GetBounds(), Brisk::Rect(0, 0, 800, 600));
    EXPECT_EQ(manager->GetChildren().size(), 1u);
    // The engine widget is the manager's only child and takes the focus, so key events reach the
    // framework tree.
    EXPECT_EQ(manager->GetFocusWidget(), Engine());
    EXPECT_EQ(agent->GetId(), "");
    EXPECT_EQ(agent->GetTypeId(), "CWidgetComposition");

    // Clearing detaches the engine widget but keeps the manager pointer. Setting the manager again
    // remounts it, and destroying the agent removes the engine widget.
    agent->ClearWidgetManager();
    EXPECT_TRUE(manager->GetChildren().empty());
    EXPECT_EQ(agent->GetWidgetManager(), manager.get());
    agent->SetWidgetManager(manager.get());
    EXPECT_EQ(manager->GetChildren().size(), 1u);
    agent.reset();
    EXPECT_TRUE(manager->GetChildren().empty());
}

TEST_F(Bridge, ManagerGoingFirstLeavesTheAgentSafe) {
    // The manager goes first here, so the agent's later clear and destruction must not touch it.
    manager.reset();
    agent->ClearWidgetManager();
    agent.reset();  // ASan reports any use of the gone manager
}

// In OnPress and OnRelease the sign of the last argument picks the button and its size picks the
// clicks: 1 is left, -1 right, 3 middle, and 2 a left double click. Logged MouseDown fields are x,
// y, button (0 left, 1 right, 2 middle) and the modifier mask. Only left double clicks add a
// MouseDoubleClick entry.
TEST_F(Bridge, ClicksBecomeButtonsAndDoubleClicks) {
    using Call = std::function<void(CBriskWidgetAgent::AgentWidget*)>;
    struct Case {
        const char* name;
        Call call;
        Log expected;
    } cases[] = {
        {"press left", [](auto* w) { w->OnPress(3, 4, 1); }, {"child:MouseDown 3 4 0 0"}},
        {"press left double", [](auto* w) { w->OnPress(3, 4, 2); },
         {"child:MouseDown 3 4 0 0", "child:MouseDoubleClick 3 4"}},
        {"press right", [](auto* w) { w->OnPress(3, 4, -1); }, {"child:MouseDown 3 4 1 0"}},
        {"press right double", [](auto* w) { w->OnPress(3, 4, -2); }, {"child:MouseDown 3 4 1 0"}},
        {"press middle", [](auto* w) { w->OnPress(3, 4, 3); }, {"child:MouseDown 3 4 2 0"}},
        {"button down double left", [](auto* w) { w->OnButtonDown(3, 4, 0, 2); },
         {"child:MouseDown 3 4 0 0", "child:MouseDoubleClick 3 4"}},
        {"button down double right", [](auto* w) { w->OnButtonDown(3, 4, 1, 2); }, {"child:MouseDown 3 4 1 0"}},
        {"release left", [](auto* w) { w->OnRelease(3, 4, 1); }, {"child:MouseUp 3 4 0"}},
        {"release right", [](auto* w) { w->OnRelease(3, 4, -2); }, {"child:MouseUp 3 4 1"}},
        {"release middle", [](auto* w) { w->OnRelease(3, 4, 3); }, {"child:MouseUp 3 4 2"}},
        {"release at", [](auto* w) { w->OnReleaseAt(3, 4); }, {"child:MouseUp 3 4 0"}},
        {"button up", [](auto* w) { w->OnButtonUp(3, 4, 2, 1); }, {"child:MouseUp 3 4 2"}},
        {"wheel", [](auto* w) { w->OnWheel(-120); }, {"child:MouseWheel -120"}},
        {"drag", [](auto* w) { w->OnPointerDrag(5, 6); }, {"child:MouseDrag 5 6", "child:MouseMove 5 6"}},
        {"char", [](auto* w) { w->OnChar('x'); }, {"child:KeyChar 120 0"}},
        {"key up", [](auto* w) { w->OnKeyReleased(27); }, {"child:KeyUp 27 0"}},
    };
    for (const Case& c : cases) {
        log.clear();
        c.call(Engine());
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

// Per the cases, held keys 0x11, 0x12 and 0x10 add 1, 2 and 4 to the mask, so all three together
// give 7, while 0xA0 adds nothing.
TEST_F(Bridge, ModifierMaskComesFromTheKeyTable) {
    struct Case {
        std::vector<int> held;
        int mask;
    } cases[] = {
        {{}, 0}, {{0x11}, 1}, {{0x12}, 2}, {{0x10}, 4}, {{0x10, 0x11}, 5}, {{0x10, 0x11, 0x12}, 7}, {{0xA0}, 0},
    };
    for (const Case& c : cases) {
        // Clearing the key table first keeps the keys held in one case from reaching the next.
        manager->ClearKeyTable();
        for (int key : c.held) manager->KeyPressed(key);
        log.clear();
        // Key 65 is pressed after the held ones, so its own KeyDown already carries the mask, as
        // do the press and the typed character after it.
        manager->KeyPressed(65);
        Engine()->OnPress(1, 1, 1);
        manager->CharTyped('a');
        const std::string m = std::to_string(c.mask);
        EXPECT_EQ(log, (Log{"child:KeyDown 65 " + m, "child:MouseDown 1 1 0 " + m, "child:KeyChar 97 " + m}))
            << c.held.size();
    }
}

TEST_F(Bridge, TicksBecomeMillisecondsAndRepaint) {
    Engine()->SetInvalidated(false);
    Engine()->Tick();
    EXPECT_TRUE(Engine()->IsInvalidated());
    Engine()->SetInvalidated(false);
    Engine()->TickFraction(1.5f);
    EXPECT_TRUE(Engine()->IsInvalidated());
    EXPECT_EQ(log, (Log{"child:Update 10", "child:UpdateF 15"}));
    log.clear();
    manager->TickAll();
    manager->TickAllFraction(0.25f);
    EXPECT_EQ(log, (Log{"child:Update 10", "child:UpdateF 2.5"}));
}

// Pausing is counted: two Pause(true) calls need two Pause(false) calls before time runs again. An
// extra Pause(false) leaves the counter at 0 rather than below it, and input is delivered
// throughout.
TEST_F(Bridge, PauseStopsTimeButNotInput) {
    auto ticks = [&] {
        log.clear();
        Engine()->Tick();
        Engine()->TickFraction(1);
        return log.size();
    };
    agent->Pause(true);
    agent->Pause(true);
    EXPECT_EQ(ticks(), 0u);
    agent->Pause(false);
    EXPECT_EQ(ticks(), 0u);
    Engine()->OnPress(1, 1, 1);
    EXPECT_EQ(log, (Log{"child:MouseDown 1 1 0 0"}));
    agent->Pause(false);
    EXPECT_EQ(ticks(), 2u);
    agent->Pause(false);
    EXPECT_EQ(agent->GetPauseCounter(), 0);
    agent->Pause(true);
    EXPECT_TRUE(agent->IsPaused());
}

TEST_F(Bridge, PaintFillsBlackThenDrawsTheTree) {
    struct Red : wv::gui::CBaseWidget {
        Red() : CBaseWidget("red", 5) {}
        void Draw(Brisk::Graphics* g) override {
            g->SetColor(Brisk::Color(255, 0, 0, 255));
            // A widget draws itself at its own place in its parent's coordinates.
            g->FillRect(wv::gui::TruncateToInt(x), wv::gui::TruncateToInt(y), 3, 2);
        }
    };
    // The screen shrinks to 20 x 10 and the agent is mounted again; the last pixel, 199, is then
    // expected to be black like the first.
    manager->SetScreenSize(20, 10);
    agent->SetWidgetManager(manager.get());
    auto red = std::make_shared<Red>();
    red->MoveTo(5, 2);
    agent->AddWidget(red);
    Brisk::MemoryImage image;
    std::vector<uint32_t> white(200, 0xFFFFFFFFu);
    ASSERT_TRUE(image.SetBits(white.data(), 20, 10));
    Brisk::Graphics g(&image);
    Engine()->Paint(&g);
    const uint32_t* px = image.Bits();
    EXPECT_EQ(px[0], 0xFF000000u);
    // The red 3 x 2 block starts at (5, 2), so pixels (5, 2) and (7, 3) are red while (5, 4), one
    // row below it, stays black. Pixels read as 0xAARRGGBB.
    EXPECT_EQ(px[2 * 20 + 5], 0xFFFF0000u);
    EXPECT_EQ(px[3 * 20 + 7], 0xFFFF0000u);
    EXPECT_EQ(px[4 * 20 + 5], 0xFF000000u);
    EXPECT_EQ(px[199], 0xFF000000u);
    // A depth of 0 shows that the graphics states saved during Paint were all restored.
    EXPECT_EQ(g.GetStateDepth(), 0u);
}

TEST_F(Bridge, ClickReachesAWidgetTwoCompositionsDeepInLocalCoordinates) {
    auto outer = std::make_shared<CWidgetComposition>("outer", 2);
    auto inner = std::make_shared<CWidgetComposition>("inner", 1);
    auto deep = std::make_shared<RecordingWidget>(&log, "deep", 1);
    outer->MoveTo(100, 50);
    inner->MoveTo(10, 10);
    agent->AddWidget(outer);
    outer->AddWidget(inner);
    inner->AddWidget(deep);
    // The full-screen child stops logging, so only the deep widget's entries remain.
    child->log = nullptr;
    manager->PointerMoved(130, 75);
    manager->PointerPressed(130, 75, 1);
    manager->PointerReleased(130, 75, 1);
    // Local coordinates subtract each composition's offset: 130 - 100 - 10 = 20 and 75 - 50 - 10 =
    // 15.
    EXPECT_EQ(log, (Log{"deep:MouseMove 20 15", "deep:MouseDown 20 15 0 0", "deep:MouseUp 20 15 0"}));
}

TEST_F(Bridge, HighestCursorRequestOfAMoveWins) {
    FakeApplication app;
    CCursorManager& cursors = CCursorManager::Instance();
    cursors.SetApplication(&app);
    auto other = std::make_shared<RecordingWidget>(nullptr, "other", 2);
    agent->AddWidget(other);
    int childKind = 1, otherKind = 3;
    // Each child requests its kind on every move; a negative kind means no request.
    child->hook = [&](const std::string& e) {
        if (e == "MouseMove" && childKind >= 0) wv::gui::SetCursor(childKind, false);
    };
    other->hook = [&](const std::string& e) {
        if (e == "MouseMove" && otherKind >= 0) wv::gui::SetCursor(otherKind, false);
    };
    Engine()->OnPointerMove(1, 1);
    // Of the requests 1 and 3 made within one move, only the higher one is applied, and only once.
    EXPECT_EQ(app.kinds, (std::vector<int>{3}));
    childKind = otherKind = -1;
    Engine()->OnPointerMove(2, 2);
    // With no request during a move, the applied kind falls back to 0.
    EXPECT_EQ(app.kinds.back(), 0);
    // A drag changes nothing.
    childKind = 2;
    Engine()->OnPointerDrag(3, 3);
    EXPECT_EQ(app.kinds.size(), 2u);
    // A forced request replaces a higher one.
    cursors.SetCursor(4, false);
    cursors.SetCursor(1, true);
    wv::gui::ApplyCursor();
    EXPECT_EQ(app.kinds.back(), 1);
    int x = 0, y = 0;
    cursors.GetMousePosition(x, y);
    EXPECT_EQ(x + y, 33);
    // Without an application nothing is requested or applied.
    cursors.SetApplication(nullptr);
    cursors.SetCursor(5, true);
    // The SetCursor(5, true) call made without an application leaves the request at the earlier 1.
    EXPECT_EQ(cursors.GetRequestedCursor(), 1);
    cursors.GetMousePosition(x, y);
    EXPECT_EQ(x + y, 0);
}

TEST_F(Bridge, ManagerApplicationUsesTheHostAndThePointer) {
    // CManagerApplication forwards cursor kinds to the manager's host and takes the position from
    // the manager's last pointer move, here (7, 9).
    CCursorManager::CManagerApplication app(manager.get());
    CCursorManager::Instance().SetApplication(&app);
    child->hook = [](const std::string& e) {
        if (e == "MouseMove") wv::gui::SetCursor(3, false);
    };
    manager->PointerMoved(7, 9);
    EXPECT_EQ(host.cursorKinds.back(), 3);
    int x = 0, y = 0;
    CCursorManager::Instance().GetMousePosition(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
}

TEST_F(Bridge, AgentRefusesToBeAChild) {
    auto composition = std::make_shared<CWidgetComposition>("c", 1);
    // Both refusals throw std::logic_error and leave the composition empty and the agent without a
    // parent.
    try {
        composition->AddWidget(agent);
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Trying to add CBriskWidgetAgent to another composition! It is FORBIDDEN!");
    }
    EXPECT_TRUE(composition->GetChildren().empty());
    EXPECT_EQ(agent->GetParent(), nullptr);
    try {
        agent->OnRemovedFrom(composition.get());
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Trying to remove CBriskWidgetAgent from another composition! It can't be!");
    }
}

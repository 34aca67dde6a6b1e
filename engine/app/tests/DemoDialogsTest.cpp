// The marker list and the jump box of a playing demo, on the engine's own
// widgets: the list and the text entry alone, then both dialogs in a real
// application whose loop is driven by live window messages while the demo holds.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/app/DemoFile.h"
#include "engine/app/DemoJumpDialog.h"
#include "engine/app/DemoMarkerDialog.h"
#include "engine/app/ListWidget.h"
#include "engine/app/TextEntryWidget.h"
#include "engine/app/tests/AppTestSupport.h"
#include "engine/app/tests/WidgetTestSupport.h"
#include "engine/graphics/Font.h"

namespace msg = platform::msg;
namespace vk = platform::vk;

namespace {

// Rows 10 pixels high (height 8 + 2), characters 6 pixels wide.
struct DemoDialogFont : Brisk::Font {
    DemoDialogFont() {
        mAscent = 6;
        mHeight = 8;
    }
    int StringWidth(const std::string& text) override { return 6 * int(text.size()); }
    void DrawString(Brisk::Graphics*, int, int, const std::string&, const Brisk::Color&, const Brisk::Rect&) override {}
    Brisk::Font* Duplicate() override { return new DemoDialogFont(*this); }
};

struct DemoDialogScreen {
    widgettest::FakeHost host;
    Brisk::WidgetManager manager{&host};
    DemoDialogScreen() { manager.SetScreenSize(800, 600); }
};

}  // namespace

// 10 rows of 10 pixels in a list that shows 4 (44 pixels high with its padding).
TEST(ListWidget, ClicksSelectDoubleClicksChooseAndRowsScroll) {
    DemoDialogScreen screen;
    Brisk::ListWidget list;
    DemoDialogFont font;
    list.SetListFont(&font);
    list.Reposition(100, 100, 200, 44);
    for (int i = 0; i < 10; ++i) list.AddRow("row " + std::to_string(i), i * 10);
    std::vector<int> chosen;
    int cancels = 0;
    list.mOnChoose = [&](int row) { chosen.push_back(row); };
    list.mOnCancel = [&] { ++cancels; };
    screen.manager.AppendChild(&list);
    ASSERT_EQ(list.VisibleRows(), 4);
    ASSERT_TRUE(list.HasScrollBar());

    auto click = [&](int x, int y, int code) {
        screen.manager.PointerMoved(100 + x, 100 + y);
        screen.manager.PointerPressed(100 + x, 100 + y, code);
        screen.manager.PointerReleased(100 + x, 100 + y, code == 2 ? 1 : code);
    };
    click(20, 2 + 15, 1);  // the second row: selected, not chosen
    EXPECT_EQ(list.GetSelectedRow(), 1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(screen.manager.GetFocusWidget(), &list);
    click(20, 2 + 25, 2);
    EXPECT_EQ(chosen, std::vector<int>({2}));
    EXPECT_EQ(list.RowValue(2), 20);
    // A right double click and a click on the scroll bar choose nothing.
    click(20, 2 + 5, -2);
    click(195, 40, 2);
    EXPECT_EQ(chosen.size(), 1u);

    // The click on the bar below its thumb was a page down; the wheel goes
    // three rows a notch and stops at the last full page.
    EXPECT_EQ(list.GetTopRow(), 4);
    EXPECT_EQ(list.RowAt(20, 2 + 5), 4);
    screen.manager.PointerWheel(-5);
    EXPECT_EQ(list.GetTopRow(), 6);
    screen.manager.PointerWheel(1);
    EXPECT_EQ(list.GetTopRow(), 3);
    click(195, 3, 1);  // above the thumb: a page up
    EXPECT_EQ(list.GetTopRow(), 0);

    // Keys: down moves and keeps the selection in view, Enter chooses, Escape cancels.
    for (int i = 0; i < 4; ++i) screen.manager.KeyPressed(vk::kDown);
    EXPECT_EQ(list.GetSelectedRow(), 6);
    EXPECT_EQ(list.GetTopRow(), 3);
    screen.manager.KeyPressed(vk::kReturn);
    screen.manager.KeyPressed(vk::kEscape);
    EXPECT_EQ(chosen, std::vector<int>({2, 6}));
    EXPECT_EQ(cancels, 1);
    screen.manager.DetachChild(&list);
}

TEST(ListWidget, RowsThatFitHaveNoScrollBarAndNoRowBelowTheLast) {
    Brisk::ListWidget list;
    DemoDialogFont font;
    list.SetListFont(&font);
    list.Reposition(0, 0, 200, 100);
    list.AddRow("only", 1);
    EXPECT_FALSE(list.HasScrollBar());
    EXPECT_EQ(list.RowAt(190, 5), 0);  // no bar: the row is full width
    EXPECT_EQ(list.RowAt(20, 2 + 15), -1);
    list.OnWheel(-3);
    EXPECT_EQ(list.GetTopRow(), 0);
}

// Each case starts from "1:30" with all of it selected, as the jump box opens.
TEST(TextEntryWidget, EditingKeysAndTypingOverTheSelection) {
    struct Case {
        const char* name;
        std::vector<int> keys;  // a negative value is the character typed
        std::string text;
        size_t caret;
    };
    const auto ch = [](char c) { return -int(c); };
    const Case cases[] = {
        {"typing replaces the selection", {ch('4'), ch('5')}, "45", 2},
        {"backspace clears the selection", {vk::kBack, ch('7')}, "7", 1},
        {"delete clears the selection", {vk::kDelete}, "", 0},
        {"left ends it at the start", {vk::kLeft, ch('2')}, "21:30", 1},
        {"right ends it at the end", {vk::kRight, ch('0')}, "1:300", 5},
        {"home, delete, end, backspace", {vk::kHome, vk::kDelete, vk::kEnd, vk::kBack}, ":3", 2},
        {"insert in the middle", {vk::kEnd, vk::kLeft, vk::kLeft, ch('2')}, "1:230", 3},
        {"backspace at the start does nothing", {vk::kHome, vk::kBack, vk::kLeft}, "1:30", 0},
        {"control characters are not typed", {vk::kEnd, ch('\b'), ch('\r'), ch('\x1b'), ch('\t')}, "1:30", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Brisk::TextEntryWidget entry;
        entry.SetText("1:30");
        entry.SelectAll();
        for (int key : c.keys) {
            if (key < 0) entry.OnChar(char(-key));
            else entry.OnKeyPressed(key);
        }
        EXPECT_EQ(entry.GetText(), c.text);
        EXPECT_EQ(entry.GetCaret(), c.caret);
        EXPECT_FALSE(entry.IsAllSelected());
    }
}

TEST(TextEntryWidget, StopsAtItsLengthAndReportsEnterAndEscape) {
    Brisk::TextEntryWidget entry;
    entry.mMaxLength = 3;
    entry.SetText("12345");
    EXPECT_EQ(entry.GetText(), "123");
    entry.OnChar('4');
    EXPECT_EQ(entry.GetText(), "123");
    int enters = 0, cancels = 0;
    entry.mOnEnter = [&] { ++enters; };
    entry.mOnCancel = [&] { ++cancels; };
    entry.OnKeyPressed(vk::kReturn);
    entry.OnKeyPressed(vk::kEscape);
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(cancels, 1);
}

// ---------------------------------------------------------------- in the application

namespace {

using apptest::TestGame;
using apptest::TestWorld;
using WindowMsg = platform::WindowMessage;

// The test game with the engine's own handling of queued window messages.
struct WindowGame : TestGame {
    using TestGame::TestGame;
    void HandleDeferredMessage(const Brisk::DeferredMessage& m) override { BriskAppBase::HandleDeferredMessage(m); }
};

class DemoDialogs : public ::testing::Test {
protected:
    static constexpr int kDemoLength = 400000;

    // A demo of `kDemoLength` updates with markers behind, at and ahead of update 100.
    void Start() {
        game = std::make_unique<WindowGame>(world);
        game->Configure();
        game->StartUp();
        Brisk::Demo& demo = *game->GetDemo();
        demo.SetRecording(true);
        demo.RecordFiller();
        Brisk::DemoFile file;
        std::string error;
        ASSERT_TRUE(Brisk::DemoFile::Parse(demo.DemoFileBytes(), "1.02", file, error)) << error;
        demo.SetRecording(false);
        file.markers = {{"intro", 50}, {"here", 100}, {"boss", 3000}, {"last fight", 399000}};
        file.demoLength = kDemoLength;
        ASSERT_TRUE(demo.LoadDemoBytes(file.Serialize(), error)) << error;
        demo.SetPlaying(true);
        game->mUpdateCount = 100;
        game->mUpdateInterval = 10;
        game->mFastForwardTarget = 7;
        manager = game->GetWidgetManager();
    }
    void TearDown() override {
        world.windows.onPoll = nullptr;
        game.reset();
    }

    // Opens a dialog as the player does, with a key typed during playback.
    // A few polls into the dialog's wait, `act` sees the dialog and returns
    // the live window messages the player sends it. Returns the number of
    // polls the wait took.
    int Open(char key, int dialogId, const std::function<std::vector<WindowMsg>(Brisk::Dialog&)>& act) {
        int polls = 0;
        world.windows.onPoll = [&] {
            updatesSeen.push_back(game->mUpdateCount);
            // A dialog that never closes fails the test instead of hanging it.
            if (++polls == 2000) {
                ADD_FAILURE() << "the dialog did not close";
                game->Shutdown();
            }
            if (polls != 3) return;
            Brisk::Dialog* dialog = game->FindDialog(dialogId);
            ASSERT_NE(dialog, nullptr);
            for (const WindowMsg& m : act(*dialog)) world.windows.messages.push_back(m);
        };
        game->GetWindowProcedure()->Procedure(Brisk::AppWindow::Main, msg::kChar, uint8_t(key), 0);
        world.windows.onPoll = nullptr;
        return polls;
    }
    static WindowMsg Mouse(uint32_t message, int x, int y) {
        return {platform::WindowRole::Main, message, 0, platform::PackWords(x, y)};
    }
    static WindowMsg Key(int key) { return {platform::WindowRole::Main, msg::kKeyDown, uint32_t(key), 0}; }
    static std::vector<WindowMsg> Typed(const std::string& text) {
        std::vector<WindowMsg> m;
        for (char c : text) m.push_back({platform::WindowRole::Main, msg::kChar, uint32_t(uint8_t(c)), 0});
        return m;
    }
    // A click (or a double click) in the middle of the rectangle, after the given messages.
    static std::vector<WindowMsg> Click(std::vector<WindowMsg> m, const Brisk::Rect& r, bool twice = false) {
        const int x = r.x + r.width / 2, y = r.y + r.height / 2;
        m.push_back(Mouse(msg::kMouseMove, x, y));
        m.push_back(Mouse(msg::kLeftButtonDown, x, y));
        m.push_back(Mouse(msg::kLeftButtonUp, x, y));
        if (twice) {
            m.push_back(Mouse(msg::kLeftButtonDoubleClick, x, y));
            m.push_back(Mouse(msg::kLeftButtonUp, x, y));
        }
        return m;
    }
    Brisk::SettingsBackend::Value& JumpSetting() { return world.settings.values[{"Veltrane Studio\\Zelq", "DemoJumpTime"}]; }
    void SetJumpText(const std::string& text) {
        JumpSetting().type = platform::SettingsStore::Type::String;
        JumpSetting().text = text;
    }
    // The demo held while the dialog showed, and the dialog is gone.
    void ExpectHeldAndClosed(int dialogId) {
        EXPECT_EQ(game->mUpdateCount, 100);
        for (int seen : updatesSeen) EXPECT_EQ(seen, 100);
        EXPECT_EQ(game->FindDialog(dialogId), nullptr);
        EXPECT_EQ(manager->GetModalWidget(), nullptr);
        EXPECT_FALSE(game->mDemoDialogShowing);
        EXPECT_FALSE(game->GetDemo()->Failed());
    }

    TestWorld world;
    std::unique_ptr<TestGame> game;
    Brisk::WidgetManager* manager = nullptr;
    std::vector<int> updatesSeen;
};

Brisk::ListWidget* ListOf(Brisk::Dialog& d) { return static_cast<Brisk::DemoMarkerDialog&>(d).List(); }
Brisk::TextEntryWidget* EntryOf(Brisk::Dialog& d) { return static_cast<Brisk::DemoJumpDialog&>(d).Entry(); }

// The first row's rectangle on the screen.
Brisk::Rect FirstRow(Brisk::ListWidget& list) {
    return Brisk::Rect(list.GetX() + 4, list.GetY() + Brisk::ListWidget::kPadding, 40, list.RowHeight());
}

}  // namespace

TEST_F(DemoDialogs, MarkerListShowsTheMarkersAheadAndADoubleClickJumpsToOne) {
    Start();
    std::vector<std::string> rows;
    const int polls = Open('l', Brisk::DemoMarkerDialog::kDialogId, [&](Brisk::Dialog& dialog) {
        Brisk::ListWidget& list = *ListOf(dialog);
        for (int i = 0; i < list.RowCount(); ++i) rows.push_back(list.RowText(i));
        EXPECT_EQ(dialog.mHeader, "Marker List");
        EXPECT_EQ(manager->GetModalWidget(), &dialog);
        EXPECT_EQ(manager->GetFocusWidget(), &list);
        EXPECT_EQ(dialog.GetBounds(), Brisk::Rect(15, 16, 300, 325));
        // A single click only selects: the second row is then double-clicked.
        Brisk::Rect second = FirstRow(list);
        second.y += list.RowHeight();
        return Click(Click({}, FirstRow(list)), second, true);
    });
    EXPECT_GT(polls, 3);
    // Markers at or behind the current update are left out; the time is the
    // rest of the demo from the marker, at 10 ms an update.
    EXPECT_EQ(rows, std::vector<std::string>({"boss (01:06:10)", "last fight (00:00:10)"}));
    EXPECT_EQ(game->mFastForwardTarget, 399000);
    ExpectHeldAndClosed(Brisk::DemoMarkerDialog::kDialogId);
}

TEST_F(DemoDialogs, MarkerListClosesWithoutAChoice) {
    Start();
    // "Close", and Escape (with a playback key typed first, which the list takes as its own).
    const std::function<std::vector<WindowMsg>(Brisk::Dialog&)> ways[] = {
        [](Brisk::Dialog& d) { return Click({}, d.YesButton()->GetBounds()); },
        [](Brisk::Dialog&) {
            std::vector<WindowMsg> m = Typed("0");
            m.push_back(Key(vk::kEscape));
            return m;
        },
    };
    for (const auto& way : ways) {
        Open('L', Brisk::DemoMarkerDialog::kDialogId, way);
        EXPECT_EQ(game->mFastForwardTarget, 7);
        ExpectHeldAndClosed(Brisk::DemoMarkerDialog::kDialogId);
    }
}

TEST_F(DemoDialogs, JumpBoxStoresTheTypedTimeAndJumpsThatFarBeforeTheEnd) {
    Start();
    SetJumpText("2:00");
    std::string shown;
    bool selected = false;
    Open('j', Brisk::DemoJumpDialog::kDialogId, [&](Brisk::Dialog& dialog) {
        shown = EntryOf(dialog)->GetText();
        selected = EntryOf(dialog)->IsAllSelected();
        EXPECT_EQ(dialog.mHeader, "Jump To Time");
        EXPECT_EQ(dialog.YesButton()->mLabel, "Ok");
        EXPECT_EQ(dialog.NoButton()->mLabel, "Cancel");
        EXPECT_EQ(manager->GetFocusWidget(), EntryOf(dialog));
        // Typing replaces the selected text.
        return Click(Typed("1:30"), dialog.YesButton()->GetBounds());
    });
    EXPECT_EQ(shown, "2:00");
    EXPECT_TRUE(selected);
    EXPECT_EQ(JumpSetting().text, "1:30");
    EXPECT_EQ(game->mFastForwardTarget, kDemoLength - (90 + 1) * 1000 / 10);
    ExpectHeldAndClosed(Brisk::DemoJumpDialog::kDialogId);
}

TEST_F(DemoDialogs, JumpBoxCancelChangesNothing) {
    Start();
    SetJumpText("2:00");
    const std::function<std::vector<WindowMsg>(Brisk::Dialog&)> ways[] = {
        [](Brisk::Dialog& d) { return Click(Typed("5"), d.NoButton()->GetBounds()); },
        [](Brisk::Dialog&) {
            std::vector<WindowMsg> m = Typed("9");
            m.push_back(Key(vk::kEscape));
            return m;
        },
    };
    for (const auto& way : ways) {
        Open('J', Brisk::DemoJumpDialog::kDialogId, way);
        EXPECT_EQ(JumpSetting().text, "2:00");
        EXPECT_EQ(game->mFastForwardTarget, 7);
        ExpectHeldAndClosed(Brisk::DemoJumpDialog::kDialogId);
    }
}

// Enter is "Ok"; a text over 500 characters is stored and read clipped.
TEST_F(DemoDialogs, JumpBoxEnterStoresAtMost500Characters) {
    Start();
    const std::string longText = "10" + std::string(600, ' ');
    Open('j', Brisk::DemoJumpDialog::kDialogId, [&](Brisk::Dialog& dialog) {
        EXPECT_EQ(EntryOf(dialog)->GetText(), "");  // no stored text yet
        std::vector<WindowMsg> m = Typed(longText);
        m.push_back(Key(vk::kReturn));
        return m;
    });
    EXPECT_EQ(JumpSetting().text, longText.substr(0, 500));
    EXPECT_EQ(game->mFastForwardTarget, kDemoLength - 11 * 100);
    ExpectHeldAndClosed(Brisk::DemoJumpDialog::kDialogId);
}

// A real close while a dialog shows ends the program without a jump.
TEST_F(DemoDialogs, ClosingTheWindowEndsTheWait) {
    Start();
    Open('j', Brisk::DemoJumpDialog::kDialogId, [](Brisk::Dialog&) {
        return std::vector<WindowMsg>{{platform::WindowRole::Main, msg::kClose, 0, 0}};
    });
    EXPECT_TRUE(game->IsShuttingDown());
    EXPECT_EQ(game->mFastForwardTarget, 7);
    EXPECT_FALSE(game->mDemoDialogShowing);
}

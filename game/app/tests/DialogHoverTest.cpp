// The hover when a dialog over the menu goes: what lies under the pointer
// takes it at once, as it does after a change of screen, without waiting
// for the mouse to move.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/WidgetManager.h"
#include "engine/app/WindowProc.h"
#include "framework/gui/widgets/CButtonWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "platform/WindowMessages.h"

namespace gametest {
namespace {

class DialogHoverTest : public PointerGameTest {
protected:
    // A key pressed and let go through the window procedure, handed on as
    // the main loop does between two updates.
    void KeyThroughWindow(int key) {
        namespace msg = platform::msg;
        Brisk::WindowProc& procedure = *app->GetWindowProcedure();
        procedure.Procedure(Brisk::AppWindow::Main, msg::kKeyDown, uint32_t(key), 1);
        procedure.Procedure(Brisk::AppWindow::Main, msg::kKeyUp, uint32_t(key), 0xC0000001u);
        app->HandleQueuedMessage(false);
    }
    std::shared_ptr<wv::gui::CButtonWidget> MenuButton(const std::string& id) {
        auto button = StateWidget<wv::gui::CButtonWidget>(id);
        EXPECT_TRUE(button) << "no menu button " << id;
        return button;
    }
};

// Play opens the question before it replaces a saved game; the pointer goes
// on to where Continue lies under the question, and Escape answers "No". At
// the next update Continue is lit (the hand over it) and Play is not.
TEST_F(DialogHoverTest, AfterEscapeOnTheQuestionTheButtonUnderThePointerLightsAndPlayGoesDark) {
    StartToMenu();
    PressPlay();
    PressMenu();
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
    ASSERT_TRUE(ContinueEnabled()) << "no saved game for Play to ask about";

    Brisk::WidgetManager& pointer = *app->GetWidgetManager();
    // Play lies at 290, 250 (220 x 54), Continue right below it at 290, 316.
    pointer.PointerMoved(400, 277);
    pointer.PointerPressed(400, 277, 1);
    pointer.PointerReleased(400, 277, 1);
    Step();
    ASSERT_TRUE(GameWindow("new_game_question")) << "Play did not ask";
    pointer.PointerMoved(400, 343);
    Step();

    KeyThroughWindow(27);
    Step();
    ASSERT_FALSE(GameWindow("new_game_question")) << "Escape did not answer the question";
    auto play = MenuButton("play"), resume = MenuButton("continue");
    ASSERT_TRUE(play && resume);
    EXPECT_EQ(resume->GetState(), wv::gui::CButtonWidget::over) << "the button under the pointer is not lit";
    EXPECT_EQ(play->GetState(), wv::gui::CButtonWidget::normal) << "Play stays lit away from the pointer";
    EXPECT_EQ(app->mCursorKind, 1) << "no hand over the button under the pointer";

    // The same when the pointer stays on Play: Play is lit, as it is under it.
    pointer.PointerMoved(400, 277);
    Step();
    pointer.PointerPressed(400, 277, 1);
    pointer.PointerReleased(400, 277, 1);
    Step();
    ASSERT_TRUE(GameWindow("new_game_question")) << "Play did not ask again";
    KeyThroughWindow(27);
    Step();
    EXPECT_EQ(play->GetState(), wv::gui::CButtonWidget::over);
    EXPECT_EQ(resume->GetState(), wv::gui::CButtonWidget::normal);
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace
}  // namespace gametest

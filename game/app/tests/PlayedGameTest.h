#pragma once
// The game as it ships, played headless in simulated time: the program up to
// its main menu, one update step after the other, pointer presses through the
// root agent, screenshots of the presented frame.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/widgets/CButtonWidget.h"
#include "game/app/CGame.h"
#include "game/app/tests/StagedGameTest.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace gametest {

// Enough simulated time for every run here (updates of 10 ms).
constexpr int kMaxSteps = 6000;

class PlayedGameTest : public StagedGameTest {
protected:
    // The program up to its main menu, windowed (the picture is 800 x 600),
    // with the loading done on its thread before the first update.
    void StartToMenu() {
        Configure();
        app->mIsWindowed = true;
        ASSERT_FALSE(app->IsShuttingDown()) << "the data-file check failed on the staged folder";
        app->StartUp();
        ASSERT_TRUE(app->mInitialized);
        app->LaunchLoadingThread();
        app->JoinLoadingThread();
        ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
        backend.Presenter().SetCapture(true);
    }
    // One update, then the fractional update that the main loop gives after
    // its updates (the board's motion runs there): one tick's worth.
    bool Step() {
        if (!app->UpdateStep()) return false;
        app->UpdateFraction(1.0f);
        return true;
    }
    template <class Done>
    bool StepUntil(Done done) {
        for (int i = 0; i < kMaxSteps; ++i) {
            if (done()) return true;
            if (!Step()) return false;
        }
        return done();
    }
    void Click(int x, int y) {
        wv::gui::CBriskWidgetAgent& root = *app->GetRootAgent();
        root.MouseMove(x, y);
        root.MouseDown(x, y, 0, 0);
        root.MouseUp(x, y, 0);
    }
    // The Play button (290, 250, 220 x 54), pressed with the pointer.
    void PressPlay() {
        Click(400, 277);
        ASSERT_TRUE(StepUntil([&] { return std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState()) != nullptr; }))
            << "Play did not start a game";
    }
    // A window over the game in play ("life_scene_screen", ...), or null.
    std::shared_ptr<wv::gui::CWidgetComposition> GameWindow(const std::string& id) {
        std::shared_ptr<wv::gui::CWidgetComposition> state = app->GetCurrentState();
        return state ? std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(state->FindWidget(id)) : nullptr;
    }
    // Presses the widget `id` of a window with the pointer, at its middle;
    // false when there is no such window or widget.
    bool PressButton(const std::shared_ptr<wv::gui::CWidgetComposition>& window, const std::string& id) {
        const std::shared_ptr<wv::gui::CBaseWidget> button = window ? window->FindWidget(id) : nullptr;
        if (!button) return false;
        const Brisk::BriskVector2 at = button->GetAbsPos();
        const Brisk::FRect r = button->GetRect();
        Click(int(at.x + r.width / 2), int(at.y + r.height / 2));
        return true;
    }
    template <class T>
    std::shared_ptr<T> Board(const std::string& id) {
        return std::dynamic_pointer_cast<T>(app->GetCurrentState()->FindWidget(id));
    }
    // Draws and presents one frame and returns its picture; with a name it
    // is also written into the build folder.
    std::vector<uint32_t> Screenshot(const std::string& name = "") {
        const int before = app->mDrawCount.load();
        for (int i = 0; i < 100 && app->mDrawCount.load() == before; ++i) app->DrawAndPresent();
        EXPECT_GT(app->mDrawCount.load(), before) << "no frame was presented";
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = backend.Presenter().Captured(width, height);
        if (width != 800 || pixels.size() != size_t(800 * 600)) {
            ADD_FAILURE() << "the frame is " << width << " wide, " << pixels.size() << " pixels";
            return {};
        }
        if (!name.empty()) WriteScreenshot(pixels, width, height, name);
        return pixels;
    }
    bool ContinueEnabled() {
        auto menu = std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(app->GetCurrentState());
        auto button = menu ? std::dynamic_pointer_cast<wv::gui::CButtonWidget>(menu->FindWidget("continue")) : nullptr;
        EXPECT_TRUE(button) << "no Continue button";
        return button && button->GetState() != wv::gui::CButtonWidget::disabled;
    }
    void ExpectNoBoxes() {
        for (const platform::BoxRequest& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    }
};

}  // namespace gametest

#pragma once
// The program as it ships, played in simulated time (one update step after
// the other, no main loop) with the pointer through the root agent: up to
// its main menu, "Play", the board's widgets by id, screenshots.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/gui/CBriskWidgetAgent.h"
#include "game/app/CGame.h"
#include "game/app/tests/StagedGameTest.h"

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
    bool StepUntil(Done done, int maxSteps = kMaxSteps) {
        for (int i = 0; i < maxSteps; ++i) {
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
    std::shared_ptr<k7::CGame> Game() { return std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState()); }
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
    void ExpectNoBoxes() {
        for (const platform::BoxRequest& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
    }
};

}  // namespace gametest

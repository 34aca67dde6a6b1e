#pragma once
// The program as it ships, driven like a player: started up to its main menu
// (windowed, 800 x 600, loading done on its thread), stepped in simulated
// time (one update after the other, no main loop), pressed and typed at
// through the root agent, and photographed frame by frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/widgets/CButtonWidget.h"
#include "game/app/CGame.h"
#include "game/app/CMenuButton.h"
#include "game/app/tests/StagedGameTest.h"
#include "platform/DataPath.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace gametest {

class PointerGameTest : public StagedGameTest {
protected:
    // Enough simulated time for a level (updates of 10 ms).
    static constexpr int kMaxSteps = 6000;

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
    // Updates for `ms` of game time.
    void StepFor(int ms) {
        for (int i = 0; i < ms / 10; ++i) ASSERT_TRUE(Step());
    }
    // The value of a Lua expression of the game's machine as text, or the
    // error when it fails.
    std::string Lua(const std::string& expression) {
        const std::string error = app->Run("lua_value = tostring(" + expression + ")");
        return error.empty() ? app->Global("lua_value") : error;
    }
    // Runs a chunk of Lua on the game's machine; it must not fail.
    void Run(const std::string& chunk) { ASSERT_EQ(app->Run(chunk), "") << chunk; }
    // Up to three stripes filled and coins won as fast as play makes them
    // (each stripe takes a shape carried to its last hole): their bursts
    // and coin sparkles fly at once.
    static constexpr const char* kBurstsAndCoins = R"(
        for i = 0, math.min(3, g_area:EnumStripes()) - 1 do
            local stripe = g_area:GetStripe(i)
            particles_stripe_burst(stripe)
            particles_coin_sparkle(stripe:GetHole(0))
        end)";
    // A key pressed and let go on the widget tree, before the next update.
    void TapKey(int key) {
        app->GetRootAgent()->KeyDown(key, 0);
        app->GetRootAgent()->KeyUp(key, 0);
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
    std::shared_ptr<k7::CGame> Game() { return std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState()); }
    // A window over the game in play ("life_scene_screen", ...), or null.
    std::shared_ptr<wv::gui::CWidgetComposition> GameWindow(const std::string& id) {
        std::shared_ptr<wv::gui::CWidgetComposition> state = app->GetCurrentState();
        return state ? std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(state->FindWidget(id)) : nullptr;
    }
    // A window over the whole program ("shop_window", ...), or null.
    std::shared_ptr<wv::gui::CWidgetComposition> RootWindow(const std::string& id) {
        return std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(app->GetRootAgent()->FindWidget(id));
    }
    // Where a widget lies on the screen.
    static Brisk::FRect ScreenRect(const wv::gui::CBaseWidget& widget) {
        const Brisk::BriskVector2 at = widget.GetAbsPos();
        const Brisk::FRect r = widget.GetRect();
        return Brisk::FRect(at.x, at.y, r.width, r.height);
    }
    // A button of a dialog ignores presses for a moment after it shows: a
    // test presses it once it takes them, as a player who has seen it would.
    void AwaitPresses(const wv::gui::CBaseWidget& widget) {
        if (auto button = dynamic_cast<const k7::CMenuButton*>(&widget)) {
            EXPECT_TRUE(StepUntil([&] { return button->TakesPresses(); }, 100))
                << widget.GetId() << " takes no presses";
        }
    }
    // Presses the widget `id` of a window with the pointer, at its middle
    // (once it takes presses); false when there is no such window or widget.
    bool PressButton(const std::shared_ptr<wv::gui::CWidgetComposition>& window, const std::string& id) {
        const std::shared_ptr<wv::gui::CBaseWidget> button = window ? window->FindWidget(id) : nullptr;
        if (!button) return false;
        AwaitPresses(*button);
        const Brisk::BriskVector2 at = button->GetAbsPos();
        const Brisk::FRect r = button->GetRect();
        Click(int(at.x + r.width / 2), int(at.y + r.height / 2));
        return true;
    }
    // The game screen's "Menu" button, pressed with the pointer.
    void PressMenu() {
        EXPECT_TRUE(PressButton(std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(app->GetCurrentState()), "menu"))
            << "no Menu button";
    }
    // The level's last stripe filled through the game's own rule: the life
    // scene shows.
    void FinishLevel() {
        ASSERT_EQ(app->Run(R"(
            play.stripes_filled = level_row(g_player:GetLevel()).stripes - 1
            stripe_filled(g_area:GetStripe(0)))"),
                  "");
        ASSERT_TRUE(GameWindow("life_scene_screen")) << "no life scene";
    }
    // A widget of the current state by id, of that class (else null).
    template <class T>
    std::shared_ptr<T> StateWidget(const std::string& id) {
        return std::dynamic_pointer_cast<T>(app->GetCurrentState()->FindWidget(id));
    }
    // The Play button (290, 250, 220 x 54), pressed with the pointer; when
    // it asks before replacing a saved game, "Yes".
    void PressPlay() {
        Click(400, 277);
        Step();
        if (auto question = GameWindow("new_game_question")) PressButton(question, "yes");
        ASSERT_TRUE(StepUntil([&] { return std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState()) != nullptr; }))
            << "Play did not start a game";
    }
    // Loads the saved game `file` ("saves\\<name>") as Continue does and
    // steps on: it must be refused with one box in plain words, set aside as
    // "<name>.damaged" (removed again here), with `fault` said on standard
    // error and the game in play kept.
    void ExpectSavedGameRefused(const std::string& file, const std::string& fault) {
        const std::shared_ptr<k7::CGame> game = Game();
        const size_t before = boxes.Count();
        const std::string path = platform::FilePath(file);
        ::testing::internal::CaptureStderr();
        app->LoadState(file);
        const std::string said = ::testing::internal::GetCapturedStderr();
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(Step());
        ASSERT_EQ(boxes.Count(), before + 1) << "the saved game was not refused";
        EXPECT_EQ(boxes.Boxes().back().text, "The saved game \"" + path + "\" is damaged. It was set aside as \"" +
                                                 path + ".damaged\"; the game goes on without it.");
        EXPECT_NE(said.find("the archive is damaged: " + fault + ";"), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(std::filesystem::remove(path + ".damaged"));
        EXPECT_EQ(Game(), game) << "the game in play was left";
    }
    bool ContinueEnabled() {
        auto menu = std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(app->GetCurrentState());
        auto button = menu ? std::dynamic_pointer_cast<wv::gui::CButtonWidget>(menu->FindWidget("continue")) : nullptr;
        EXPECT_TRUE(button) << "no Continue button";
        return button && button->GetState() != wv::gui::CButtonWidget::disabled;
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

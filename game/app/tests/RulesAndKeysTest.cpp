// The rules of play, the keys and the mouse buttons of the game as it ships,
// driven through the window procedure as a player's keys and clicks arrive:
// the pause covers the board and wins no time, a dialog ignores a press in
// its first moment, a hint shows at its event, the game's buttons take the
// left mouse button only, the players' name box keeps the keyboard, Escape
// leaves the shop, and no key pressed before the name entry shows reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/WindowProc.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/widgets/CEditWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CListWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CStripeArea.h"
#include "game/core/CProfileManager.h"
#include "game/records/CRecords.h"
#include "platform/WindowMessages.h"

namespace gametest {
namespace {

namespace msg = platform::msg;
namespace vk = platform::vk;

class RulesAndKeysTest : public PointerGameTest {
protected:
    static std::string Text(int id) { return wv::gui::CStringTable::Instance().GetString(id); }

    void Send(uint32_t message, uint32_t param1, uint32_t param2) {
        app->GetWindowProcedure()->Procedure(Brisk::AppWindow::Main, message, param1, param2);
    }
    // What the window procedure queued, handed on as the main loop does
    // between two updates.
    void Deliver() { app->HandleQueuedMessage(false); }
    // A key pressed and let go; with a character, the character it types.
    void KeyPress(int key, char character = 0) {
        Send(msg::kKeyDown, uint32_t(key), 1);
        if (character) Send(msg::kChar, uint8_t(character), 1);
        Send(msg::kKeyUp, uint32_t(key), 0xC0000001u);
        Deliver();
    }
    void Type(const std::string& text) {
        for (char c : text) Send(msg::kChar, uint8_t(c), 1);
        Deliver();
    }
    enum class Mouse { Left, Right, Middle };
    // The pointer moved to (x, y), a button pressed and let go there.
    void MouseClick(int x, int y, Mouse button = Mouse::Left) {
        const uint32_t at = platform::PackWords(x, y);
        Send(msg::kMouseMove, 0, at);
        switch (button) {
        case Mouse::Left:
            Send(msg::kLeftButtonDown, platform::kMouseFlagLeft, at);
            Send(msg::kLeftButtonUp, 0, at);
            break;
        case Mouse::Right:
            Send(msg::kRightButtonDown, platform::kMouseFlagRight, at);
            Send(msg::kRightButtonUp, 0, at);
            break;
        case Mouse::Middle:
            Send(msg::kMiddleButtonDown, platform::kMouseFlagMiddle, at);
            Send(msg::kMiddleButtonUp, 0, at);
            break;
        }
        Deliver();
    }
    // A click in the middle of a widget of the window (the current state
    // when none is given).
    void ClickOn(const std::string& id, Mouse button = Mouse::Left,
                 std::shared_ptr<wv::gui::CWidgetComposition> window = nullptr) {
        if (!window) window = std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(app->GetCurrentState());
        const std::shared_ptr<wv::gui::CBaseWidget> widget = window ? window->FindWidget(id) : nullptr;
        ASSERT_TRUE(widget) << "no " << id;
        const Brisk::FRect r = ScreenRect(*widget);
        MouseClick(int(r.x + r.width / 2), int(r.y + r.height / 2), button);
    }
    void StepMs(int ms) {
        for (int i = 0; i < ms / 10; ++i) ASSERT_TRUE(Step());
    }
    bool InMenu(const std::string& screen) { return app->GetRootAgent()->FindWidget(screen) != nullptr; }
    std::shared_ptr<k7::CStripeArea> Area() { return StateWidget<k7::CStripeArea>("stripes"); }
    void PlayToLevel() {
        PressPlay();
        ASSERT_TRUE(StepUntil([&] { return Area()->GetState() == k7::CStripeArea::kPlaying; }));
    }
    // The pause screen while it shows over the game.
    std::shared_ptr<wv::gui::CWidgetComposition> PauseScreen() {
        auto cover = RootWindow("pause_screen");
        return cover && cover->GetParent() == app->GetRootAgent().get() && cover->IsVisible() ? cover : nullptr;
    }
    static bool Covers(const Brisk::FRect& outer, const Brisk::FRect& inner) {
        return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.width >= inner.x + inner.width &&
               outer.y + outer.height >= inner.y + inner.height;
    }
};

// Space stops the game and covers the well and the conveyor; the time to the
// next stripe runs only while the board shows. With the well full, Space
// pressed and let go every 0.3 s of game time for 60 s brings the game over
// at the time it takes unpaused plus the time paused: no later (the pauses
// win no time) and no sooner (the pauses stop the clock). Left for
// the menu while paused, the game is saved playing; a game closed while
// paused comes back under its pause screen.
TEST_F(RulesAndKeysTest, ThePauseCoversTheBoardAndWinsNoTime) {
    StartToMenu();
    PlayToLevel();
    ASSERT_EQ(app->Run(R"(
        while g_area:EnumStripes() < get_number("game", "max_stripes") do add_stripe() end
        play.spawn_timer = 0)"),
              "");
    const int unpausedMs = std::stoi(Lua("level_row(g_player:GetLevel()).interval"));
    constexpr int kTapping = 60000, kTapEvery = 300, kTick = 10;
    int pausedMs = 0, overAt = -1;
    for (int t = 0; t <= kTapping + unpausedMs + 1000 && overAt < 0; t += kTick) {
        if (t < kTapping && t % kTapEvery == 0) KeyPress(vk::kSpace, ' ');
        const auto cover = PauseScreen();
        const bool paused = cover != nullptr;
        ASSERT_EQ(Game()->IsPaused(), paused) << "at " << t << " ms the game stands still without its pause screen";
        if (paused) {
            // Pictured once it has been drawn with an update behind it.
            if (pausedMs == kTick) {
                EXPECT_TRUE(Covers(ScreenRect(*cover), ScreenRect(*Area()))) << "the well shows beside the pause";
                EXPECT_TRUE(Covers(ScreenRect(*cover), ScreenRect(*Game()->FindWidget("pipeline"))))
                    << "the conveyor shows beside the pause";
                Screenshot("screenshot_pause.png");
            }
            pausedMs += kTick;
        }
        ASSERT_TRUE(Step());
        if (Area()->GetState() == k7::CStripeArea::kLeaving) overAt = t + kTick;
    }
    EXPECT_GT(pausedMs, 0) << "Space showed no pause screen";
    ASSERT_GE(overAt, 0) << "no game over in " << (kTapping + unpausedMs + 1000) / 1000 << " s";
    EXPECT_LE(overAt, unpausedMs + pausedMs + kTick)
        << "the game over came at " << overAt << " ms, after " << unpausedMs << " ms unpaused and " << pausedMs
        << " ms paused";
    EXPECT_GE(overAt, unpausedMs + pausedMs - kTick)
        << "the game over came at " << overAt << " ms, before " << unpausedMs << " ms unpaused and " << pausedMs
        << " ms paused: the time ran on while paused";
    EXPECT_LT(overAt, kTapping) << "the game went on while the player kept tapping";
    EXPECT_EQ(Lua("label(g_game, 'banner'):GetText()"), Text(53));
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Space held down: the keyboard repeats it (here every 40 ms after half a
// second); the repeats do not flicker the board between play and pause.
TEST_F(RulesAndKeysTest, HoldingSpaceDoesNotFlickerTheBoard) {
    StartToMenu();
    PlayToLevel();
    Send(msg::kKeyDown, vk::kSpace, 1);
    Send(msg::kChar, ' ', 1);
    Deliver();
    int changes = 0;
    bool paused = PauseScreen() != nullptr;
    EXPECT_TRUE(paused);
    for (int t = 10; t <= 3000; t += 10) {
        ASSERT_TRUE(Step());
        if (t >= 500 && t % 40 == 0) {
            Send(msg::kKeyDown, vk::kSpace, 0x40000001u);
            Send(msg::kChar, ' ', 0x40000001u);
            Deliver();
        }
        const bool now = PauseScreen() != nullptr;
        changes += now != paused;
        paused = now;
    }
    Send(msg::kKeyUp, vk::kSpace, 0xC0000001u);
    Deliver();
    EXPECT_LE(changes, 1) << "the held key's repeats paused and went on " << changes << " times";
    app->ShutdownGame();
    ExpectNoBoxes();
}

TEST_F(RulesAndKeysTest, AGameLeftOrClosedWhilePausedComesBackAsItWas) {
    StartToMenu();
    PlayToLevel();
    // Escape on the pause screen: the menu, and the game saved playing.
    KeyPress(vk::kSpace, ' ');
    ASSERT_TRUE(PauseScreen());
    KeyPress(vk::kEscape);
    ASSERT_TRUE(StepUntil([&] { return InMenu("main_menu"); }));
    EXPECT_FALSE(PauseScreen());
    Click(400, 343);  // Continue
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }));
    EXPECT_FALSE(Game()->IsPaused());
    EXPECT_TRUE(Game()->IsEnabled());
    EXPECT_FALSE(PauseScreen());

    // Saved while paused (the program closed): the pause screen comes back,
    // and Space goes on.
    StepMs(100);
    KeyPress(vk::kSpace, ' ');
    ASSERT_TRUE(PauseScreen());
    app->ShutdownGame();
    app.reset();
    StartToMenu();
    Click(400, 343);
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }));
    EXPECT_TRUE(Game()->IsPaused());
    ASSERT_TRUE(PauseScreen());
    KeyPress(vk::kSpace, ' ');
    Step();
    EXPECT_FALSE(PauseScreen());
    EXPECT_FALSE(Game()->IsPaused());
    EXPECT_TRUE(Game()->IsEnabled());
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The life scene's Continue lies over the conveyor: a click meant for a
// shape just after the level ended lands on it. The scene ignores a press
// in its first moment; a press after it goes on to the shop, whose Back
// does the same.
TEST_F(RulesAndKeysTest, ADialogIgnoresAPressInItsFirstMoment) {
    StartToMenu();
    PlayToLevel();
    const Brisk::FRect conveyor = ScreenRect(*Game()->FindWidget("pipeline"));
    FinishLevel();
    const Brisk::FRect go = ScreenRect(*GameWindow("life_scene_screen")->FindWidget("continue"));
    const int x = int(go.x + go.width / 2), y = int(go.y + go.height / 2);
    ASSERT_TRUE(conveyor.Contains(float(x), float(y))) << "the case this guards against";

    StepMs(100);
    MouseClick(x, y);
    Step();
    EXPECT_TRUE(GameWindow("life_scene_screen")) << "the press in the scene's first moment went on";
    EXPECT_FALSE(RootWindow("shop_window"));
    StepMs(300);
    MouseClick(x, y);
    Step();
    ASSERT_TRUE(RootWindow("shop_window")) << "a press after the first moment did not go on";

    ClickOn("back", Mouse::Left, RootWindow("shop_window"));
    Step();
    EXPECT_TRUE(RootWindow("shop_window")) << "the shop's Back took a press in its first moment";
    StepMs(300);
    ClickOn("back", Mouse::Left, RootWindow("shop_window"));
    Step();
    EXPECT_FALSE(RootWindow("shop_window"));
    EXPECT_EQ(Lua("g_player:GetLevel()"), "2");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// "A full stripe goes away" shows when a stripe has just gone: a stripe
// filled while another hint shows does not bring it up later, when it would
// seem to be about something else; the next stripe filled (with room for the
// bubble beside the stripes) brings it at once.
TEST_F(RulesAndKeysTest, TheStripeHintShowsAtItsStripe) {
    StartToMenu();
    PlayToLevel();
    ASSERT_TRUE(StepUntil([&] { return Lua("progress.hint_name") == "first_shape"; })) << "no first hint";
    ASSERT_EQ(app->Run("stripe_filled(g_area:GetStripe(0))"), "");
    std::vector<std::string> shown;
    for (int t = 0; t < 45000; t += 10) {
        ASSERT_TRUE(Step());
        const std::string name = Lua("progress.hint_name");
        if (name != "nil" && (shown.empty() || shown.back() != name)) shown.push_back(name);
        ASSERT_NE(name, "first_stripe") << "the stripe hint came " << t << " ms after its stripe, after the hints "
                                        << ::testing::PrintToString(shown);
    }
    EXPECT_GE(shown.size(), 2u) << "the other hints did not show";
    EXPECT_EQ(Lua("has_bit(progress.hints_seen, HINTS.first_stripe)"), "false") << "a hint not shown counts as seen";

    ASSERT_TRUE(StepUntil([&] { return Lua("progress.hint") == "nil"; }));
    // A bubble never covers the stripes: the well leaves the god's hint room.
    ASSERT_EQ(app->Run("g_area:Clear() add_stripe() stripe_filled(g_area:GetStripe(0))"), "");
    ASSERT_TRUE(Step());
    EXPECT_EQ(Lua("progress.hint_name"), "first_stripe") << "the stripe hint did not come with its stripe";
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A level that ends at a stripe ends the moment of that stripe's hint: the
// hint still waiting for it does not show when the next level starts, after
// the life scene and the shop, where it would seem to be about something
// else.
TEST_F(RulesAndKeysTest, TheLevelsEndDropsTheHintsWaitingForItsEvents) {
    StartToMenu();
    PlayToLevel();
    FinishLevel();
    ASSERT_EQ(Lua("has_bit(progress.hints_seen, HINTS.first_stripe)"), "false") << "the case this guards against";
    StepMs(400);
    ClickOn("continue", Mouse::Left, GameWindow("life_scene_screen"));
    ASSERT_TRUE(RootWindow("shop_window"));
    StepMs(400);
    ClickOn("back", Mouse::Left, RootWindow("shop_window"));
    ASSERT_EQ(Lua("g_player:GetLevel()"), "2");
    const int wait = std::stoi(Lua("get_number('progress', 'hint_event_wait')"));
    for (int t = 0; t <= wait + 1000; t += 10) {
        ASSERT_TRUE(Step());
        ASSERT_NE(Lua("progress.hint_name"), "first_stripe")
            << "the hint of the level's last stripe came " << t << " ms into the next level";
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The game's buttons take the left mouse button only: a right or middle
// click on Options opens nothing, two right clicks on Quit do not end the
// game; a left click does what the button says.
TEST_F(RulesAndKeysTest, OnlyTheLeftButtonPressesTheGamesButtons) {
    StartToMenu();
    for (Mouse button : {Mouse::Right, Mouse::Middle}) {
        ClickOn("options", button);
        StepMs(50);
        EXPECT_TRUE(InMenu("main_menu")) << "a " << (button == Mouse::Right ? "right" : "middle")
                                         << " click opened the options";
    }
    ClickOn("quit", Mouse::Right);
    ClickOn("quit", Mouse::Right);
    StepMs(50);
    EXPECT_FALSE(app->IsShuttingDown()) << "two right clicks on Quit ended the game";
    ClickOn("options");
    ASSERT_TRUE(StepUntil([&] { return InMenu("options_screen"); })) << "a left click did not open the options";
    ClickOn("back", Mouse::Right);
    StepMs(50);
    EXPECT_TRUE(InMenu("options_screen"));
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The players' name box keeps the keyboard through every button and the
// list of the screen: what is typed after each press goes into it, and
// Enter makes the player.
TEST_F(RulesAndKeysTest, ThePlayersNameBoxKeepsTheKeyboard) {
    StartToMenu();
    ClickOn("profiles");
    ASSERT_TRUE(StepUntil([&] { return InMenu("profiles_screen"); }));
    ClickOn("delete");
    Step();
    Type("Z");
    ClickOn("select");
    Step();
    Type("e");
    auto list = StateWidget<wv::gui::CListWidget>("players");
    ASSERT_TRUE(list);
    const Brisk::FRect lines = ScreenRect(*list);
    MouseClick(int(lines.x) + 60, int(lines.y) + 20);
    Step();
    Type("d");
    EXPECT_EQ(StateWidget<wv::gui::CEditWidget>("name_edit")->GetText(), "Zed");
    KeyPress(vk::kReturn, '\r');
    Step();
    EXPECT_NE(StateWidget<wv::gui::CLabelWidget>("message")->GetText(), Text(128)) << "the name box lost the keys";
    ASSERT_EQ(list->EnumLines(), 2u);
    EXPECT_EQ(list->GetLine(1), "Zed");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Escape leaves the shop as Back does, opened from the side panel (the game
// goes on) and at the end of a level (the next level starts).
TEST_F(RulesAndKeysTest, EscapeLeavesTheShop) {
    StartToMenu();
    PlayToLevel();
    ClickOn("shop");
    ASSERT_TRUE(RootWindow("shop_window"));
    StepMs(50);
    KeyPress(vk::kEscape);
    Step();
    EXPECT_FALSE(RootWindow("shop_window")) << "Escape did not close the shop";
    EXPECT_TRUE(Game()) << "Escape left the game with the shop";
    EXPECT_FALSE(Game()->IsPaused());
    EXPECT_TRUE(Game()->IsEnabled());

    FinishLevel();
    StepMs(400);
    ClickOn("continue", Mouse::Left, GameWindow("life_scene_screen"));
    ASSERT_TRUE(RootWindow("shop_window"));
    KeyPress(vk::kEscape);
    Step();
    EXPECT_FALSE(RootWindow("shop_window"));
    EXPECT_EQ(Lua("g_player:GetLevel()"), "2");
    EXPECT_TRUE(Area()->IsPlaying() && !Area()->IsPaused()) << "the next level did not start";
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A game saved while the shop showed (the program closed) comes back with
// the shop open, and it closes as it would have: the one between two levels
// starts the next level, the one of the side panel gives the game back.
TEST_F(RulesAndKeysTest, AGameClosedInTheShopComesBackWithAShopThatCloses) {
    auto restart = [&] {
        app->ShutdownGame();
        app.reset();
        StartToMenu();
        Click(400, 343);  // Continue
        ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }));
        ASSERT_TRUE(RootWindow("shop_window")) << "the shop did not come back";
        EXPECT_TRUE(Game()->IsPaused());
        StepMs(400);
    };
    StartToMenu();
    PlayToLevel();
    FinishLevel();
    StepMs(400);
    ClickOn("continue", Mouse::Left, GameWindow("life_scene_screen"));
    ASSERT_TRUE(RootWindow("shop_window"));
    restart();
    KeyPress(vk::kEscape);
    Step();
    EXPECT_FALSE(RootWindow("shop_window"));
    EXPECT_EQ(Lua("g_player:GetLevel()"), "2");
    EXPECT_TRUE(Area()->IsPlaying() && !Area()->IsPaused()) << "the next level did not start";
    EXPECT_FALSE(Game()->IsPaused());
    EXPECT_TRUE(Game()->IsEnabled());

    ClickOn("shop");
    ASSERT_TRUE(RootWindow("shop_window"));
    restart();
    ClickOn("back", Mouse::Left, RootWindow("shop_window"));
    Step();
    EXPECT_FALSE(RootWindow("shop_window"));
    EXPECT_FALSE(Game()->IsPaused());
    EXPECT_TRUE(Game()->IsEnabled());
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Space pressed every 0.1 s while the "Game over" banner shows, the last
// press at the name entry's first frame: none reaches the box, which keeps
// the player's name selected; typing after the box has shown replaces it.
TEST_F(RulesAndKeysTest, NoKeyPressedBeforeTheNameEntryShowsReachesIt) {
    StartToMenu();
    PlayToLevel();
    ASSERT_EQ(app->Run(R"(
        g_player:SetGlobalScore(1234)
        while g_area:EnumStripes() < get_number("game", "max_stripes") do add_stripe() end
        play.spawn_timer = level_row(g_player:GetLevel()).interval)"),
              "");
    auto shown = [&] {
        auto entry = RootWindow("high_score_entry");
        return entry && entry->IsVisible();
    };
    bool firstFrame = false;
    for (int t = 0; t < 20000 && !firstFrame; t += 10) {
        if (t % 100 == 0) KeyPress(vk::kSpace, ' ');
        ASSERT_TRUE(Step());
        firstFrame = shown();
    }
    ASSERT_TRUE(firstFrame) << "no name entry";
    KeyPress(vk::kSpace, ' ');
    StepMs(500);
    auto entry = RootWindow("high_score_entry");
    auto edit = std::dynamic_pointer_cast<wv::gui::CEditWidget>(entry->FindWidget("name_edit"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->GetText(), Text(98)) << "a key pressed before the box showed reached it";
    Type("Zed");
    EXPECT_EQ(edit->GetText(), "Zed") << "the name was not selected, or the box took no keys";
    KeyPress(vk::kReturn, '\r');
    ASSERT_TRUE(StepUntil([&] { return InMenu("high_scores_screen"); }));
    EXPECT_EQ(k7::CRecords::Instance().GetRecord(0, 0).name, "Zed");
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace
}  // namespace gametest

// The menu screens of the game as it ships, played headless through the
// pointer and the keyboard: players (made by typing a name, chosen, deleted,
// each with a saved game of their own), options (volumes and switches,
// applied at once and kept over a restart), and the high scores (the name
// entry after a game whose score enters the table, the tables, and the
// exchange with a score server that is off or cannot be reached).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/WidgetManager.h"
#include "engine/app/WindowProc.h"
#include "engine/graphics/Font.h"
#include "engine/services/HTTPTransfer.h"
#include "engine/services/tests/LoopbackServer.h"
#include "framework/data/CStringTable.h"
#include "framework/data/TextCodecs.h"
#include "framework/gui/CFont.h"
#include "framework/gui/widgets/CCheckboxWidget.h"
#include "framework/gui/widgets/CEditWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CListWidget.h"
#include "framework/gui/widgets/CSliderWidget.h"
#include "game/app/StateFile.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/app/tests/StateFilePatch.h"
#include "game/board/CStripeArea.h"
#include "game/core/CProfileManager.h"
#include "game/records/CRecords.h"
#include "platform/SettingsStore.h"
#include "platform/WindowMessages.h"

namespace gametest {
namespace {

// A local port that nothing listens on (taken from the system, then let go).
int UnusedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool ok = s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    if (s >= 0) close(s);
    return ok ? ntohs(address.sin_port) : 0;
}

class MenuScreensTest : public PointerGameTest {
protected:
    static std::string Text(int id) { return wv::gui::CStringTable::Instance().GetString(id); }

    // A widget by id: a child of the name entry while it lies over the
    // game, of the question over the menu while it shows, else of the
    // current state.
    template <class T = wv::gui::CBaseWidget>
    std::shared_ptr<T> Find(const std::string& id) {
        if (auto entry = RootWindow("high_score_entry")) return std::dynamic_pointer_cast<T>(entry->FindWidget(id));
        if (auto question = GameWindow("new_game_question"))
            if (auto found = question->FindWidget(id)) return std::dynamic_pointer_cast<T>(found);
        return StateWidget<T>(id);
    }
    std::string Label(const std::string& id) {
        auto label = Find<wv::gui::CLabelWidget>(id);
        EXPECT_TRUE(label) << "no label " << id;
        return label ? label->GetText() : "";
    }
    // A press in the middle of the widget (once it takes presses), and the
    // updates after it.
    void Press(const std::string& id) {
        auto widget = Find(id);
        ASSERT_TRUE(widget) << "no widget " << id;
        AwaitPresses(*widget);
        const Brisk::BriskVector2 at = widget->GetAbsPos();
        const Brisk::FRect r = widget->GetRect();
        Click(int(at.x + r.width / 2), int(at.y + r.height / 2));
        Step();
    }
    void Type(const std::string& text) {
        for (char c : text) app->GetRootAgent()->KeyChar(c, 0);
    }
    void WaitForScreen(const std::string& id) {
        ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget(id) != nullptr; })) << "no " << id;
    }
    static int LineSpacing() { return wv::gui::CFont("FONT_BODY").GetFont()->GetLineSpacing(); }
    // A press on a line of the players list (scrolled into view).
    void PressPlayer(unsigned line) {
        auto list = Find<wv::gui::CListWidget>("players");
        ASSERT_TRUE(list);
        const int spacing = LineSpacing();
        const Brisk::BriskVector2 at = list->GetAbsPos();
        Click(int(at.x) + 60, int(at.y) + 10 + spacing * int(line) + spacing / 2 - int(list->GetOffset()));
        Step();
    }
    // Menu → the players screen → a press on the line → Select → back.
    void MakeCurrent(unsigned line) {
        Press("profiles");
        WaitForScreen("profiles_screen");
        PressPlayer(line);
        Press("select");
        Press("back");
        WaitForScreen("main_menu");
    }
    // Play, then the game's Menu button: the game is saved as it is left.
    void PlayAndLeave() {
        PressPlay();
        PlayAndLeaveSaved();
    }
    void PlayAndLeaveSaved() {
        PressMenu();
        WaitForScreen("main_menu");
    }
    static std::shared_ptr<k7::CProfile> Current() { return k7::CProfileManager::Instance().GetCurrentProfile(); }
    // A player's setting as the settings file on disk holds it at this moment
    // (what a process killed now would find at its next start).
    static uint32_t OnDisk(const std::string& name) {
        const std::string key = "Veltrane Studio\\Zelq";
        platform::SettingsStore store(platform::SettingsStore::DefaultFile(key));
        store.Load();
        uint32_t value = 0xDEAD;
        store.ReadDword(key, name, value);
        return value;
    }
    void StepFor(int updates) {
        for (int i = 0; i < updates; ++i) ASSERT_TRUE(Step());
    }
    // Updates until `done`, waiting on a server thread of the test: the
    // thread may get no turn for many updates on a busy machine, so the wait
    // is bound by time, not by a number of updates. The bound only turns a
    // hang into a failure.
    template <class Done>
    bool StepUntilServed(Done done) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() >= giveUp || !Step()) return done();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // With `server` as the score server and a score queued, the high-score
    // screen until its exchange has ended; the transfer gives up after
    // `timeLimit`.
    void HighScoresServedBy(httptest::LoopbackServer& server, std::chrono::milliseconds timeLimit) {
        std::ofstream("game.ini") << "[debug]\nlog=0\n\n[online]\nScoreServerURL=" << server.Url() << "\n";
        StartToMenu();
        Brisk::HTTPTransfer::Limits limits;
        limits.timeLimit = timeLimit;
        k7::CRecords::Instance().Transfer().SetLimits(limits);
        ASSERT_EQ(k7::CRecords::Instance().AddRecord("Zed", 1234, "2 - 1", 0, 0.f), 0);
        Press("high_scores");
        WaitForScreen("high_scores_screen");
        ASSERT_TRUE(StepUntilServed([&] { return Label("status") != Text(120); })) << Label("status");
    }
    // A key pressed and let go, through the window procedure as the window
    // system sends it (with Alt held: the system key messages).
    void Key(int key, bool alt = false) {
        namespace msg = platform::msg;
        Brisk::WindowProc& procedure = *app->GetWindowProcedure();
        procedure.Procedure(Brisk::AppWindow::Main, alt ? msg::kSysKeyDown : msg::kKeyDown, uint32_t(key), 1);
        procedure.Procedure(Brisk::AppWindow::Main, alt ? msg::kSysKeyUp : msg::kKeyUp, uint32_t(key), 0xC0000001u);
        app->HandleQueuedMessage(false);
        StepFor(3);
    }
};

// A name typed into the edit box makes a player; Select makes the chosen
// line the current player, whose name the menu shows; an empty name and a
// name already taken are refused with a line; Delete asks once, then
// deletes; without players left a first one is made again.
TEST_F(MenuScreensTest, PlayersAreMadeByTypingChosenAndDeleted) {
    StartToMenu();
    EXPECT_EQ(Label("player_name"), Text(108) + " " + Text(98));
    Press("profiles");
    WaitForScreen("profiles_screen");
    auto list = Find<wv::gui::CListWidget>("players");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->EnumLines(), 1u);

    Press("name_edit");
    Type("  Alice ");
    Press("create");
    ASSERT_EQ(list->EnumLines(), 2u);
    EXPECT_EQ(list->GetLine(1), "Alice") << "the name without its blanks";
    EXPECT_EQ(list->SelectedLine(), 1u) << "the new player is chosen in the list";
    EXPECT_EQ(Current()->GetName(), Text(98)) << "making a player does not change the current one";
    EXPECT_EQ(Find<wv::gui::CEditWidget>("name_edit")->GetText(), "");

    // Refused names, each with its line.
    Press("create");
    EXPECT_EQ(Label("message"), Text(128));
    Press("name_edit");
    Type("Alice");
    Press("create");
    EXPECT_EQ(Label("message"), Text(127));
    EXPECT_EQ(list->EnumLines(), 2u);

    PressPlayer(1);
    Press("select");
    EXPECT_EQ(Current()->GetName(), "Alice");
    EXPECT_EQ(Label("current_name"), Text(108) + " Alice");
    Screenshot("screenshot_profiles.png");
    Press("back");
    WaitForScreen("main_menu");
    EXPECT_EQ(Label("player_name"), Text(108) + " Alice");

    // Delete asks first; the second press deletes. The current player gone,
    // the first of the others becomes current.
    Press("profiles");
    WaitForScreen("profiles_screen");
    list = Find<wv::gui::CListWidget>("players");
    PressPlayer(1);
    Press("delete");
    EXPECT_NE(Label("message").find("Alice"), std::string::npos) << Label("message");
    EXPECT_EQ(list->EnumLines(), 2u);
    Press("delete");
    ASSERT_EQ(list->EnumLines(), 1u);
    EXPECT_EQ(list->GetLine(0), Text(98));
    EXPECT_EQ(Current()->GetName(), Text(98));

    // The last player deleted: a first one is there again, and current.
    PressPlayer(0);
    Press("delete");
    Press("delete");
    EXPECT_EQ(k7::CProfileManager::Instance().EnumProfiles(), 1);
    ASSERT_TRUE(Current());
    EXPECT_EQ(list->EnumLines(), 1u);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The players screen by keyboard and mouse: Enter presses New; a new player
// is scrolled into view, the last row at the foot of the list, not past it;
// the Delete question goes when another player is chosen; a double click on
// a player selects that player; Escape goes back.
TEST_F(MenuScreensTest, PlayersScreenTakesKeysAndDoubleClicksAndScrollsToTheNewPlayer) {
    StartToMenu();
    Press("profiles");
    WaitForScreen("profiles_screen");
    auto list = Find<wv::gui::CListWidget>("players");
    ASSERT_TRUE(list);
    for (int i = 1; i <= 8; ++i) {
        Type("P" + std::to_string(i));
        Key(13);
    }
    ASSERT_EQ(list->EnumLines(), 9u);
    EXPECT_EQ(list->SelectedLine(), 8u);
    const float area = list->GetRect().height - list->GetInsets().top - list->GetInsets().bottom;
    ASSERT_LT(area, 9.0f * LineSpacing()) << "the players must not all fit for this test";
    EXPECT_EQ(list->GetOffset(), 9.0f * LineSpacing() - area) << "the new last row at the foot of the list";

    PressPlayer(8);
    Press("delete");
    EXPECT_NE(Label("message").find("P8"), std::string::npos);
    PressPlayer(7);
    EXPECT_EQ(Label("message"), Text(107)) << "the question was about P8";
    Press("delete");
    EXPECT_EQ(list->EnumLines(), 9u) << "one press on P7 asks first";
    EXPECT_NE(Label("message").find("P7"), std::string::npos);
    StepFor(100);
    PressPlayer(7);
    EXPECT_NE(Current()->GetName(), "P7") << "two presses far apart are no double click";
    PressPlayer(7);
    EXPECT_EQ(Current()->GetName(), "P7");
    EXPECT_EQ(Label("current_name"), Text(108) + " P7");
    EXPECT_EQ(Label("message"), Text(107));
    Key(27);
    WaitForScreen("main_menu");
    EXPECT_EQ(Label("player_name"), Text(108) + " P7");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Play with a saved game asks first: "No" (or Escape) keeps the saved game,
// which Continue then brings back as it was, and the menu behind the
// question takes no press; "Yes" (or Enter) starts a new game. Without a
// saved game Play starts at once.
TEST_F(MenuScreensTest, PlayAsksBeforeReplacingASavedGame) {
    StartToMenu();
    auto ask = [&] {
        Click(400, 277);
        Step();
        return Find<wv::gui::CWidgetComposition>("new_game_question");
    };
    EXPECT_FALSE(ask()) << "nothing to lose, nothing asked";
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }));
    ASSERT_EQ(app->Run("g_player:SetGlobalScore(125)"), "");
    PlayAndLeaveSaved();

    ASSERT_TRUE(ask()) << "Play did not ask";
    EXPECT_EQ(Label("question"), Text(133));
    Screenshot("screenshot_new_game_question.png");
    Click(400, 480);  // Quit, below the question
    Step();
    EXPECT_FALSE(app->IsShuttingDown()) << "the menu behind the question took a press";
    Press("no");
    EXPECT_FALSE(Find("new_game_question"));
    ASSERT_TRUE(ask());
    Key(27);
    EXPECT_FALSE(Find("new_game_question")) << "Escape answers No";
    ASSERT_TRUE(ContinueEnabled());
    Click(400, 343);
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }));
    EXPECT_EQ(Game()->GetPlayer().GetGlobalScore(), 125) << "the saved game was kept";
    PlayAndLeaveSaved();

    ASSERT_TRUE(ask());
    Key(13);
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; })) << "Enter answers Yes";
    EXPECT_EQ(Game()->GetPlayer().GetGlobalScore(), 0);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Deleting a player deletes everything kept under the name: with the saved
// game go the hints seen, so that a new player of that name sees them all
// again; the other players' hints stay.
TEST_F(MenuScreensTest, DeletingAPlayerForgetsTheHintsSeen) {
    std::ofstream("saves/hints.txt") << "31\tAlice\n8\t" << Text(98) << "\n";
    StartToMenu();
    Press("profiles");
    WaitForScreen("profiles_screen");
    Type("Alice");
    Key(13);
    PressPlayer(1);
    Press("delete");
    Press("delete");
    ASSERT_EQ(Find<wv::gui::CListWidget>("players")->EnumLines(), 1u);
    std::stringstream hints;
    hints << std::ifstream("saves/hints.txt").rdbuf();
    EXPECT_EQ(hints.str(), "8\t" + Text(98) + "\n");

    Press("name_edit");
    Type("Alice");
    Key(13);
    PressPlayer(1);
    Press("select");
    Key(27);
    WaitForScreen("main_menu");
    ASSERT_EQ(Current()->GetName(), "Alice");
    PressPlay();
    EXPECT_TRUE(StepUntil(
        [&] { return app->Run("lua_value = tostring(progress.hint_name)") == "" && app->Global("lua_value") == "first_shape"; },
        100))
        << "the new Alice is shown the hints";
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Each player continues their own saved game; deleting a player deletes
// that player's saved game and no other.
TEST_F(MenuScreensTest, EachPlayerHasASavedGameOfTheirOwn) {
    StartToMenu();
    PlayAndLeave();
    ASSERT_TRUE(ContinueEnabled());
    const int firstSave = Current()->GetSaveFileNum();

    Press("profiles");
    WaitForScreen("profiles_screen");
    Press("name_edit");
    Type("Alice");
    Press("create");
    Press("select");
    Press("back");
    WaitForScreen("main_menu");
    ASSERT_EQ(Current()->GetName(), "Alice");
    EXPECT_FALSE(ContinueEnabled()) << "the first player's saved game is not Alice's";
    PlayAndLeave();
    ASSERT_TRUE(ContinueEnabled());
    const int aliceSave = Current()->GetSaveFileNum();
    EXPECT_NE(aliceSave, firstSave);

    // Back to the first player: Continue reads the first player's game.
    MakeCurrent(0);
    ASSERT_EQ(Current()->GetName(), Text(98));
    ASSERT_TRUE(ContinueEnabled());
    Click(400, 343);
    ASSERT_TRUE(StepUntil([&] { return std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState()) != nullptr; }));
    const std::vector<std::string> steps = app->Steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "LoadState saves\\" + std::to_string(firstSave)), steps.end());
    PressMenu();
    WaitForScreen("main_menu");

    // Alice goes, and her saved game with her.
    const std::string aliceFile = "saves/" + std::to_string(aliceSave);
    ASSERT_TRUE(std::filesystem::exists(aliceFile));
    Press("profiles");
    WaitForScreen("profiles_screen");
    PressPlayer(1);
    Press("delete");
    Press("delete");
    EXPECT_FALSE(std::filesystem::exists(aliceFile));
    EXPECT_FALSE(std::filesystem::exists(aliceFile + ".lua"));
    EXPECT_TRUE(std::filesystem::exists("saves/" + std::to_string(firstSave)));
    Press("back");
    WaitForScreen("main_menu");
    EXPECT_TRUE(ContinueEnabled());
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The sound slider dragged by its thumb and the music slider pressed on its
// track set the volumes the sound manager and the music use; the check
// boxes switch full screen and the custom cursors. Each change is in the
// settings file at once (a drag within a short while); after Quit and a new
// start the values are there again. The full-screen box follows the mode
// that Alt+Enter switches; Escape leaves the screen.
TEST_F(MenuScreensTest, OptionsApplyAtOnceAndSurviveARestart) {
    StartToMenu();
    Press("options");
    WaitForScreen("options_screen");
    auto sound = Find<wv::gui::CSliderWidget>("sound_volume");
    auto music = Find<wv::gui::CSliderWidget>("music_volume");
    ASSERT_TRUE(sound && music);
    EXPECT_FLOAT_EQ(sound->GetValue(), float(app->GetSfxVolume()));

    // The thumb (28 wide) moves between insets of 6 on a 320 track: 280 of room.
    const Brisk::BriskVector2 s = sound->GetAbsPos();
    const int grabX = int(s.x) + 6 + int(sound->GetValue() * 280) + 14, y = int(s.y) + 20;
    const int dropX = int(s.x) + 6 + 70 + 14;
    wv::gui::CBriskWidgetAgent& root = *app->GetRootAgent();
    root.MouseMove(grabX, y);
    root.MouseDown(grabX, y, 0, 0);
    root.MouseDrag((grabX + dropX) / 2, y);
    root.MouseDrag(dropX, y);
    root.MouseUp(dropX, y, 0);
    EXPECT_NEAR(sound->GetValue(), 0.25, 0.01);
    EXPECT_NEAR(app->GetSfxVolume(), 0.25, 0.01);
    ASSERT_TRUE(app->factory->recordingSounds);
    EXPECT_NEAR(app->factory->recordingSounds->GetOverallVolume(), 0.25, 0.01);
    StepFor(Brisk::BriskAppBase::kKeepSettingsGap);
    EXPECT_EQ(OnDisk("SfxVolume"), 25u) << "the end of the drag is kept";

    const Brisk::BriskVector2 m = music->GetAbsPos();
    Click(int(m.x) + 6 + int(0.6 * 308), int(m.y) + 20);
    EXPECT_NEAR(music->GetValue(), 0.6, 0.01);
    EXPECT_NEAR(app->GetMusicVolume(), 0.6, 0.01);
    EXPECT_EQ(OnDisk("MusicVolume"), 60u) << "kept before the click's call returns";
    EXPECT_NEAR(sound->GetValue(), 0.25, 0.01) << "one slider moves the other";

    auto cursors = Find<wv::gui::CCheckboxWidget>("custom_cursors");
    auto full = Find<wv::gui::CCheckboxWidget>("fullscreen");
    ASSERT_TRUE(cursors && full);
    const bool cursorsBefore = app->mCustomCursorsEnabled;
    EXPECT_EQ(cursors->IsChecked(), cursorsBefore);
    EXPECT_FALSE(full->IsChecked()) << "the test runs windowed";
    Press("custom_cursors");
    EXPECT_EQ(cursors->IsChecked(), !cursorsBefore);
    EXPECT_EQ(app->mCustomCursorsEnabled, !cursorsBefore);
    Press("fullscreen");
    EXPECT_TRUE(full->IsChecked());
    EXPECT_FALSE(app->mIsWindowed);
    Press("fullscreen");
    EXPECT_FALSE(full->IsChecked());
    EXPECT_TRUE(app->mIsWindowed);
    StepFor(Brisk::BriskAppBase::kKeepSettingsGap);
    EXPECT_EQ(OnDisk("CustomCursors"), cursorsBefore ? 0u : 1u);
    EXPECT_EQ(OnDisk("ScreenMode"), 0u);
    Screenshot("screenshot_options.png");

    // Alt+Enter switches the mode outside the box: the box follows, both ways.
    for (const bool windowed : {false, true}) {
        Key(13, true);
        EXPECT_EQ(app->mIsWindowed, windowed);
        EXPECT_EQ(full->IsChecked(), !windowed);
    }

    // Escape goes back; Quit, and a new start of the program.
    Key(27);
    WaitForScreen("main_menu");
    Click(400, 467);
    EXPECT_TRUE(app->IsShuttingDown());
    app->ShutdownGame();
    ExpectNoBoxes();
    app.reset();

    StartToMenu();
    EXPECT_NEAR(app->GetSfxVolume(), 0.25, 0.01);
    EXPECT_NEAR(app->GetMusicVolume(), 0.6, 0.01);
    EXPECT_EQ(app->mCustomCursorsEnabled, !cursorsBefore);
    Press("options");
    WaitForScreen("options_screen");
    EXPECT_NEAR(Find<wv::gui::CSliderWidget>("sound_volume")->GetValue(), 0.25, 0.01);
    EXPECT_NEAR(Find<wv::gui::CSliderWidget>("music_volume")->GetValue(), 0.6, 0.01);
    EXPECT_EQ(Find<wv::gui::CCheckboxWidget>("custom_cursors")->IsChecked(), !cursorsBefore);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// As shipped the score server's address is empty: the screen says online
// scores are off, and shows the local table and the tabs' tables under their
// column headings. A table nobody has scored in shows no rows but a line
// saying so. The tab of the table shown is the chosen one (disabled, in its
// own picture and gold); the others can be pressed. Escape goes back.
TEST_F(MenuScreensTest, WithoutAScoreServerTheScreenSaysOnlineScoresAreOff) {
    StartToMenu();
    EXPECT_FALSE(k7::CRecords::Instance().IsOnlineAvailable());
    Press("high_scores");
    WaitForScreen("high_scores_screen");
    // The ids of the disabled tabs, one after the other.
    auto chosenTab = [&] {
        std::string chosen;
        for (const char* id : {"local", "online_1", "online_2"}) {
            auto tab = Find<wv::gui::CButtonWidget>(id);
            EXPECT_TRUE(tab) << "no tab " << id;
            if (tab && tab->GetState() == wv::gui::CButtonWidget::disabled) chosen += id;
        }
        return chosen;
    };
    EXPECT_EQ(Label("status"), Text(119));
    EXPECT_EQ(Label("table_title"), Text(116));
    EXPECT_EQ(chosenTab(), "local");
    const auto local = Find<wv::gui::CButtonWidget>("local");
    const auto today = Find<wv::gui::CButtonWidget>("online_1");
    ASSERT_TRUE(local && today);
    EXPECT_NE(local->GetLabel()->GetColor(), today->GetLabel()->GetColor()) << "the chosen tab's label stands out";
    // The rows filled, and whether the line of an empty table shows.
    auto shown = [&] {
        int rows = 0;
        for (int r = 1; r <= 10; ++r) rows += !Label("row_" + std::to_string(r) + "_name").empty();
        const auto empty = Find<wv::gui::CLabelWidget>("empty");
        EXPECT_TRUE(empty);
        return std::to_string(rows) + (empty && empty->IsVisible() ? " empty" : "");
    };
    EXPECT_EQ(Label("heading_place") + "|" + Label("heading_name") + "|" + Label("heading_score") + "|" +
                  Label("heading_level"),
              Text(138) + "|" + Text(139) + "|" + Text(140) + "|" + Text(141));
    EXPECT_EQ(shown(), "0 empty");
    Press("online_2");
    EXPECT_EQ(Label("table_title"), Text(118));
    EXPECT_EQ(chosenTab(), "online_2");
    EXPECT_EQ(shown(), "0 empty") << "the placeholders of an online table are no scores";
    ASSERT_EQ(k7::CRecords::Instance().AddRecord("Ann", 500, "2 - 1", 0, 0.0f), 0);
    Press("local");
    EXPECT_EQ(Label("table_title"), Text(116));
    EXPECT_EQ(chosenTab(), "local");
    EXPECT_EQ(shown(), "1");
    EXPECT_EQ(Label("row_1_place") + " " + Label("row_1_name") + " " + Label("row_1_score") + " " + Label("row_1_level"),
              "1. Ann 500 2");
    app->GetRootAgent()->KeyDown(27, 0);
    WaitForScreen("main_menu");
    EXPECT_FALSE(k7::CRecords::Instance().IsExchangeRunning());
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Names and level texts of any length (a score server may send 64 bytes of
// each) are cut to their column, "..." marking the cut; short ones stay whole.
TEST_F(MenuScreensTest, LongNamesAreCutToTheirColumn) {
    StartToMenu();
    k7::CRecords::Instance().AddRecord(std::string(64, 'W'), 5000, std::string(64, '9'), 0, 0.f);
    k7::CRecords::Instance().AddRecord("Ann", 4000, "2 - 1", 0, 0.f);
    Press("high_scores");
    WaitForScreen("high_scores_screen");
    Brisk::Font* font = wv::gui::CFont("FONT_TABLE").GetFont();
    ASSERT_TRUE(font);
    for (const char* id : {"row_1_name", "row_1_level"}) {
        auto label = Find<wv::gui::CLabelWidget>(id);
        ASSERT_TRUE(label) << id;
        const std::string text = label->GetText();
        ASSERT_GT(text.size(), 3u) << id;
        EXPECT_EQ(text.substr(text.size() - 3), "...") << id;
        EXPECT_LE(font->StringWidth(text), label->GetRect().width) << id;
    }
    EXPECT_EQ(Label("row_2_name"), "Ann");
    EXPECT_EQ(Label("row_2_level"), "2");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A game that ends with a score for the table asks for the name (the
// player's, selected, so typing replaces it); the high-score screen then
// shows the new row marked. Sending it to a score server that cannot be
// reached says so in the status line, and the score stays queued.
TEST_F(MenuScreensTest, AGameOverScoreIsNamedShownAndStaysQueuedWhenTheServerIsUnreachable) {
    const int port = UnusedPort();
    ASSERT_NE(port, 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/scores";
    std::ofstream("game.ini") << "[debug]\nlog=0\n\n[online]\nScoreServerURL=" << url << "\n";
    StartToMenu();
    EXPECT_EQ(k7::CRecords::Instance().GetUrl(), url);

    PressPlay();
    ASSERT_EQ(app->Run("g_player:SetGlobalScore(1234)"), "");
    // The well fills by itself; after the game-over banner the box shows.
    // Space, typed while the banner shows, does not replace the name.
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("high_score_entry") != nullptr; }, 4 * kMaxSteps));
    Type(" ");
    ASSERT_TRUE(StepUntil(
        [&] {
            auto entry = app->GetRootAgent()->FindWidget("high_score_entry");
            return entry && entry->IsVisible();
        },
        4 * kMaxSteps))
        << "no name entry";
    auto edit = Find<wv::gui::CEditWidget>("name_edit");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->GetText(), Text(98)) << "what was typed before the box showed reached it";
    EXPECT_EQ(Label("score"), Text(50) + ": 1234");
    // The name shows selected: typing replaces it, once the box takes keys
    // (a moment after it shows).
    Screenshot("screenshot_name_entry.png");
    StepFor(35);
    Type("Zed");
    EXPECT_EQ(edit->GetText(), "Zed");
    Press("ok");
    WaitForScreen("high_scores_screen");
    EXPECT_EQ(app->GetRootAgent()->FindWidget("high_score_entry"), nullptr);

    const k7::CRecords& records = k7::CRecords::Instance();
    EXPECT_EQ(records.GetRecord(0, 0).name, "Zed");
    EXPECT_EQ(records.GetRecord(0, 0).score, 1234);
    EXPECT_EQ(Label("row_1_name"), "Zed");
    EXPECT_EQ(Label("row_1_score"), "1234");
    const Brisk::Color marked = Find<wv::gui::CLabelWidget>("row_1_name")->GetColor();
    EXPECT_NE(marked, Find<wv::gui::CLabelWidget>("row_2_name")->GetColor()) << "the new row is marked";

    // Sending, or (the refusal is quick) already failed.
    EXPECT_TRUE(Label("status") == Text(120) || Label("status") == Text(121)) << Label("status");
    ASSERT_TRUE(StepUntil([&] { return Label("status") == Text(121); })) << Label("status");
    EXPECT_EQ(records.GetUpdateFailure(), k7::CRecords::failure_unreachable);
    ASSERT_EQ(records.GetSendQueue().size(), 1u);
    EXPECT_EQ(records.GetSendQueue().front().record.name, "Zed");
    EXPECT_FALSE(records.GetRecord(0, 0).sended);
    Screenshot("screenshot_high_scores.png");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A score server that answers with a reply the game cannot use is told as
// that, not as one that could not be reached, and the score stays queued.
TEST_F(MenuScreensTest, AServersReplyThatCannotBeUsedIsToldAsSuch) {
    // A whole score reply, but in a coding the request did not ask for.
    httptest::LoopbackServer server(httptest::Script{
        {"HTTP/1.0 200 OK\r\nTransfer-Encoding: chunked, gzip\r\n\r\n4\r\n0\n0\n\r\n0\r\n\r\n"}});
    HighScoresServedBy(server, Brisk::HTTPTransfer::Limits{}.timeLimit);
    EXPECT_EQ(Label("status"), Text(240));
    EXPECT_NE(Text(240), Text(121));
    k7::CRecords& records = k7::CRecords::Instance();
    EXPECT_EQ(records.GetUpdateFailure(), k7::CRecords::failure_bad_reply);
    ASSERT_EQ(records.GetSendQueue().size(), 1u);
    EXPECT_FALSE(records.GetRecord(0, 0).sended);
    // Every text of the status line fits it.
    Brisk::Font* font = wv::gui::CFont("FONT_BODY").GetFont();
    auto status = Find<wv::gui::CLabelWidget>("status");
    ASSERT_TRUE(font && status);
    for (int id : {119, 120, 121, 122, 131, 240, 241, 242})
        EXPECT_LE(font->StringWidth(Text(id)), status->GetRect().width) << Text(id);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A score server that took the connection and then said nothing was
// reached: the line tells that it did not answer in time, and the score
// stays queued.
TEST_F(MenuScreensTest, AServerThatStallsIsToldAsNotAnsweringInTime) {
    httptest::Script silent;
    silent.silent = true;
    httptest::LoopbackServer server(silent);
    HighScoresServedBy(server, std::chrono::milliseconds(300));
    EXPECT_EQ(Label("status"), Text(242));
    EXPECT_NE(Text(242), Text(121));
    k7::CRecords& records = k7::CRecords::Instance();
    EXPECT_EQ(records.GetUpdateFailure(), k7::CRecords::failure_no_answer);
    ASSERT_EQ(records.GetSendQueue().size(), 1u);
    EXPECT_FALSE(records.GetRecord(0, 0).sended);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The cursor follows a change of screen at once: the hand over the button
// that changed the screen goes without a move of the mouse.
TEST_F(MenuScreensTest, TheHandCursorGoesWithTheScreenThatShowedIt) {
    StartToMenu();
    Brisk::WidgetManager& pointer = *app->GetWidgetManager();
    // Over the Players button (480, 382, 140 x 40), then pressed; on the
    // players screen that spot is bare panel.
    pointer.PointerMoved(550, 402);
    EXPECT_EQ(app->mCursorKind, 1) << "no hand over the button";
    pointer.PointerPressed(550, 402, 1);
    pointer.PointerReleased(550, 402, 1);
    WaitForScreen("profiles_screen");
    Step();
    EXPECT_EQ(app->mCursorKind, 0) << "the hand stayed on the players screen";
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A score that beats no entry of the table goes straight back to the menu.
TEST_F(MenuScreensTest, AGameOverScoreBelowTheTableReturnsToTheMenu) {
    StartToMenu();
    PressPlay();
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }, 4 * kMaxSteps))
        << "the game did not end";
    EXPECT_EQ(app->GetRootAgent()->FindWidget("high_score_entry"), nullptr);
    EXPECT_EQ(k7::CRecords::Instance().GetSendQueue().size(), 0u);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The local table is never cut back, and its screen shows the first ten
// scores. After ten higher games, a score below all ten (or equal to the
// tenth, which keeps its place) ends the game without the name box, yet the
// records keep it where they put it, under the player's name, and queue it
// for the score server, whose next exchange carries it. One that lands
// among the ten asks for the name and shows marked in its row.
TEST_F(MenuScreensTest, OnlyAScoreThatShowsInTheTableAsksForTheName) {
    httptest::LoopbackServer server(httptest::Script{{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n0\n0\n"}});
    std::ofstream("game.ini") << "[debug]\nlog=0\n\n[online]\nScoreServerURL=" << server.Url() << "\n";
    StartToMenu();
    k7::CRecords& records = k7::CRecords::Instance();
    for (int i = 1; i <= 10; ++i) records.AddRecord("P" + std::to_string(i), 1000 * i + 100, "1 - 1", 0, 0.f);
    // The place the records give each score (0 the best), and its row on
    // the screen.
    const struct {
        int score;
        size_t place;
        int row;  // 0: not shown
    } games[] = {{500, 10, 0}, {1000, 10, 0}, {1100, 10, 0}, {5500, 5, 6}};
    for (const auto& g : games) {
        SCOPED_TRACE(g.score);
        const size_t queued = records.GetSendQueue().size();
        PressPlay();
        ASSERT_TRUE(StepUntil([&] {
            auto area = StateWidget<k7::CStripeArea>("stripes");
            return area && area->IsPlaying();
        }));
        Run("g_player:SetGlobalScore(" + std::to_string(g.score) + R"()
            while g_area:EnumStripes() < get_number("game", "max_stripes") do add_stripe() end
            play.spawn_timer = level_row(g_player:GetLevel()).interval)");
        const std::string level = Lua("g_player:GetLevel()") + " - " + Lua("(play.stripes_filled or 0) + 1");
        bool asked = false;
        ASSERT_TRUE(StepUntil(
            [&] {
                auto entry = RootWindow("high_score_entry");
                asked = asked || entry;
                return (entry && entry->IsVisible()) || app->GetRootAgent()->FindWidget("main_menu");
            },
            4 * kMaxSteps));
        ASSERT_EQ(records.GetSendQueue().size(), queued + 1) << "the score was not queued for the server";
        const k7::CRecords::Record& sent = records.GetSendQueue().back().record;
        EXPECT_EQ(sent.score, g.score);
        EXPECT_EQ(sent.name, Text(98));
        EXPECT_EQ(sent.level, level);
        const k7::CRecords::Record& kept = records.GetRecord(0, g.place);
        EXPECT_EQ(kept.score, g.score);
        EXPECT_EQ(kept.name, Text(98));
        EXPECT_FALSE(kept.generated);
        if (!g.row) {
            EXPECT_FALSE(asked) << "the score does not show, yet its name was asked for";
            continue;
        }
        ASSERT_TRUE(asked);
        StepFor(35);
        Key(13);
        WaitForScreen("high_scores_screen");
        const std::string row = "row_" + std::to_string(g.row);
        EXPECT_EQ(Label(row + "_score"), std::to_string(g.score));
        EXPECT_EQ(Label(row + "_name"), Text(98));
        const Brisk::Color marked = Find<wv::gui::CLabelWidget>(row + "_name")->GetColor();
        for (int other : {g.row - 1, g.row + 1})
            EXPECT_NE(Find<wv::gui::CLabelWidget>("row_" + std::to_string(other) + "_name")->GetColor(), marked)
                << "row " << other << " is marked too";
    }
    // The high-score screen sent the queue: the scores that do not show are
    // in the request, and the server took them.
    ASSERT_TRUE(StepUntilServed([&] { return Label("status") != Text(120); })) << Label("status");
    EXPECT_EQ(Label("status"), Text(122));
    EXPECT_TRUE(records.GetSendQueue().empty());
    server.Join();
    const std::string request = server.Request();
    const size_t body = request.find("Data=");
    ASSERT_NE(body, std::string::npos) << request;
    const std::string text =
        k7::CRecords::Scramble(wv::Base64DecodeString(request.c_str() + body + 5), k7::CRecords::kDefaultScrambleByte);
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);
    std::vector<std::string> queuedScores;
    for (int i = std::stoi(line); i > 0; --i) {
        std::string name, score, skip;
        std::getline(lines, name);
        std::getline(lines, score);
        for (int field = 0; field < 4; ++field) std::getline(lines, skip);
        if (name == Text(98)) queuedScores.push_back(score);
    }
    EXPECT_EQ(queuedScores, (std::vector<std::string>{"500", "1000", "1100", "5500"})) << text;
    Key(27);
    WaitForScreen("main_menu");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A file of players in which a later player has the first one's save number
// (which the game never writes): the later player has no saved game, so Play
// neither asks nor deletes the first player's game, which Continue then
// brings back.
TEST_F(MenuScreensTest, APlayerOnAnotherPlayersSaveNumberStartsAGameOfTheirOwn) {
    StartToMenu();
    PlayAndLeave();
    const int first = Current()->GetSaveFileNum();
    ASSERT_NE(first, 0);
    Run("profile_manager():CreateProfile('Alice')");
    app->ShutdownGame();
    app.reset();
    ASSERT_TRUE(PatchStateFile("saves/state", ArchivedText("Alice") + ArchivedInt(0),
                               ArchivedText("Alice") + ArchivedInt(first)));

    StartToMenu();
    MakeCurrent(1);
    ASSERT_EQ(Current()->GetName(), "Alice");
    EXPECT_FALSE(ContinueEnabled()) << "Alice has the first player's saved game";
    Click(400, 277);  // Play
    Step();
    EXPECT_FALSE(GameWindow("new_game_question")) << "Play asks to replace the first player's saved game";
    if (auto question = GameWindow("new_game_question")) PressButton(question, "yes");
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }));
    PlayAndLeaveSaved();
    EXPECT_NE(Current()->GetSaveFileNum(), first);
    ASSERT_TRUE(std::filesystem::exists("saves/" + std::to_string(first))) << "the first player's game was deleted";

    MakeCurrent(0);
    ASSERT_TRUE(ContinueEnabled());
    Click(400, 343);
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }));
    const std::vector<std::string> steps = app->Steps();
    EXPECT_NE(std::find(steps.begin(), steps.end(), "LoadState saves\\" + std::to_string(first)), steps.end());
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Ten thousand players, the most the game keeps: the Players screen lists
// them all with the current one chosen and in view, and makes no further
// player, saying why and keeping the name typed; with one deleted, the new
// one is made.
TEST_F(MenuScreensTest, ThePlayersScreenListsTheMostPlayersAndMakesNoMore) {
    k7::CProfileManager& profiles = k7::CProfileManager::Instance();
    char name[16];
    for (int i = 0; i < k7::CProfileManager::kMaxProfiles; ++i) {
        std::snprintf(name, sizeof name, "P%05d", i);
        profiles.CreateProfile(name);
    }
    profiles.SetCurrentProfile(9999u);
    ASSERT_TRUE(k7::SaveStateFile());
    StartToMenu();
    EXPECT_EQ(Label("player_name"), Text(108) + " P09999");
    Press("profiles");
    WaitForScreen("profiles_screen");
    auto list = Find<wv::gui::CListWidget>("players");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->EnumLines(), 10000u);
    EXPECT_EQ(list->GetLine(9999), "P09999");
    EXPECT_EQ(list->SelectedLine(), 9999u);
    EXPECT_GT(list->GetOffset(), 9990.0f * LineSpacing()) << "the current player is not in view";

    Type("Newcomer");
    Key(13);
    EXPECT_EQ(Label("message"), Text(142));
    Screenshot("screenshot_players_full.png");
    EXPECT_EQ(profiles.EnumProfiles(), 10000);
    EXPECT_EQ(list->EnumLines(), 10000u);
    EXPECT_EQ(Find<wv::gui::CEditWidget>("name_edit")->GetText(), "Newcomer") << "the name is kept to try again";

    PressPlayer(9998);
    Press("delete");
    Press("delete");
    ASSERT_EQ(profiles.EnumProfiles(), 9999);
    Press("create");
    EXPECT_EQ(profiles.EnumProfiles(), 10000);
    EXPECT_EQ(list->GetLine(9999), "Newcomer");
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace
}  // namespace gametest

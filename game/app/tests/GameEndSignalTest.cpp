// SIGTERM ends the game in every state. In play, the game ends through its
// own shutdown, as closing the window does: the game in play and "saves\state"
// are written. While a box holds the main thread (a script error's), the
// process ends at once, by the signal, and writes nothing. The game runs in a
// forked child, which the test signals.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "game/app/tests/PointerGameTest.h"
#include "game/core/CProfileManager.h"
#include "platform/TerminationSignals.h"
#include "platform/sdl/SdlMessageBox.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

class GameEndSignalTest : public PointerGameTest {
protected:
    // Runs `play` in a child that plays the game and tells (a line through a
    // pipe) when it is where the signal should find it; then sends SIGTERM
    // and waits up to `limit` for the child's end. `told` gets the child's line.
    platform::ChildEnd SignalWhenTold(const std::function<void(const std::function<void(const std::string&)>&)>& play,
                                      std::chrono::seconds limit, std::string& told,
                                      std::map<std::string, std::string>* savesWhenTold = nullptr) {
        const std::vector<std::string> others = platform::OtherThreads();
        EXPECT_TRUE(others.empty()) << "threads run before the fork: " << others.front();
        int pipeEnds[2];
        EXPECT_EQ(pipe(pipeEnds), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            // Gone with the test, and never left to hang it.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(pipeEnds[0]);
            platform::InstallTerminationHandlers();
            play([&](const std::string& text) {
                const std::string line = text + "\n";
                if (write(pipeEnds[1], line.data(), line.size()) != ssize_t(line.size())) _exit(3);
            });
            _exit(4);
        }
        close(pipeEnds[1]);
        char c;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') told += c;
        close(pipeEnds[0]);
        if (savesWhenTold) *savesWhenTold = Saves();
        kill(child, SIGTERM);
        return platform::WaitForChild(child, limit);
    }
    // The files in "saves" with their bytes.
    static std::map<std::string, std::string> Saves() {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator("saves"))
            files[entry.path().filename().string()] = k7demo::ReadWholeFile(entry.path().string());
        return files;
    }
    // A game in play, the score raised past the level's start save.
    void PlayPastTheLevelStart() {
        StartToMenu();
        PressPlay();
        ASSERT_TRUE(StepUntil([&] { return Lua("level_in_play()") == "true"; }, 500));
        StepFor(100);
        Run("add_score(71)");
    }
    std::string Score() { return Lua("g_player:GetGlobalScore()"); }
};

TEST_F(GameEndSignalTest, InPlayTheGameEndsThroughItsShutdownAndIsSaved) {
    std::string told;
    const platform::ChildEnd end = SignalWhenTold(
        [&](const auto& tell) {
            PlayPastTheLevelStart();
            fs::remove("saves/state");
            tell("score " + Score());
            app->RunMainLoop();
            const bool bySignal = platform::TerminationSignal() == SIGTERM;
            app->ShutdownGame();
            _exit(bySignal && boxes.Count() == 0 ? 0 : 5);
        },
        std::chrono::seconds(60), told);
    ASSERT_TRUE(end.exited && end.code == 0) << end.text;
    ASSERT_EQ(told.rfind("score ", 0), 0u) << told;
    EXPECT_TRUE(fs::exists("saves/state")) << "the players were not saved";
    StartToMenu();
    ASSERT_TRUE(ContinueEnabled());
    Click(400, 343);  // Continue
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }, 100));
    EXPECT_EQ("score " + Score(), told) << "the game was not saved as it stood";
    ExpectNoBoxes();
    app->ShutdownGame();
}

// A signal's shutdown has a watchdog that ends the process (by SIGALRM)
// when the shutdown is held up past its grace time: a settings file slow to
// write on a busy machine, a script's close that does not end. The game in
// play and the players are written before any of that, so they are kept.
TEST_F(GameEndSignalTest, AShutdownHeldPastItsWatchdogHasSavedTheGameFirst) {
    const struct {
        const char* what;
        std::function<void(TestApplication&)> hold;
    } holds[] = {
        {"the settings' save", [](TestApplication& game) { game.beforeSaveSettings = [] { for (;;) pause(); }; }},
        {"the scripts' close", [](TestApplication& game) { ASSERT_EQ(game.Run("function shutdown() while true do end end"), ""); }},
    };
    for (const auto& held : holds) {
        SCOPED_TRACE(held.what);
        std::string told;
        const platform::ChildEnd end = SignalWhenTold(
            [&](const auto& tell) {
                // The hold never ends, so the watchdog fires whatever its
                // grace; the grace leaves a busy machine (a sanitizer build
                // beside other suites) the time the saves take.
                platform::InstallTerminationHandlers(5);
                PlayPastTheLevelStart();
                fs::remove("saves/state");
                held.hold(*app);
                tell("score " + Score());
                app->RunMainLoop();
                app->ShutdownGame();
                _exit(6);
            },
            std::chrono::seconds(60), told);
        EXPECT_EQ(end.signal, SIGALRM) << end.text;
        ASSERT_EQ(told.rfind("score ", 0), 0u) << told;
        EXPECT_TRUE(fs::exists("saves/state")) << "the players were not saved";
        StartToMenu();
        ASSERT_TRUE(ContinueEnabled()) << "the game was not saved";
        Click(400, 343);  // Continue
        ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; }, 100));
        EXPECT_EQ("score " + Score(), told) << "the game was not saved as it stood";
        ExpectNoBoxes();
        app->ShutdownGame();
        app.reset();
        ASSERT_TRUE(StopThreadsForFork());
        for (const auto& entry : fs::directory_iterator("saves")) fs::remove_all(entry.path());
    }
}

// The box of a script that fails at every update holds the main thread; the
// signal ends the process at once (the wait allows a few seconds), by
// SIGTERM, and nothing in "saves" changes.
TEST_F(GameEndSignalTest, WhileABoxShowsTheProcessEndsAtOnce) {
    std::string told;
    std::map<std::string, std::string> before;
    const platform::ChildEnd end = SignalWhenTold(
        [&](const auto& tell) {
            PlayPastTheLevelStart();
            // The real boxes, answered by nobody.
            platform::SetMessageBoxSink(nullptr);
            backend.MessageBoxes().Install();
            platform::SdlMessageBox::SetCall([&](const SDL_MessageBoxData& box, int*) {
                tell(std::string("box ") + box.title);
                for (;;) pause();
                return 0;
            });
            Run("function game_update() error('broken') end");
            for (int i = 0; i < 10; ++i) Step();
            tell("no box");
        },
        std::chrono::seconds(5), told, &before);
    EXPECT_EQ(told, "box Luabind Exception!");
    EXPECT_EQ(end.signal, SIGTERM) << end.text;
    EXPECT_FALSE(end.hung) << "the box held the process";
    EXPECT_EQ(Saves(), before) << "a file was written after the signal";
}

}  // namespace
}  // namespace gametest

// The program itself, ended from outside by SIGTERM, SIGINT or SIGHUP once it
// has started: it goes through its own shutdown (the players written, the
// mark that the game runs taken back) and then ends by the signal, so that
// the shell or the session that started it learns that it was stopped, not
// that it finished.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "game/app/tests/ProgramFolder.h"
#include "game/demo/DemoSession.h"

namespace {

namespace fs = std::filesystem;

TEST(ProgramEnd, ASignalEndsTheProgramThroughItsShutdownAndThenByTheSignal) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        gametest::ProgramFolder folder;
        k7demo::CopyGameContent(BRISK_GAME_DIR, folder.Path());
        const std::string settings = "Veltrane Studio/Zelq/settings.ini";
        ASSERT_GT(folder.Start({}), 0);
        // The mark that the game runs: the settings have been read and the
        // program is starting (the signal's handler is in place before that).
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (folder.Read(settings).find("InProgress = dword:1") == std::string::npos &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_THAT(folder.Read(settings), ::testing::HasSubstr("InProgress = dword:1"));
        kill(folder.LastPid(), signal);
        const int status = folder.Wait(60);
        ASSERT_NE(status, -1) << "the program did not end";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << (WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status)));
        EXPECT_THAT(folder.Read(settings), ::testing::HasSubstr("InProgress = dword:0"));
        EXPECT_TRUE(fs::exists(folder.Path() / "saves" / "state")) << "the players were not saved";
    }
}

}  // namespace

// The files a player owns, with the game as it ships: saved games and their
// script state, "saves\state", written and read back, damaged, of another
// kind, in a folder that cannot be written, and cut off by a kill.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/core/ArchiveFile.h"
#include "game/core/CProfileManager.h"
#include "game/records/CRecords.h"
#include "platform/DataPath.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/ReadOnlyFolder.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;

const fs::path kHeaderless = fs::path(BRISK_SOURCE_DIR) / "game/app/tests/headerless_saves";

std::string ReadSavedFile(const fs::path& path) { return k7demo::ReadWholeFile(path.string()); }

void WriteFile(const fs::path& path, const std::string& bytes) {
    ASSERT_TRUE(k7demo::WriteWholeFile(path.string(), bytes)) << path;
}

class SavedFilesTest : public PointerGameTest {
protected:
    // The saved game and "saves\state" that the game wrote before its files
    // had a header (player "Fixture" with saved game 1), then the game to its menu.
    void StartWithHeaderlessSaves() {
        for (const char* name : {"1", "1.lua", "state"}) fs::copy_file(kHeaderless / name, fs::path("saves") / name);
        StartToMenu();
    }
    void PressContinue() {
        Click(400, 343);  // the Continue button (290, 316, 220 x 54)
        ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; })) << "Continue did not bring the game back";
    }
    void LeaveToMenu() {
        PressMenu();
        ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") && !Game(); }));
    }
    // "<score> <discards>": the player's score from the saved game's archive
    // and the scripts' discards from its companion.
    std::string ScoreAndDiscards() {
        EXPECT_EQ(app->Run("probe = g_player:GetGlobalScore() .. ' ' .. play.discards"), "");
        return app->Global("probe");
    }
    std::vector<std::string> Saves() {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("saves")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Files written before the header existed keep loading: the players and
// high scores, and the saved game with its script state beside it, taken as
// it stands. Saved again, the game gets the header and its script state inside.
TEST_F(SavedFilesTest, FilesWithoutTheHeaderStillLoad) {
    StartWithHeaderlessSaves();
    k7::CProfileManager& profiles = k7::CProfileManager::Instance();
    ASSERT_TRUE(profiles.GetCurrentProfile());
    EXPECT_EQ(profiles.GetCurrentProfile()->GetName(), "Fixture");
    EXPECT_EQ(profiles.GetCurrentProfile()->GetSaveFileNum(), 1);
    EXPECT_EQ(k7::CRecords::Instance().GetRecord(0, 0).name, "Fixture");
    EXPECT_EQ(k7::CRecords::Instance().GetRecord(0, 0).score, 1234);
    ASSERT_TRUE(ContinueEnabled());

    PressContinue();
    EXPECT_EQ(Game()->GetPlayer().GetGlobalScore(), 345);
    EXPECT_EQ(Game()->GetPlayer().GetCoins(), 6);
    ASSERT_EQ(app->Run("probe = play.stripes_filled .. ' ' .. play.discards .. ' ' .. play.inserted"), "");
    EXPECT_EQ(app->Global("probe"), "2 1 7");

    LeaveToMenu();
    const std::string saved = ReadSavedFile("saves/1");
    EXPECT_EQ(saved.compare(0, 8, "ZELQARC\x1A"), 0);
    EXPECT_NE(saved.find(ReadSavedFile("saves/1.lua")), std::string::npos) << "the script state is kept inside";
    app->ShutdownGame();
    EXPECT_EQ(ReadSavedFile("saves/state").compare(0, 8, "ZELQARC\x1A"), 0);
    ExpectNoBoxes();
}

// Every damaged copy of a real saved game is refused before it is read, with
// one box, and set aside with its bytes; the game in play goes on.
TEST_F(SavedFilesTest, DamagedSavedGamesAreSetAsideWhilePlayGoesOn) {
    StartWithHeaderlessSaves();
    PressContinue();
    LeaveToMenu();
    app->SaveProfiles("saves\\state");
    const std::string good = ReadSavedFile("saves/1"), state = ReadSavedFile("saves/state");
    ASSERT_GT(good.size(), 20000u);
    PressContinue();
    const std::shared_ptr<k7::CGame> game = Game();

    struct Case {
        std::string name, bytes;
    };
    std::vector<Case> cases = {{"empty", ""},
                               {"the players' file", state},
                               {"text", "not a saved game"},
                               {"a picture", ReadSavedFile(fs::path(BRISK_GAME_DIR) / "hints" / "first_coin.png")}};
    for (size_t cut : {size_t(1), size_t(8), size_t(16), size_t(31), size_t(32), size_t(33), good.size() / 3,
                       good.size() / 2, good.size() - 100, good.size() - 1})
        cases.push_back({"cut to " + std::to_string(cut), good.substr(0, cut)});
    for (size_t at = 0; at < good.size(); at += good.size() / 40 + 1) {
        std::string flipped = good;
        flipped[at] = char(flipped[at] ^ (1 << (at % 8)));
        cases.push_back({"bit flipped at " + std::to_string(at), flipped});
    }
    std::string zeroed = good;
    std::fill(zeroed.begin() + 4096, zeroed.begin() + 8192, '\0');
    cases.push_back({"a block zeroed", zeroed});

    size_t told = 0;
    // The box's text, then what was said on standard error; the file is gone
    // from its place.
    auto refused = [&](const std::string& name) {
        EXPECT_EQ(app->Run("calls = 0 function lua_load() calls = calls + 1 end"), "");
        ::testing::internal::CaptureStderr();
        app->LoadState("saves\\1");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Game(), game) << name;
        EXPECT_EQ(app->Global("calls"), "0") << name;
        const std::vector<platform::BoxRequest> shown = boxes.Boxes();
        EXPECT_EQ(shown.size(), ++told) << name;
        const std::string text = shown.empty() ? "" : shown.back().text;
        EXPECT_EQ(text.find("The saved game \"saves/1\" "), 0u) << text;
        EXPECT_FALSE(fs::exists(fs::symlink_status("saves/1"))) << name;
        EXPECT_TRUE(Step()) << name;
        return text + "\n" + said;
    };
    for (const Case& c : cases) {
        WriteFile("saves/1", c.bytes);
        const std::string text = refused(c.name);
        const size_t from = text.find("set aside as \"") + 14;
        EXPECT_EQ(ReadSavedFile(text.substr(from, text.find('"', from) - from)), c.bytes) << c.name;
    }
    fs::create_directories("saves/1/inner");
    EXPECT_NE(refused("a folder").find("it is a folder"), std::string::npos);
    ASSERT_EQ(mkfifo("saves/1", 0600), 0);
    EXPECT_NE(refused("a FIFO").find("not a regular file"), std::string::npos);
    app->ShutdownGame();
}

// A saved game that cannot be read, met through Continue: the menu stays
// with Continue off (there is nothing left to continue), Play starts anew
// without deleting the file set aside, and the next damaged save of the same
// number is kept beside it.
TEST_F(SavedFilesTest, ASavedGameSetAsideStaysAndContinueGoesOff) {
    StartWithHeaderlessSaves();
    WriteFile("saves/1", "not a saved game");
    ASSERT_TRUE(ContinueEnabled());
    Click(400, 343);
    ASSERT_TRUE(StepUntil([&] { return boxes.Count() > 0; }, 10));
    EXPECT_NE(boxes.Boxes()[0].text.find("It was set aside as \"saves/1.damaged\";"), std::string::npos)
        << boxes.Boxes()[0].text;
    EXPECT_TRUE(Step());
    EXPECT_FALSE(Game());
    EXPECT_FALSE(ContinueEnabled());

    PressPlay();
    EXPECT_EQ(boxes.Count(), 1u) << "Play asked about a saved game that is gone";
    EXPECT_EQ(ReadSavedFile("saves/1.damaged"), "not a saved game");
    LeaveToMenu();
    EXPECT_EQ(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum(), 1);
    ASSERT_TRUE(ContinueEnabled());
    WriteFile("saves/1", "damaged again");
    Click(400, 343);
    ASSERT_TRUE(StepUntil([&] { return boxes.Count() > 1; }, 10));
    EXPECT_NE(boxes.Boxes()[1].text.find("It was set aside as \"saves/1.damaged-2\";"), std::string::npos)
        << boxes.Boxes()[1].text;
    EXPECT_EQ(ReadSavedFile("saves/1.damaged"), "not a saved game");
    EXPECT_EQ(ReadSavedFile("saves/1.damaged-2"), "damaged again");
    EXPECT_TRUE(Step());
    EXPECT_FALSE(ContinueEnabled());
    app->ShutdownGame();
}

// A saved game holding a value beyond what the game can draw, written by the
// game itself and so sealed with a valid header: the file is refused like a
// damaged one (one box, set aside) and the game in play stays. One value for
// each drawing path that overflowed on such a value: a label's width (its
// centred text), a button's frame picture sized beyond the screen (the
// framed drawing) and a widget placed far off (the clip's intersection).
TEST_F(SavedFilesTest, SavedValuesBeyondWhatCanBeDrawnAreRefused) {
    StartToMenu();
    PressPlay();
    const std::shared_ptr<k7::CGame> game = Game();
    const auto label = StateWidget<wv::gui::CLabelWidget>("score");
    const auto frame = StateWidget<wv::gui::CButtonWidget>("menu")->GetStateImage(wv::gui::CButtonWidget::normal);
    const auto area = StateWidget<wv::gui::CBaseWidget>("stripes");
    ASSERT_TRUE(label && frame && area);
    const Brisk::FRect labelRect = label->GetRect(), areaRect = area->GetRect();
    const wv::gui::CIntVector frameSize = frame->GetImage().GetSize();
    const struct {
        const char* what;
        std::function<void()> change, undo;
        const char* refusal;
    } cases[] = {
        {"a label's width", [&] { label->Resize(3e9f, labelRect.height); },
         [&] { label->Resize(labelRect.width, labelRect.height); }, "a rectangle is out of range"},
        {"a frame's size", [&] { frame->GetImage().Resize(1 << 30, frameSize.y); },
         [&] { frame->GetImage().Resize(frameSize.x, frameSize.y); }, "a picture's size is out of range"},
        {"a widget's place", [&] { area->MoveTo(-3e9f, areaRect.y); }, [&] { area->MoveTo(areaRect.x, areaRect.y); },
         "a rectangle is out of range"},
    };
    for (const auto& c : cases) {
        c.change();
        app->SaveUnchecked("saves\\crafted");
        c.undo();
        ASSERT_EQ(ReadSavedFile("saves/crafted").compare(0, 8, "ZELQARC\x1A"), 0) << c.what;
        const size_t before = boxes.Count();
        ::testing::internal::CaptureStderr();
        app->LoadState("saves\\crafted");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Game(), game) << c.what;
        ASSERT_EQ(boxes.Count(), before + 1) << c.what << " was not refused";
        EXPECT_NE(said.find(std::string("the archive is damaged: ") + c.refusal + ";"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists("saves/crafted")) << c.what;
        EXPECT_TRUE(fs::exists("saves/crafted.damaged")) << c.what;
        fs::remove("saves/crafted.damaged");
    }
    EXPECT_TRUE(Step());
    app->ShutdownGame();
}

// A saved game and its script state are one unit: the copy inside the saved
// game is put back when the file beside it differs, and a companion that
// cannot be written leaves the previous pair, told once.
TEST_F(SavedFilesTest, ScriptStateStaysWithItsSavedGame) {
    StartToMenu();
    PressPlay();
    ASSERT_EQ(app->Run("g_player:SetGlobalScore(41) play.discards = 41"), "");
    LeaveToMenu();
    const int number = k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum();
    const fs::path save = "saves/" + std::to_string(number), companion = save.string() + ".lua";
    const std::string text = ReadSavedFile(companion);
    ASSERT_NE(text.find("discards=41\n"), std::string::npos) << text;

    // The new companion landed, its saved game did not (a kill between the two).
    for (const char* besides : {"stripes_filled=0\ndiscards=42\n", ""}) {
        WriteFile(companion, besides);
        PressContinue();
        EXPECT_EQ(ScoreAndDiscards(), "41 41");
        EXPECT_EQ(ReadSavedFile(companion), text);
        LeaveToMenu();
    }
    fs::remove(companion);
    PressContinue();
    EXPECT_EQ(ScoreAndDiscards(), "41 41");

    // A companion that cannot be replaced: the old pair stays.
    ASSERT_EQ(app->Run("g_player:SetGlobalScore(43) play.discards = 43"), "");
    fs::remove(companion);
    fs::create_directories(companion / "inner");
    const std::string before = ReadSavedFile(save);
    LeaveToMenu();
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_NE(boxes.Boxes()[0].text.find("The game could not be saved: cannot replace"), std::string::npos)
        << boxes.Boxes()[0].text;
    EXPECT_EQ(ReadSavedFile(save), before);
    fs::remove_all(companion);
    app->ShutdownGame();
}

// With a saves folder that cannot be written, a new player is told that the
// players could not be saved (once, not at every change), and leaving a game
// tells that it was not saved.
TEST_F(SavedFilesTest, ReadOnlySavesFolderIsTold) {
    StartToMenu();
    const std::vector<std::string> files = Saves();
    platform::ReadOnlyFolder readOnly("saves");
    ASSERT_TRUE(readOnly.Active());
    ASSERT_EQ(app->Run(R"(
        profile_manager():CreateProfile("Ann")
        profile_manager():SetCurrentProfile("Ann")
        show_menu())"),
              "");
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Message");
    EXPECT_NE(boxes.Boxes()[0].text.find("The players and high scores could not be saved: cannot create a "
                                         "temporary file beside \"saves/state\""),
              std::string::npos)
        << boxes.Boxes()[0].text;
    PressPlay();
    LeaveToMenu();
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_NE(boxes.Boxes()[1].text.find("The game could not be saved"), std::string::npos) << boxes.Boxes()[1].text;
    EXPECT_EQ(Saves(), files);
    app->ShutdownGame();
    EXPECT_EQ(boxes.Count(), 2u);
}

// A child process holding the game in play leaves it through Menu, which
// saves, and is killed at a random moment of writing the save (the delays
// come from a fixed seed). The score in the archive and the discards in the
// script state are set to the kill's number before each save. Every time the
// saved game reads whole, its script state is that of the previous save or of
// the new one, the next start leaves no temporary file, and loading gives the
// game with the script state saved with it: always when the file beside the
// saved game differs from the copy inside (the kill fell between the two),
// else every tenth time (loading takes long under the sanitizers).
// ZELQ_KILLS sets the number of kills: 10 in `make test`, 200 in `make save-kills`.
TEST_F(SavedFilesTest, KilledWhileSavingThroughMenuLeavesAWholePair) {
    const int kills = std::getenv("ZELQ_KILLS") ? std::atoi(std::getenv("ZELQ_KILLS")) : 10;
    StartToMenu();
    PressPlay();
    LeaveToMenu();
    const std::string number = std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
    const std::string save = "saves\\" + number, path = "saves/" + number, companion = path + ".lua";
    app->LoadState(save);

    // The child tells through a pipe when the save starts and when it is done.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_TRUE(StopThreadsForFork());
    app->aroundSave = [&](bool starting) {
        const char mark = starting ? 's' : 'e';
        if (write(pipeEnds[1], &mark, 1) != 1) _exit(3);
    };
    auto forkLeaving = [&](int generation) {
        const std::string g = std::to_string(generation);
        EXPECT_EQ(app->Run("g_player:SetGlobalScore(" + g + ") play.discards = " + g), "");
        if (!platform::OtherThreads().empty()) return pid_t(-1);  // a child would inherit their locks
        const pid_t child = fork();
        if (child == 0) {
            PressMenu();
            _exit(Game() ? 1 : 0);
        }
        return child;
    };
    // A child that does not tell within a minute is killed: the test fails instead of hanging.
    auto awaitMark = [&](pid_t child, char expected) {
        char mark = 0;
        if (platform::ReadByteWithin(pipeEnds[0], mark, std::chrono::seconds(60)) && mark == expected) return true;
        kill(child, SIGKILL);
        return false;
    };
    using Clock = std::chrono::steady_clock;
    auto micros = [](Clock::duration d) { return long(std::chrono::duration_cast<std::chrono::microseconds>(d).count()); };

    // How long writing the save takes unhindered (the longest of three): the
    // kills fall inside.
    long saving = 0;
    int status = 0;
    for (int i = 0; i < 3; ++i) {
        const pid_t timed = forkLeaving(0);
        ASSERT_GT(timed, 0);
        ASSERT_TRUE(awaitMark(timed, 's')) << "the save did not start within a minute";
        const Clock::time_point saveStarted = Clock::now();
        ASSERT_TRUE(awaitMark(timed, 'e')) << "the save did not end within a minute";
        saving = std::max(saving, micros(Clock::now() - saveStarted));
        const platform::ChildEnd end = platform::WaitForChild(timed, std::chrono::seconds(60));
        ASSERT_TRUE(end.exited && end.code == 0) << end.text;
    }
    const int flags = fcntl(pipeEnds[0], F_GETFL);
    ASSERT_EQ(fcntl(pipeEnds[0], F_SETFL, flags | O_NONBLOCK), 0);

    long window = saving;
    std::mt19937 random(20251215);
    int last = 0, before = 0, after = 0, torn = 0, loads = 0;
    const Clock::time_point started = Clock::now();
    for (int generation = 1; generation <= kills; ++generation) {
        SCOPED_TRACE("kill " + std::to_string(generation));
        const pid_t child = forkLeaving(generation);
        ASSERT_GT(child, 0);
        ASSERT_TRUE(awaitMark(child, 's')) << "the save did not start within a minute";
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (window + 1)));
        kill(child, SIGKILL);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The window follows the disk: a kill after the save's end narrows
        // it, one inside widens it, so that about two kills in three fall
        // inside the save, spread over it.
        bool saved = false;
        char mark;
        while (read(pipeEnds[0], &mark, 1) == 1) saved = saved || mark == 'e';
        window = saved ? window * 17 / 20 : std::min(window * 11 / 10, 2 * saving);

        // The saved game reads whole, with the script state of one save inside.
        std::string bytes, archive, error;
        std::optional<std::string> inside;
        ASSERT_EQ(platform::ReadRegularFile(path, k7::kMaxSavedGameBytes, bytes), platform::FileRead::Read);
        ASSERT_TRUE(k7::UnsealArchive(bytes, archive, inside, error)) << error;
        ASSERT_TRUE(inside);
        auto holds = [&](int discards) {
            return inside->find("\ndiscards=" + std::to_string(discards) + "\n") != std::string::npos;
        };
        const bool isNew = holds(generation);
        ASSERT_TRUE(isNew || holds(last)) << *inside;
        ++(isNew ? after : before);
        if (isNew) last = generation;
        const bool apart = ReadSavedFile(companion) != *inside;
        torn += apart;

        // The next start: no temporary file is left.
        app->LoadProfiles("saves\\state");
        for (const std::string& name : Saves()) ASSERT_EQ(name.find(".tmp-"), std::string::npos) << name;

        if (apart || generation % 10 == 0) {
            ++loads;
            app->LoadState(save);
            ASSERT_TRUE(Game());
            EXPECT_EQ(ScoreAndDiscards(), std::to_string(last) + " " + std::to_string(last));
            EXPECT_EQ(ReadSavedFile(companion), *inside);
        }
    }
    app->aroundSave = nullptr;
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::printf("%d kills in %.1f s (a save took %.1f ms unhindered): %d left the previous save, %d the new one; "
                "%d left the script state beside the saved game apart from it; %d loads\n",
                kills, micros(Clock::now() - started) / 1e6, saving / 1e3, before, after, torn, loads);
    ExpectNoBoxes();
    app->ShutdownGame();
}

}  // namespace
}  // namespace gametest

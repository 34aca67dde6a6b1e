// The hints seen ("saves/hints.txt") as the game as it ships reads and
// writes them: a file within its bound whose bad lines are dropped and told
// once a read, a file beyond the bound refused whole, and the writer held
// within the bound.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/data/CStringTable.h"
#include "game/app/tests/PointerGameTest.h"
#include "platform/DataPath.h"
#include "platform/testing/ReadOnlyFolder.h"

namespace gametest {
namespace {

constexpr size_t kHintsMaxBytes = 16384;

class PlayerFilesTest : public PointerGameTest {
protected:
    static std::string PlayerName() { return wv::gui::CStringTable::Instance().GetString(98); }
    static void WriteHints(const std::string& text) { std::ofstream("saves/hints.txt", std::ios::binary) << text; }
    static std::string Hints() {
        std::string text;
        platform::ReadWholeFile("saves/hints.txt", text);
        return text;
    }
    static size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }
    size_t BoxesSaying(const std::string& start) const {
        size_t count = 0;
        for (const platform::BoxRequest& box : boxes.Boxes()) count += box.text.rfind(start, 0) == 0;
        return count;
    }
};

// Half a million short lines (a megabyte, far beyond what the game writes)
// when a saved game is continued: the file is refused whole, set aside with
// one box, and none of its lines reaches standard error.
TEST_F(PlayerFilesTest, AHintsFileBeyondItsBoundIsSetAsideInOneBox) {
    StartToMenu();
    PressPlay();
    PressMenu();
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
    ASSERT_TRUE(ContinueEnabled());
    std::string junk;
    for (int i = 0; i < 524000; ++i) junk += "x\n";
    WriteHints(junk);

    ::testing::internal::CaptureStderr();
    Click(400, 343);  // Continue
    const bool continued = StepUntil([&] { return Game() != nullptr; }, 100);
    StepFor(500);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(continued);
    EXPECT_LE(Lines(said), 2u) << said.substr(0, 400);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "The file \"saves/hints.txt\" is damaged. It was set aside as "
                                     "\"saves/hints.txt.damaged\"; the game goes on without it.");
    EXPECT_TRUE(std::filesystem::exists("saves/hints.txt.damaged"));
    app->ShutdownGame();
}

// A file within the bound with a thousand bad lines among the player's:
// the bad lines are told in one line with their count, the player's hints
// are read, and the next write keeps only the good line.
TEST_F(PlayerFilesTest, DroppedHintLinesAreToldOnceWithTheirCount) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "junk\n";
    text += "7\t" + PlayerName() + "\n99999\tnobody\n";
    ASSERT_LT(text.size(), kHintsMaxBytes);
    WriteHints(text);
    StartToMenu();
    // No hint shows, so the file is read once.
    Run("profile_manager():GetCurrentProfile():EnableHints(false)");

    ::testing::internal::CaptureStderr();
    PressPlay();
    StepFor(200);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(said), 1u) << said.substr(0, 400);
    EXPECT_NE(said.find("saves/hints.txt: 1001 lines not hints from 0 to 31 and a name, dropped; the first: \"junk\""),
              std::string::npos)
        << said.substr(0, 400);
    EXPECT_EQ(Lua("progress.hints_seen"), "7");
    Run("write_player_hints(8)");
    EXPECT_EQ(Hints(), "15\t" + PlayerName() + "\n");
    ExpectNoBoxes();
    app->ShutdownGame();
}

// However many players have seen hints, the file written stays within the
// bound it is read with: the current player's line and the newest lines
// are kept, and the file reads back without a word.
TEST_F(PlayerFilesTest, TheHintsWrittenStayWithinTheBound) {
    StartToMenu();
    Run(R"(
        local rows = {{bits = 1, name = current_player_name()}}
        for i = 1, 1000 do rows[#rows + 1] = {bits = 3, name = string.format("Player number %06d", i)} end
        write_hints_file(rows))");
    const std::string written = Hints();
    EXPECT_LE(written.size(), kHintsMaxBytes);
    EXPECT_GT(written.size(), kHintsMaxBytes - 24);
    EXPECT_EQ(written.rfind("1\t" + PlayerName() + "\n", 0), 0u) << "the current player's line went";
    EXPECT_NE(written.find("\tPlayer number 001000\n"), std::string::npos) << "the newest line went";
    EXPECT_EQ(written.find("\tPlayer number 000001\n"), std::string::npos);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Lua("#read_hints_file()"), std::to_string(Lines(written)));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ExpectNoBoxes();
    app->ShutdownGame();
}

// Hints seen while "saves" cannot be written are told in one box, however
// many come, and nothing of them is lost: the game reads them as seen, and
// the next save once the folder can be written again writes them all,
// beside the other players' lines.
TEST_F(PlayerFilesTest, HintsThatCannotBeWrittenAreToldOnceAndWrittenAtTheNextSave) {
    WriteHints("4\tSomeone else\n");
    StartToMenu();
    const std::string told = "The hints seen could not be saved: ";
    {
        platform::ReadOnlyFolder readOnly("saves");
        ASSERT_TRUE(readOnly.Active());
        PressPlay();
        // The first hint, then the god's.
        ASSERT_TRUE(StepUntil([&] { return Lua("progress.hint_name") == "first_god"; }));
        EXPECT_EQ(Hints(), "4\tSomeone else\n");
        EXPECT_EQ(Lua("read_player_hints()"), "9");
        EXPECT_EQ(BoxesSaying(told), 1u);
    }
    PressMenu();
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
    EXPECT_EQ(Hints(), "4\tSomeone else\n9\t" + PlayerName() + "\n");
    EXPECT_EQ(BoxesSaying(told), 1u);
    EXPECT_EQ(BoxesSaying(told + "cannot create a temporary file beside \"saves/hints.txt\": Permission denied. "
                                 "The game tries again at each save."),
              1u);
    app->ShutdownGame();
}

}  // namespace
}  // namespace gametest

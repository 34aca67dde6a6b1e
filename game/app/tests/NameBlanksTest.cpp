// Blanks in the two name boxes, typed through the window's key path as a
// player's keys arrive: a name of blanks only is refused and leaves the
// Players box empty, and Space tapped through the end of a game never fills
// the name entry's box with blanks.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "engine/app/WindowProc.h"
#include "framework/data/CStringTable.h"
#include "framework/gui/widgets/CEditWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CListWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CStripeArea.h"
#include "game/records/CRecords.h"
#include "platform/WindowMessages.h"

namespace gametest {
namespace {

class NameBlanksTest : public PointerGameTest {
protected:
    static std::string Text(int id) { return wv::gui::CStringTable::Instance().GetString(id); }
    void Send(uint32_t message, uint32_t param1, uint32_t param2) {
        app->GetWindowProcedure()->Procedure(Brisk::AppWindow::Main, message, param1, param2);
    }
    // A key pressed and let go, with the character it types (if any), handed
    // on as the main loop does between two updates.
    void KeyPress(int key, char character = 0) {
        Send(platform::msg::kKeyDown, uint32_t(key), 1);
        if (character) Send(platform::msg::kChar, uint8_t(character), 1);
        Send(platform::msg::kKeyUp, uint32_t(key), 0xC0000001u);
        app->HandleQueuedMessage(false);
    }
    void Type(const std::string& text) {
        for (char c : text) KeyPress(std::toupper(static_cast<unsigned char>(c)), c);
    }
    void Space() { KeyPress(platform::vk::kSpace, ' '); }
    void Enter() { KeyPress(platform::vk::kReturn, '\r'); }
};

// "   " and Enter: the name is empty, and the box is empty again, so that a
// name of the box's whole 20 characters typed next is taken whole, from its
// first letter.
TEST_F(NameBlanksTest, ABlankNameOnThePlayersScreenLeavesTheBoxEmpty) {
    StartToMenu();
    Click(550, 402);  // Players (480, 382, 140 x 40)
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("profiles_screen") != nullptr; }, 100));
    auto edit = StateWidget<wv::gui::CEditWidget>("name_edit");
    auto list = StateWidget<wv::gui::CListWidget>("players");
    ASSERT_TRUE(edit && list);
    Type("   ");
    Enter();
    Step();
    EXPECT_EQ(StateWidget<wv::gui::CLabelWidget>("message")->GetText(), Text(128));
    EXPECT_EQ(edit->GetText(), "");
    EXPECT_EQ(list->EnumLines(), 1u);

    const std::string twenty = "Abcdefghijklmnopqrst";
    Type(twenty + "x");
    EXPECT_EQ(edit->GetText(), twenty);
    Enter();
    Step();
    ASSERT_EQ(list->EnumLines(), 2u);
    EXPECT_EQ(list->GetLine(1), twenty);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Space tapped every 0.1 s as the well fills and on for a second after the
// name entry has shown: the box keeps the player's name, selected; typing
// replaces it, a blank in front of it is not taken, and blanks after it
// are not part of the name in the table.
TEST_F(NameBlanksTest, SpaceTappedAsTheGameEndsLeavesNoBlanksInTheNameEntry) {
    StartToMenu();
    PressPlay();
    ASSERT_TRUE(StepUntil([&] {
        auto area = StateWidget<k7::CStripeArea>("stripes");
        return area && area->IsPlaying();
    }));
    ASSERT_EQ(app->Run(R"(
        g_player:SetGlobalScore(1234)
        while g_area:EnumStripes() < get_number("game", "max_stripes") do add_stripe() end
        play.spawn_timer = level_row(g_player:GetLevel()).interval)"),
              "");
    std::shared_ptr<wv::gui::CWidgetComposition> entry;
    int tappedAfter = -1;
    for (int t = 0; t < 20000 && tappedAfter < 1000; t += 10) {
        if (t % 100 == 0) Space();
        ASSERT_TRUE(Step());
        if (!entry) entry = RootWindow("high_score_entry");
        if (entry && entry->IsVisible()) tappedAfter += 10;
    }
    ASSERT_TRUE(entry && entry->IsVisible()) << "no name entry";
    auto edit = std::dynamic_pointer_cast<wv::gui::CEditWidget>(entry->FindWidget("name_edit"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->GetText(), Text(98)) << "the blanks reached the box";

    Type("Zed");
    EXPECT_EQ(edit->GetText(), "Zed") << "the name was not selected";
    KeyPress(platform::vk::kHome);
    Space();
    EXPECT_EQ(edit->GetText(), "Zed");
    Type("A");
    EXPECT_EQ(edit->GetText(), "AZed") << "the cursor did not stay in front";
    KeyPress(platform::vk::kEnd);
    Space();
    Space();
    Enter();
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("high_scores_screen") != nullptr; }));
    EXPECT_EQ(k7::CRecords::Instance().GetRecord(0, 0).name, "AZed");
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace
}  // namespace gametest

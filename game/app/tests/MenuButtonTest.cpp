// The game's menu button: the left mouse button presses it, and a press in
// the moment after it shows (its press delay) is ignored; hidden, it starts
// its moment again when it shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/gui/CWidgetComposition.h"
#include "game/app/CMenuButton.h"

namespace {

// A parent that notes what its children report.
class Listener : public wv::gui::CWidgetComposition {
public:
    void OnAction(const std::string& action, wv::gui::CBaseWidget*) override { actions.push_back(action); }
    std::vector<std::string> actions;
};

struct MenuButtonTest : ::testing::Test {
    MenuButtonTest() {
        button->Resize(100, 40);
        parent->AddWidget(button);
    }
    // A press and a release at (50, 20) with that mouse button.
    void Click(int mouseButton) {
        button->MouseDown(50, 20, mouseButton, 0);
        button->MouseUp(50, 20, mouseButton);
    }
    int Presses() const {
        int count = 0;
        for (const std::string& action : parent->actions) count += action == "pressed";
        return count;
    }
    std::shared_ptr<Listener> parent = std::make_shared<Listener>();
    std::shared_ptr<k7::CMenuButton> button = std::make_shared<k7::CMenuButton>();
};

TEST_F(MenuButtonTest, OnlyTheLeftButtonPresses) {
    for (int mouseButton : {1, 2}) Click(mouseButton);
    EXPECT_EQ(Presses(), 0);
    EXPECT_EQ(button->GetState(), wv::gui::CButtonWidget::normal);
    // A left press let go with another button first still ends with the left one.
    button->MouseDown(50, 20, 0, 0);
    button->MouseUp(50, 20, 1);
    EXPECT_EQ(Presses(), 0);
    button->MouseUp(50, 20, 0);
    EXPECT_EQ(Presses(), 1);
}

TEST_F(MenuButtonTest, APressInTheMomentAfterItShowsIsIgnored) {
    button->SetPressDelay(300);
    parent->Update(290);
    Click(0);
    EXPECT_EQ(Presses(), 0) << "pressed 290 ms after it showed";
    parent->Update(10);
    Click(0);
    EXPECT_EQ(Presses(), 1);

    // Hidden with its dialog, and shown again: a new moment.
    parent->Hide(true);
    parent->Update(1000);
    parent->Hide(false);
    parent->Update(100);
    Click(0);
    EXPECT_EQ(Presses(), 1) << "pressed 100 ms after it showed again";
    parent->Update(200);
    Click(0);
    EXPECT_EQ(Presses(), 2);
}

// A button taken out and added again (to the same composition, before or
// after the removal took effect, or to another one) shows anew: its moment
// starts again.
TEST_F(MenuButtonTest, AButtonAddedAgainStartsANewMoment) {
    button->SetPressDelay(300);
    auto other = std::make_shared<Listener>();
    const struct {
        const char* name;
        std::shared_ptr<Listener> to;
        bool removedFirst;  // an update took the removal into effect
    } cases[] = {{"the same composition at once", parent, false},
                 {"the same composition later", parent, true},
                 {"another composition", other, true}};
    std::shared_ptr<Listener> from = parent;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        from->Update(300);
        ASSERT_TRUE(button->TakesPresses());
        from->RemoveWidget(button);
        if (c.removedFirst) from->Update(0);
        c.to->AddWidget(button);
        c.to->Update(290);
        EXPECT_FALSE(button->TakesPresses()) << "takes presses 290 ms after it was added again";
        c.to->Update(10);
        EXPECT_TRUE(button->TakesPresses());
        from = c.to;
    }
}

}  // namespace

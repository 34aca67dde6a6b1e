// The program's message boxes on SDL's dummy video driver. SDL's own box
// call is replaced by a recorder: no test puts a box on a screen.
#include "platform/sdl/SdlMessageBox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/BoxTextWrap.h"
#include "platform/sdl/SdlBackend.h"

namespace {

using namespace platform;

struct Shown {
    Uint32 flags;
    SDL_Window* parent;
    std::string title, message;
    std::vector<std::string> buttons;  // label, then "R" / "E" for the Return / Escape default
};

struct ProgramBoxes : ::testing::Test {
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SdlMessageBox::SetCall([this](const SDL_MessageBoxData& d, int* pressed) {
            Shown s{d.flags, d.window, d.title, d.message, {}};
            for (int i = 0; i < d.numbuttons; ++i) {
                const SDL_MessageBoxButtonData& b = d.buttons[i];
                s.buttons.push_back(std::string(b.text) +
                                    (b.flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT ? " R" : "") +
                                    (b.flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT ? " E" : ""));
                if (b.text == press) *pressed = b.buttonid;
            }
            shown.push_back(s);
            return 0;
        });
    }
    void TearDown() override { SdlMessageBox::SetCall(nullptr); }

    std::vector<Shown> shown;
    std::string press;  // the label of the button the recorder presses; none closes the box
};

// The program's entry installs the boxes: they show in the window, modal to
// it once it is shown, with the answer of the button pressed; closing a box
// answers as Escape does. When the backend goes, boxes go to standard error.
TEST_F(ProgramBoxes, ShowInTheWindowOnSdlsDummyDriver) {
    {
        std::string problem;
        auto backend = OpenProgramBackend(problem);
        ASSERT_TRUE(backend) << problem;
        ASSERT_TRUE(backend->MessageBoxes().Installed());

        press = "OK";
        EXPECT_EQ(ShowMessageBox({"The saved game is damaged.\r\nIt was set aside.", "Message", BoxButtons::Ok,
                                  BoxIcon::Warning}),
                  BoxAnswer::Ok);
        ASSERT_TRUE(backend->Window().CreateMainWindow("Zelq", true, 800, 600, -1, -1));
        backend->Window().ShowMainWindow(true);
        press = "No";
        EXPECT_EQ(ShowMessageBox({"Caf\xE9?", "Lua Error!", BoxButtons::YesNo, BoxIcon::Error}), BoxAnswer::No);
        press = "";
        EXPECT_EQ(ShowMessageBox({"Keep?", "Q", BoxButtons::YesNoCancel, BoxIcon::Question}), BoxAnswer::Cancel);

        ASSERT_EQ(shown.size(), 3u);
        EXPECT_EQ(shown[0].parent, nullptr) << "no window yet";
        EXPECT_EQ(shown[0].title, "Message");
        EXPECT_EQ(shown[0].message, "The saved game is damaged.\nIt was set aside.");
        EXPECT_TRUE(shown[0].flags & SDL_MESSAGEBOX_WARNING);
        EXPECT_EQ(shown[0].buttons, (std::vector<std::string>{"OK R E"}));
        EXPECT_EQ(shown[1].parent, backend->Window().Handle());
        EXPECT_EQ(shown[1].message, "Caf\xC3\xA9?");
        EXPECT_TRUE(shown[1].flags & SDL_MESSAGEBOX_ERROR);
        EXPECT_EQ(shown[1].buttons, (std::vector<std::string>{"Yes R", "No E"}));
        EXPECT_EQ(shown[2].buttons, (std::vector<std::string>{"Yes R", "No", "Cancel E"}));

        // SDL belongs to the main thread: a box asked for on another goes to standard error.
        ::testing::internal::CaptureStderr();
        std::thread([] { ShowMessageBox({"from a worker", "Message"}); }).join();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Message: from a worker\n");

        // SDL's own call puts nothing up on the dummy driver: standard error again.
        SdlMessageBox::SetCall(nullptr);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(ShowMessageBox({"no screen", "Message", BoxButtons::YesNo}), BoxAnswer::Yes);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Message: no screen\n");
    }
    ::testing::internal::CaptureStderr();
    ShowMessageBox({"after", "Message"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Message: after\n");
    EXPECT_EQ(shown.size(), 3u);
}

// The box gets its text wrapped to lines of the box's width (its own breaks
// kept); standard error gets it as it stands.
TEST_F(ProgramBoxes, ALongTextIsWrappedForTheBoxOnly) {
    std::string problem;
    auto backend = OpenProgramBackend(problem);
    ASSERT_TRUE(backend) << problem;
    const std::string sentence = "The file of players and high scores \"saves/state\" is damaged.";
    const std::string text = sentence + " " + sentence + "\r\n" + sentence;
    ShowMessageBox({text, "Message", BoxButtons::Ok, BoxIcon::Warning});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].message, WrapBoxText(sentence + " " + sentence + "\n" + sentence));
    EXPECT_NE(shown[0].message.find('\n'), shown[0].message.rfind('\n')) << "wrapped: " << shown[0].message;

    backend.reset();
    ::testing::internal::CaptureStderr();
    ShowMessageBox({text, "Message"});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Message: " + sentence + " " + sentence + "\n" + sentence + "\n");
}

}  // namespace

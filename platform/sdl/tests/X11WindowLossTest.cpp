// The main window destroyed by another program on the X window system: the
// error handler's choice for each error, the destroyed window's event
// translated into one close, and a window found lost by a failed request
// closed once too, and left alone after. The window runs on SDL's dummy
// video driver, the X window's id stands in for a real one. Compiled on its
// own, as it needs the X headers.
#include "platform/sdl/X11WindowLoss.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/sdl/SdlEventTranslator.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/testing/FakeClock.h"

// Last: GoogleTest's own names include one the X headers make a macro.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

namespace msg = platform::msg;
using platform::X11WindowLoss;
using Choice = X11WindowLoss::Choice;

constexpr unsigned long kWindow = 0x200002;
constexpr unsigned long kOther = 0x200007;

TEST(X11WindowLoss, ErrorsAboutTheWindowLoseItAndOthersGoOn) {
    const struct {
        int code;
        unsigned long resource, watched;
        bool lost;
        Choice choice;
    } cases[] = {
        {BadDrawable, kWindow, kWindow, false, Choice::WindowLost},  // the frame shown on it
        {BadWindow, kWindow, kWindow, false, Choice::WindowLost},    // showing, moving, asking it
        {BadWindow, kOther, kWindow, false, Choice::PassOn},         // another window's
        {BadMatch, kWindow, kWindow, false, Choice::PassOn},         // a fault of the request itself
        {BadAccess, 0, kWindow, false, Choice::PassOn},
        {BadWindow, 0, 0, false, Choice::PassOn},                    // no window watched
        {BadWindow, kOther, kWindow, true, Choice::PassOver},        // taking a lost window down
        {BadAlloc, 0, kWindow, true, Choice::PassOver},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.code << " on " << c.resource << (c.lost ? ", lost" : ""));
        EXPECT_EQ(X11WindowLoss::ChooseForError(c.code, c.resource, c.watched, c.lost), c.choice);
    }
}

// A window-manager event as SDL hands it on; `msg` holds what it points at.
SDL_Event WindowSystemEvent(SDL_SysWMmsg& msg, int type, unsigned long window) {
    msg = SDL_SysWMmsg{};
    SDL_VERSION(&msg.version);
    msg.subsystem = SDL_SYSWM_X11;
    msg.msg.x11.event.type = type;
    if (type == DestroyNotify) {
        msg.msg.x11.event.xdestroywindow.event = window;
        msg.msg.x11.event.xdestroywindow.window = window;
    } else {
        msg.msg.x11.event.xany.window = window;
    }
    SDL_Event event{};
    event.type = SDL_SYSWMEVENT;
    event.syswm.msg = &msg;
    return event;
}

TEST(X11WindowLoss, TheDestroyedWindowsEventIsOneClose) {
    X11WindowLoss::WatchWindowId(kWindow);
    platform::SdlEventTranslator translator;
    SDL_SysWMmsg msg;
    std::vector<platform::WindowMessage> out;
    translator.Translate(WindowSystemEvent(msg, DestroyNotify, kOther), out);
    translator.Translate(WindowSystemEvent(msg, UnmapNotify, kWindow), out);
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(X11WindowLoss::Lost());

    translator.Translate(WindowSystemEvent(msg, DestroyNotify, kWindow), out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, msg::kClose);
    EXPECT_TRUE(X11WindowLoss::Lost());
    // The same news again closes nothing more.
    translator.Translate(WindowSystemEvent(msg, DestroyNotify, kWindow), out);
    EXPECT_EQ(out.size(), 1u);
    X11WindowLoss::WatchWindowId(0);
}

std::vector<platform::WindowMessage> DrainWindow(platform::SdlWindow& window) {
    std::vector<platform::WindowMessage> out;
    platform::WindowMessage m;
    while (window.NextMessage(m)) out.push_back(m);
    return out;
}

// A request on the lost window fails before its event comes: the window
// sends one close for it, and then leaves it alone, since showing it would
// wait for an answer the window system never gives.
TEST(X11WindowLoss, AWindowFoundLostByAnErrorClosesOnceAndIsLeftAlone) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::FakeClock clock(5000);
    platform::SdlWindow window(clock);
    ASSERT_TRUE(window.Open()) << window.LastError();
    ASSERT_TRUE(window.CreateMainWindow("Zelq", true, 800, 600, 40, 50));
    DrainWindow(window);
    X11WindowLoss::WatchWindowId(kWindow);

    EXPECT_FALSE(X11WindowLoss::HandleError(BadWindow, kOther));
    EXPECT_TRUE(DrainWindow(window).empty());
    EXPECT_TRUE(X11WindowLoss::HandleError(BadDrawable, kWindow));
    auto out = DrainWindow(window);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, msg::kClose);
    EXPECT_TRUE(X11WindowLoss::HandleError(BadGC, 77));  // anything while it is taken down
    EXPECT_TRUE(DrainWindow(window).empty());

    window.ShowMainWindow(true);
    EXPECT_FALSE(SDL_GetWindowFlags(window.Handle()) & SDL_WINDOW_SHOWN);
    // Taken down, it stays lost: its last errors are still passed over.
    window.DestroyMainWindow();
    EXPECT_TRUE(X11WindowLoss::HandleError(BadWindow, kWindow));
    X11WindowLoss::WatchWindowId(0);
}

}  // namespace

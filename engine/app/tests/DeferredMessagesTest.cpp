/*
 * Exercises the deferred message queue, the window procedure that fills it, the handler that
 * drains it, cursor choice, screen-saver mode and window placement, using fakes that record their
 * calls as strings in a shared CallLog. Most window-procedure tests pass a message to Procedure,
 * which handles it at once, queues it on the host's queue, or hands it to the default handler
 * (reported by LastWentToDefault). HandleQueuedMessage then takes queued messages and acts on
 * them. Expectations compare the log's strings, the fake host's fields and the queue's message
 * kinds, so any change to a logged text or to the order of calls breaks them.
 */
#include "engine/app/DeferredMessages.h"

#include <gtest/gtest.h>

#include "engine/app/AppWindowHost.h"  // must compile against the application object
#include "engine/app/SystemWindows.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/app/WindowProc.h"
#include "engine/app/tests/WindowProcFakes.h"

// A namespace of its own keeps the fakes' names out of the files compiled
// in one batch with this one.
namespace deferredtest {

using namespace wptest;
using Brisk::DeferredMessages;
using Brisk::SystemWindows;
using Brisk::WindowProc;
namespace msg = platform::msg;
namespace vk = platform::vk;
using platform::PackWords;

// Builds a queue entry for the main window unless another window is given; parameters left out are
// zero.
DeferredMessage M(uint32_t message, uint32_t p1 = 0, uint32_t p2 = 0, AppWindow w = AppWindow::Main) {
    DeferredMessage m;
    m.window = w;
    m.message = message;
    m.param1 = p1;
    m.param2 = p2;
    return m;
}

// Lists the message kinds in queue order through size and at, so a test can check a whole queue in
// one expectation.
std::vector<uint32_t> Kinds(const DeferredMessages& q) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < q.size(); ++i) out.push_back(q.at(i).message);
    return out;
}

// ---------------------------------------------------------------- the queue itself

TEST(DeferredMessages, TimersCoalesceAndNothingFollowsAClose) {
    // Queue returns whether the message was accepted. A refused message leaves the queue
    // unchanged, as the final kind list shows.
    DeferredMessages q;
    EXPECT_TRUE(q.Queue(M(msg::kTimer, 100)));
    EXPECT_FALSE(q.Queue(M(msg::kTimer, 100)));  // directly behind a waiting timer
    EXPECT_TRUE(q.Queue(M(msg::kKeyDown, 65)));
    EXPECT_TRUE(q.Queue(M(msg::kTimer, 100)));   // not directly behind one
    EXPECT_TRUE(q.Queue(M(msg::kClose)));
    // Behind the waiting close, both a key and a second close are refused.
    EXPECT_FALSE(q.Queue(M(msg::kKeyDown, 66)));
    EXPECT_FALSE(q.Queue(M(msg::kClose)));
    EXPECT_EQ(Kinds(q), (std::vector<uint32_t>{msg::kTimer, msg::kKeyDown, msg::kTimer, msg::kClose}));

    // Once the close has been taken, the queue accepts messages again.
    DeferredMessage m;
    // TakeFront returns false once the queue is empty, so this loop drains it, close included.
    while (q.TakeFront(m)) {
    }
    EXPECT_TRUE(q.Queue(M(msg::kKeyDown, 66)));
}

TEST(DeferredMessages, RemoveLastQueuedTakesBackOnlyItsOwnMessage) {
    DeferredMessages q;
    q.Queue(M(msg::kKeyDown, 65));
    // RemoveLastQueued undoes the most recent accepted Queue, and only while that message is still
    // the last entry.
    EXPECT_TRUE(q.RemoveLastQueued());
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.RemoveLastQueued());  // only once

    q.Queue(M(msg::kClose));
    // The system key is refused behind the close, so it leaves nothing of its own to take back.
    EXPECT_FALSE(q.Queue(M(msg::kSysKeyDown, 13)));
    EXPECT_FALSE(q.RemoveLastQueued());  // the close is not the refused message
    EXPECT_EQ(q.size(), 1u);

    DeferredMessages r;
    r.Queue(M(msg::kKeyDown, 65));
    r.push_back(M(msg::kKeyUp, 65));  // replayed input arrived behind it
    // push_back bypasses Queue, so the last entry is no longer the one Queue added, and nothing is
    // removed.
    EXPECT_FALSE(r.RemoveLastQueued());
    EXPECT_EQ(r.size(), 2u);
}

// ---------------------------------------------------------------- the window procedure

struct ProcFixture : ::testing::Test {
    // All three fakes share one log, so its order shows the order of calls across host, input and
    // window system. proc is declared last and is therefore built after the fakes it is given.
    CallLog log;
    FakeHost host{log};
    FakeInput input{log};
    FakeWindowSystem windows{log};
    WindowProc proc{host, input, windows};

    // Calls the window procedure directly and returns its result, leaving anything it queued
    // unhandled.
    long Send(uint32_t message, uint32_t p1 = 0, uint32_t p2 = 0, AppWindow w = AppWindow::Main) {
        return proc.Procedure(w, message, p1, p2);
    }
    // Queues through the procedure and handles everything.
    void Deliver(uint32_t message, uint32_t p1 = 0, uint32_t p2 = 0) {
        Send(message, p1, p2);
        proc.HandleQueuedMessage(false);
    }
};

using WindowProcedure = ProcFixture;

TEST_F(WindowProcedure, InputIsQueuedNotHandled) {
    // Input passed to the procedure makes no call on the fakes until it is handled, and the queue
    // keeps arrival order.
    Send(msg::kKeyDown, 65);
    Send(msg::kMouseMove, 0, PackWords(5, 6));
    Send(msg::kChar, 'a');
    EXPECT_TRUE(log.calls.empty());
    EXPECT_EQ(Kinds(host.queue), (std::vector<uint32_t>{msg::kKeyDown, msg::kMouseMove, msg::kChar}));

    // One message per pass.
    EXPECT_TRUE(proc.HandleQueuedMessage(true));
    // Only the first message, the key with code 65, was handled.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"KeyPressed 65"}));
    // Passing false handled both remaining messages, as the empty queue below shows, and the call
    // returned false.
    EXPECT_FALSE(proc.HandleQueuedMessage(false));
    EXPECT_TRUE(host.queue.empty());
    EXPECT_FALSE(proc.HandleQueuedMessage(true));  // empty: nothing to do
}

TEST_F(WindowProcedure, TimerBehindAWaitingTimerGoesToTheDefault) {
    Send(msg::kTimer, 100);
    EXPECT_EQ(host.queue.size(), 1u);
    Send(msg::kTimer, 100);
    // A second timer directly behind a waiting one is refused by the queue and goes to the default
    // handler instead, so the queue still holds one entry.
    EXPECT_TRUE(proc.LastWentToDefault());
    EXPECT_EQ(host.queue.size(), 1u);
}

TEST_F(WindowProcedure, CloseIsRequestedQueuedAndEndsTheProgramWhenHandled) {
    // The close returns 0 without reaching the default handler, and CloseRequested is logged
    // before anything is handled.
    EXPECT_EQ(Send(msg::kClose), 0);
    EXPECT_FALSE(proc.LastWentToDefault());
    EXPECT_TRUE(log.Has("CloseRequested"));
    Send(msg::kKeyDown, 65);  // after the close: not queued
    EXPECT_EQ(Kinds(host.queue), (std::vector<uint32_t>{msg::kClose}));
    // Handling the close shuts down. The key sent after it was never queued, so it can never be
    // handled.
    proc.HandleQueuedMessage(true);
    EXPECT_TRUE(log.Has("Shutdown"));
    EXPECT_FALSE(log.Has("KeyPressed 65"));
}

TEST_F(WindowProcedure, AltEnterSwitchesTheScreenModeAndTakesBackItsMessage) {
    // The Alt press (kMenu) is queued as an ordinary system key, so the Return sent next is seen
    // as Alt+Enter.
    Send(msg::kSysKeyDown, vk::kMenu);
    // Alt+Enter returns 0, switches to full screen, clears the key table and takes its own Return
    // back out of the queue, leaving only the Alt press.
    EXPECT_EQ(Send(msg::kSysKeyDown, vk::kReturn), 0);
    EXPECT_TRUE(log.Has("SwitchScreenModeTo fullscreen"));
    EXPECT_TRUE(log.Has("ClearKeyTable"));
    EXPECT_EQ(Kinds(host.queue), (std::vector<uint32_t>{msg::kSysKeyDown}));  // only the Alt press
    EXPECT_EQ(host.queue.back().param1, uint32_t(vk::kMenu));
}

TEST_F(WindowProcedure, AltEnterNeverRemovesAWaitingClose) {
    Send(msg::kClose);
    // The Return is refused behind the close, so taking back the last queued message must not
    // remove the close, and the close is still handled.
    Send(msg::kSysKeyDown, vk::kReturn);
    EXPECT_EQ(Kinds(host.queue), (std::vector<uint32_t>{msg::kClose}));
    proc.HandleQueuedMessage(true);
    EXPECT_TRUE(log.Has("Shutdown"));
}

TEST_F(WindowProcedure, AltEnterDoesNothingSpecialWhenFullScreenIsForcedOrFailed) {
    // Variant 0 forces full screen and variant 1 marks full screen as failed. In both, Return
    // returns 0 and stays queued as a plain system key, and no switch is logged.
    for (int variant = 0; variant < 2; ++variant) {
        host.queue.clear();
        log.calls.clear();
        host.forceFullscreen = variant == 0;
        host.fullscreenFailed = variant == 1;
        EXPECT_EQ(Send(msg::kSysKeyDown, vk::kReturn), 0);
        EXPECT_FALSE(proc.LastWentToDefault());
        EXPECT_FALSE(log.Has("SwitchScreenModeTo fullscreen"));
        EXPECT_EQ(host.queue.size(), 1u);  // stays queued as an ordinary key
    }
}

TEST_F(WindowProcedure, AltF4ClosesOtherAltChordsAreSwallowed) {
    // An Alt chord other than F4 returns 0, skips the default handler and requests no close.
    EXPECT_EQ(Send(msg::kSysKeyDown, 'X'), 0);
    EXPECT_FALSE(proc.LastWentToDefault());
    EXPECT_FALSE(log.Has("CloseRequested"));

    // Alt+F4 goes to the default handler and also requests a close, which lands on the queue as
    // kClose.
    Send(msg::kSysKeyDown, vk::kF4);
    EXPECT_TRUE(proc.LastWentToDefault());
    EXPECT_TRUE(log.Has("CloseRequested"));
    EXPECT_EQ(host.queue.back().message, msg::kClose);
}

TEST_F(WindowProcedure, HotKeysArePeeledOffBeforeQueuingAndCtrlAltAreTracked) {
    Send(msg::kKeyDown, vk::kControl);
    Send(msg::kSysKeyDown, vk::kMenu);
    // The Ctrl and Alt state is updated inside Send, before anything is handled.
    EXPECT_TRUE(proc.CtrlDown());
    EXPECT_TRUE(proc.AltDown());
    host.hotKeyResult = true;
    // With the host reporting a hot key, K (code 75) is handled at once, returns 0 and is not
    // queued, so only the Ctrl and Alt presses remain.
    EXPECT_EQ(Send(msg::kKeyDown, 'K'), 0);
    EXPECT_TRUE(log.Has("HotKey 75"));
    EXPECT_EQ(host.queue.size(), 2u);  // K was not queued
    host.hotKeyResult = false;
    // The key-up clears the tracked Ctrl state.
    Send(msg::kKeyUp, vk::kControl);
    EXPECT_FALSE(proc.CtrlDown());
}

TEST_F(WindowProcedure, NothingIsQueuedWhileASystemMessageBoxIsUp) {
    // While the host reports a popup, both input and a close are dropped: nothing is queued and no
    // close is requested.
    host.popupShowing = true;
    Send(msg::kKeyDown, 65);
    Send(msg::kClose);
    EXPECT_TRUE(host.queue.empty());
    EXPECT_FALSE(log.Has("CloseRequested"));
}

TEST_F(WindowProcedure, OtherMessages) {
    // Erasing the background returns 1. Painting returns 0 and redraws at once.
    EXPECT_EQ(Send(msg::kEraseBackground), 1);
    EXPECT_EQ(Send(msg::kPaint), 0);
    EXPECT_TRUE(log.Has("Redraw"));
    EXPECT_EQ(Send(msg::kSysChar, 'r'), 0);  // consumed: no menu accelerator
    EXPECT_FALSE(proc.LastWentToDefault());
    // A system character other than the consumed one goes to the default handler.
    Send(msg::kSysChar, 'x');
    EXPECT_TRUE(proc.LastWentToDefault());
    // Each of the next three acts inside Send, without HandleQueuedMessage: kNotify logs
    // RestoreAndRaise, kNcLeftButtonDown logs RestartElapsed and kEndSession with 1 logs Shutdown.
    Send(msg::kNotify);
    EXPECT_TRUE(log.Has("RestoreAndRaise"));
    Send(msg::kNcLeftButtonDown);
    EXPECT_TRUE(log.Has("RestartElapsed"));
    Send(msg::kEndSession, 1);
    EXPECT_TRUE(log.Has("Shutdown"));
    // Activation is noted at once, handled later.
    Send(msg::kActivateApp, 0);
    EXPECT_FALSE(host.active);
    EXPECT_EQ(host.queue.back().message, msg::kActivateApp);
}

TEST_F(WindowProcedure, RecordingAndPlayback) {
    // With recording on, a handled key is appended to host.recorded.
    host.demoRecording = true;
    Deliver(msg::kKeyDown, 65);
    ASSERT_EQ(host.recorded.size(), 1u);
    EXPECT_EQ(host.recorded[0].message, msg::kKeyDown);

    host.demoRecording = false;
    // During playback, live input is still queued. Handling it turns F1 (code 112) into a playback
    // control and a developer key, while the char 'p' logs no call at all.
    host.demoPlaying = true;
    log.calls.clear();
    Send(msg::kChar, 'p');
    Send(msg::kKeyDown, vk::kF1);
    EXPECT_EQ(host.queue.size(), 2u);  // still queued
    proc.HandleQueuedMessage(false);
    // Live input steers the playback but never reaches the widgets.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"PlaybackControl 112", "DeveloperKey 112"}));
    // A close during playback logs ClosedDuringPlayback as well as Shutdown.
    Send(msg::kClose);
    proc.HandleQueuedMessage(false);
    EXPECT_TRUE(log.Has("ClosedDuringPlayback"));
    EXPECT_TRUE(log.Has("Shutdown"));
}

// ---------------------------------------------------------------- handling

TEST_F(WindowProcedure, MouseMessagesBecomeClickCodes) {
    struct Case {
        uint32_t message;
        std::string call;
    };
    // Left buttons give 1, or 2 for a double click; right buttons give -1 or -2; the middle button
    // gives 3 for both.
    const Case cases[] = {
        {msg::kLeftButtonDown, "Pressed 10,-20 1"},     {msg::kLeftButtonDoubleClick, "Pressed 10,-20 2"},
        {msg::kRightButtonDown, "Pressed 10,-20 -1"},   {msg::kRightButtonDoubleClick, "Pressed 10,-20 -2"},
        {msg::kMiddleButtonDown, "Pressed 10,-20 3"},   {msg::kMiddleButtonDoubleClick, "Pressed 10,-20 3"},
        {msg::kLeftButtonUp, "Released 10,-20 1"},      {msg::kRightButtonUp, "Released 10,-20 -1"},
        {msg::kMiddleButtonUp, "Released 10,-20 3"},
    };
    for (const Case& c : cases) {
        // Parking the pointer at 0,0 first makes the click at 10,-20 a move, so Moved is logged
        // before the press or release. The negative y must also come back through PackWords as
        // -20.
        Deliver(msg::kMouseMove, 0, PackWords(0, 0));
        log.calls.clear();
        Deliver(c.message, 0, PackWords(10, -20));
        ASSERT_GE(log.calls.size(), 2u);
        EXPECT_EQ(log.calls[0], "Moved 10,-20");
        EXPECT_TRUE(log.Has(c.call)) << c.call;
    }
}

// The widgets hear of a move only where the pointer left the place of the
// last mouse message, as a demo records it: a click on the spot is no drag.
TEST_F(WindowProcedure, OnlyAMovedPointerIsAMove) {
    const std::pair<uint32_t, int> messages[] = {
        {msg::kMouseMove, 5},     {msg::kLeftButtonDown, 5}, {msg::kMouseMove, 5},
        {msg::kLeftButtonUp, 5},  {msg::kLeftButtonDown, 6}, {msg::kLeftButtonUp, 7},
    };
    for (const auto& [message, x] : messages) Deliver(message, 0, PackWords(x, 5));
    // Only pointer calls are kept, so other calls the handler logs do not affect the comparison.
    std::vector<std::string> pointer;
    for (const std::string& call : log.calls)
        if (call.rfind("Moved", 0) == 0 || call.rfind("Pressed", 0) == 0 || call.rfind("Released", 0) == 0)
            pointer.push_back(call);
    // Trace: the move to x=5 is new. The press, the second move and the release at 5 stay in place
    // and log no move. The press at 6 and the release at 7 each log a move first.
    EXPECT_EQ(pointer, (std::vector<std::string>{"Moved 5,5", "Pressed 5,5 1", "Released 5,5 1", "Moved 6,5",
                                                 "Pressed 6,5 1", "Moved 7,5", "Released 7,5 1"}));
}

TEST_F(WindowProcedure, CaptureIsReleasedWhenNoButtonIsHeld) {
    Deliver(msg::kLeftButtonDown, 0, PackWords(1, 1));
    Deliver(msg::kRightButtonDown, 0, PackWords(1, 1));
    // Capture holds while any button is down.
    EXPECT_TRUE(windows.captured);
    Deliver(msg::kRightButtonUp, 0, PackWords(1, 1));
    EXPECT_TRUE(windows.captured);  // left still held
    Deliver(msg::kLeftButtonUp, 0, PackWords(1, 1));
    // Releasing the last held button releases capture.
    EXPECT_FALSE(windows.captured);
}

TEST_F(WindowProcedure, FirstMouseMessageMarksThePointerInside) {
    // With recording on, the first mouse message marks the pointer inside and records the entry.
    host.demoRecording = true;
    Deliver(msg::kMouseMove, 0, PackWords(3, 4));
    EXPECT_TRUE(host.mouseInside);
    EXPECT_TRUE(log.Has("RecordEnter"));
}

TEST_F(WindowProcedure, WheelDeltaInNotches) {
    // Worked: 240/120 = 2 and -120/120 = -1. 60 is under one notch of 120, so it gives 0. The
    // delta travels in the upper word of param1.
    const std::pair<int, std::string> cases[] = {{240, "Wheel 2"}, {-120, "Wheel -1"}, {60, "Wheel 0"}};
    for (const auto& c : cases) {
        log.calls.clear();
        Deliver(msg::kMouseWheel, PackWords(0, c.first));
        EXPECT_EQ(log.calls, (std::vector<std::string>{c.second}));
    }
}

TEST_F(WindowProcedure, CharactersAreSignedBytes) {
    // 0xE9 is 233 unsigned; read as a signed byte it is 233 - 256 = -23.
    Deliver(msg::kChar, 0xE9);
    EXPECT_TRUE(log.Has("Char -23"));
}

TEST_F(WindowProcedure, CtrlAltDTogglesDeveloperModeAndStillReachesTheWidgets) {
    // With Ctrl and Alt held, D (code 68) toggles developer mode and chimes, yet the key still
    // reaches the widgets as KeyPressed 68.
    Deliver(msg::kKeyDown, vk::kControl);
    Deliver(msg::kKeyDown, vk::kMenu);
    Deliver(msg::kKeyDown, 'D');
    EXPECT_TRUE(host.developerMode);
    EXPECT_TRUE(log.Has("Chime"));
    EXPECT_TRUE(log.Has("KeyPressed 68"));
    // In developer mode a developer key may take a key away from the widgets.
    host.developerKeyResult = true;
    log.calls.clear();
    // kF1 + 4 is 116, given F1's 112. With the developer key accepted, no KeyPressed follows.
    Deliver(msg::kKeyDown, vk::kF1 + 4);
    EXPECT_TRUE(log.Has("DeveloperKey 116"));
    EXPECT_FALSE(log.Has("KeyPressed 116"));
}

TEST_F(WindowProcedure, MinimiseAndRestore) {
    // Minimising mutes and refreshes focus. Restoring unmutes, invalidates everything and
    // refreshes focus. A repeated restore only refreshes focus, so the other calls follow only a
    // change of the minimised state.
    Deliver(msg::kSize, platform::kSizeMinimized);
    EXPECT_TRUE(host.minimized);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Mute", "RefreshFocusState"}));
    log.calls.clear();
    Deliver(msg::kSize, platform::kSizeRestored);
    EXPECT_FALSE(host.minimized);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"Unmute", "InvalidateAll", "RefreshFocusState"}));
    log.calls.clear();
    Deliver(msg::kSize, platform::kSizeRestored);  // unchanged
    EXPECT_EQ(log.calls, (std::vector<std::string>{"RefreshFocusState"}));
}

TEST_F(WindowProcedure, MovingRemembersThePositionOnlyWhenShownNormally) {
    // A client corner of 103,222 gives an outer corner of 100,200, a frame offset of 3 across and
    // 22 down.
    windows.clientX = 103;
    windows.clientY = 222;
    Deliver(msg::kMove);
    EXPECT_EQ(host.preferredX, 100);  // outer corner: client minus frame
    EXPECT_EQ(host.preferredY, 200);
    // When the window is not shown normally, a move leaves the remembered position alone.
    windows.shownNormally = false;
    windows.clientX = 500;
    Deliver(msg::kMove);
    EXPECT_EQ(host.preferredX, 100);
}

TEST_F(WindowProcedure, ActivationRefreshesFocusAndRepaintsFullScreen) {
    // With the program not windowed, activation refreshes focus and then invalidates everything,
    // in that order.
    host.windowedNow = false;
    Deliver(msg::kActivateApp, 1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"RefreshFocusState", "InvalidateAll"}));
    // Leaving the program while a URL opens means the browser came up.
    log.calls.clear();
    host.openingUrl = true;
    Deliver(msg::kActivateApp, 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"RefreshFocusState", "UrlOpened"}));
}

TEST_F(WindowProcedure, TimerGivesUrlVerdicts) {
    struct Case {
        uint32_t runLength;  // how long timer messages have been coming
        bool active;
        uint32_t sinceUrl;
        const char* verdict;  // null: none
    };
    // The cases pin these thresholds. Inactive: a URL 8001 ms old is reported opened, but one 8000
    // ms old is not. Active: 12001 ms is reported as failed, but 12000 or 9000 is not. Timers
    // running for only 4000 ms give no verdict, even for an inactive 9000.
    const Case cases[] = {
        {6000, false, 8001, "UrlOpened"}, {6000, false, 8000, nullptr}, {6000, true, 12001, "UrlOpenFailed"},
        {6000, true, 12000, nullptr},     {6000, true, 9000, nullptr},   {4000, false, 9000, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets its own fakes and procedure, so timer history and verdicts cannot carry
        // over between cases.
        CallLog caseLog;
        FakeHost h(caseLog);
        FakeInput in(caseLog);
        FakeWindowSystem ws(caseLog);
        WindowProc p(h, in, ws);
        h.openingUrl = true;
        h.active = c.active;
        h.mouseInside = true;
        const uint32_t end = 50000;
        // urlTick lies sinceUrl ms before the last tick at 50000.
        h.urlTick = end - c.sinceUrl;
        // Timers arrive every 100 ms from end - runLength to end, each one queued and handled. The
        // log is cleared at the final tick, so only that tick's calls are compared.
        for (uint32_t t = end - c.runLength; t <= end; t += 100) {
            if (t == end) caseLog.calls.clear();
            h.now = t;
            p.Procedure(AppWindow::Main, msg::kTimer, 100, 0);
            p.HandleQueuedMessage(false);
        }
        if (c.verdict)
            EXPECT_EQ(caseLog.calls, (std::vector<std::string>{c.verdict})) << c.sinceUrl;
        else
            EXPECT_TRUE(caseLog.calls.empty()) << c.sinceUrl << " after " << c.runLength;
    }
}

TEST_F(WindowProcedure, TimerNoticesThePointerLeaving) {
    host.mouseInside = true;
    host.demoRecording = true;
    windows.pointerInside = false;
    // The handled timer finds the pointer outside while the host still marks it inside, so it
    // marks it outside, records the leave and logs LeftWindow.
    Deliver(msg::kTimer, 100);
    EXPECT_FALSE(host.mouseInside);
    EXPECT_TRUE(log.Has("RecordLeave"));
    EXPECT_TRUE(log.Has("LeftWindow"));
    log.calls.clear();
    Deliver(msg::kTimer, 100);  // no change, no call
    EXPECT_FALSE(log.Has("LeftWindow"));
}

// ---------------------------------------------------------------- cursor

// A cursor picture that belongs to no application; only its address matters.
struct DummyImage : Brisk::MemoryImage {
    DummyImage() : MemoryImage(nullptr) {}
};

TEST_F(WindowProcedure, CursorChoice) {
    using platform::CursorShape;
    DummyImage image;
    struct Case {
        const char* name;
        bool hidden, inside, custom, withImage, playing, overridden;
        int kind;
        CursorShape shape;
        bool software;
    };
    // The cases pin these rules. Hidden for a crash, or pointer outside, gives the arrow.
    // Otherwise the kind's image is drawn in software when custom cursors are on (system shape
    // Hidden) or a demo plays (NotAllowed), and is ignored otherwise. An override beats the kind
    // table but not a software image. Kind 1 is Hand, 3 is TextBeam, 5 is Hidden and 9 falls back
    // to Arrow.
    const Case cases[] = {
        {"hidden for crash", true, true, true, true, false, false, 1, CursorShape::Arrow, false},
        {"pointer outside", false, false, true, true, false, false, 1, CursorShape::Arrow, false},
        {"kind from the table", false, true, false, false, false, false, 3, CursorShape::TextBeam, false},
        {"no cursor", false, true, false, false, false, false, 5, CursorShape::Hidden, false},
        {"unknown kind", false, true, false, false, false, false, 9, CursorShape::Arrow, false},
        {"image but custom cursors off", false, true, false, true, false, false, 1, CursorShape::Hand, false},
        {"custom image", false, true, true, true, false, false, 1, CursorShape::Hidden, true},
        {"custom image in a replay", false, true, false, true, true, false, 1, CursorShape::NotAllowed, true},
        {"override wins over the kind", false, true, false, false, false, true, 1, CursorShape::Drag, false},
        {"a custom image wins over the override", false, true, true, true, false, true, 1, CursorShape::Hidden,
         true},
    };
    for (const Case& c : cases) {
        host.hiddenForCrash = c.hidden;
        host.mouseInside = c.inside;
        host.customCursors = c.custom;
        host.demoPlaying = c.playing;
        host.cursorKind = c.kind;
        // Each case resets the override and kind 1's image, so nothing carries over from the
        // previous case.
        proc.SetCursorOverride(c.overridden, CursorShape::Drag);
        proc.SetCustomCursorImage(1, c.withImage ? &image : nullptr);
        proc.RefreshCursor();
        EXPECT_EQ(windows.cursor, c.shape) << c.name;
        EXPECT_EQ(host.softwareCursor != nullptr, c.software) << c.name;
        EXPECT_EQ(proc.SystemCursorShown(), !c.software) << c.name;
    }
    // Kinds outside 0..5 take no image.
    proc.SetCustomCursorImage(6, &image);
    proc.SetCustomCursorImage(-1, &image);
}

TEST_F(WindowProcedure, SoftwareCursorChangesAreFlagged) {
    DummyImage image;
    host.mouseInside = true;
    host.customCursors = true;
    // Setting kind 0's image with custom cursors on flags a cursor change at once.
    proc.SetCustomCursorImage(0, &image);
    EXPECT_TRUE(host.cursorChanged);
    host.cursorChanged = false;
    proc.RefreshCursor();  // the same image again
    EXPECT_FALSE(host.cursorChanged);
    proc.SetCursorKind(1);  // no image for kind 1: back to a system cursor
    EXPECT_TRUE(host.cursorChanged);
    EXPECT_EQ(windows.cursor, platform::CursorShape::Hand);
}

// ---------------------------------------------------------------- screen saver

TEST_F(WindowProcedure, ScreensaverModeFilter) {
    // The pointer is placed before kCreate, so the filter starts from 50,50.
    host.screensaverMode = true;
    windows.pointerX = 50;
    windows.pointerY = 50;
    Send(msg::kCreate);
    platform::WindowMessage posted;
    // Three moves are swallowed; the fourth ends the screen saver.
    for (int i = 1; i <= 3; ++i) {
        Send(msg::kMouseMove, 0, PackWords(50 + i, 50));
        EXPECT_TRUE(host.queue.empty()) << i;
    }
    Send(msg::kMouseMove, 0, PackWords(50, 50));  // back where it started: still a move
    // The fourth move posts a close, read through TakePosted, and is also queued. TakePosted then
    // reports nothing left.
    EXPECT_TRUE(proc.TakePosted(posted));
    EXPECT_EQ(posted.message, msg::kClose);
    EXPECT_EQ(host.queue.size(), 1u);  // the fourth move passed
    EXPECT_FALSE(proc.TakePosted(posted));
}

TEST_F(WindowProcedure, ScreensaverModeIgnoresWhatTheMonitorSwitchCauses) {
    host.screensaverMode = true;
    platform::WindowMessage posted;
    EXPECT_EQ(Send(msg::kSysCommand, platform::syscmd::kScreenSave), 0);
    EXPECT_FALSE(proc.LastWentToDefault());  // consumed by the filter
    // After a monitor power command, a deactivation 500 ms later posts no close, while one 1100 ms
    // after the command does.
    Send(msg::kSysCommand, platform::syscmd::kMonitorPower);
    host.now += 500;
    Send(msg::kActivateApp, 0);  // deactivation right after the monitor switch
    EXPECT_FALSE(proc.TakePosted(posted));
    Send(msg::kActivateApp, 1);  // activation never closes
    EXPECT_FALSE(proc.TakePosted(posted));
    host.now += 600;
    Send(msg::kActivateApp, 0);
    EXPECT_TRUE(proc.TakePosted(posted));
}

TEST_F(WindowProcedure, ScreensaverModeClosesOnAKeyEvenRightAfterTheMonitorSwitch) {
    host.screensaverMode = true;
    platform::WindowMessage posted;
    Send(msg::kSysCommand, platform::syscmd::kMonitorPower);
    Send(msg::kKeyDown, 'A', 0, AppWindow::Invisible);  // only the main window closes
    EXPECT_FALSE(proc.TakePosted(posted));
    // A key to the main window posts a close even right after the monitor switch.
    Send(msg::kKeyDown, 'A');
    EXPECT_TRUE(proc.TakePosted(posted));
    // Closing: everything passes now.
    Send(msg::kMouseMove, 0, PackWords(1, 1));
    EXPECT_EQ(host.queue.back().message, msg::kMouseMove);
}

struct FakeSaver : Brisk::ScreensaverSource {
    // Reports a 60 s system setting that is always active. running lets the test switch the
    // system's own saver on and off.
    int TimeoutSeconds() override { return 60; }
    bool Active() override { return true; }
    bool Running() override { return running; }
    bool running = false;
};

TEST_F(WindowProcedure, ScreensaverIdleCheck) {
    // Without a readable system setting the game never stops.
    EXPECT_FALSE(proc.ScreensaverIdleCheck(10'000'000));

    // With a source, the idle limit works out to 58 s for a 60 s timeout: 58000 ms after the last
    // input does not trigger, but 58001 does.
    FakeSaver saver;
    proc.SetScreensaverSource(&saver);
    host.now = 1000;
    Deliver(msg::kTimer, 100);  // input time base
    Deliver(msg::kKeyDown, 65); // last input at 1000
    EXPECT_FALSE(proc.ScreensaverIdleCheck(1000 + 58000));  // limit 58 s: not exceeded
    EXPECT_TRUE(proc.ScreensaverIdleCheck(1000 + 58001));
    // While the system's saver runs, the check stays true even right after input. Once the saver
    // stops, the check returns false and invalidates everything.
    saver.running = true;
    host.now = 80000;
    Deliver(msg::kTimer, 100);
    Deliver(msg::kKeyDown, 65);
    EXPECT_TRUE(proc.ScreensaverIdleCheck(80001));  // the system's saver still runs
    saver.running = false;
    log.calls.clear();
    EXPECT_FALSE(proc.ScreensaverIdleCheck(80002));
    EXPECT_TRUE(log.Has("InvalidateAll"));
}

// ---------------------------------------------------------------- windows

TEST(SystemWindows, PlacementOfAFramedWindow) {
    struct Case {
        const char* name;
        int prefX, prefY, width, height;
        int x, y;
    };
    // Work area (0, 0) - (1280, 994).
    const Case cases[] = {
        {"centred, 38.2 % of the free height above", -1, -1, 806, 625, 237, 140},
        {"kept inside: left and top", -50, 2, 806, 625, 4, 4},
        {"kept inside: right and bottom", 1280, 994, 806, 625, 1280 - 4 - 806, 994 - 4 - 625},
        {"touching the margin counts as outside", 470, 10, 806, 625, 470, 10},
        {"an exact fit", 1280 - 4 - 806 - 1, 100, 806, 625, 469, 100},
        {"larger than the work area stays on it", 10, 10, 1400, 1100, 0, 0},
        {"centred and larger", -1, -1, 1400, 1100, 0, 0},
    };
    // Worked: centred x = (1280 - 806) / 2 = 237 and y = 0.382 * (994 - 625) = 140.958, truncated
    // to 140. A window is held 4 pixels in from each edge, so the far-corner case gives 1280 - 4 -
    // 806 = 470. A window larger than the work area is put at its origin.
    for (const Case& c : cases) {
        int x = 0, y = 0;
        SystemWindows::PlaceFramedWindow(0, 0, 1280, 994, c.width, c.height, c.prefX, c.prefY, x, y);
        EXPECT_EQ(x, c.x) << c.name;
        EXPECT_EQ(y, c.y) << c.name;
    }
}

TEST(SystemWindows, CreatesPlacesAndPumps) {
    CallLog log;
    FakeHost host(log);
    FakeInput input(log);
    FakeWindowSystem ws(log);
    WindowProc proc(host, input, ws);
    SystemWindows windows(ws, &proc);
    windows.CreateInvisibleWindow("Zelq  1.02");
    // Windowed at 800 x 600 with no preferred position (-1, -1).
    ASSERT_TRUE(windows.CreateMainWindow(true, 800, 600, -1, -1));
    // Outer size 806 x 625 centred on the work area; the client lies inside the frame.
    EXPECT_EQ(ws.clientX, 237 + 3);
    // 0.382 * 369 truncates to 140, plus the 22 of the frame top, as in the move test.
    EXPECT_EQ(ws.clientY, int(0.382 * (994 - 625)) + 22);
    // Creating the main window starts timer 100 with an interval of 10.
    EXPECT_EQ(ws.timerId, 100u);
    EXPECT_EQ(ws.timerInterval, 10u);

    // Each DispatchOne hands one message from the fake window system to the procedure, and it
    // returns false once none are left.
    ws.messages.push_back({platform::WindowRole::Main, msg::kMouseMove, 0, PackWords(12, 34)});
    ws.messages.push_back({platform::WindowRole::Main, msg::kLeftButtonDown, 1, PackWords(12, 34)});
    EXPECT_TRUE(windows.DispatchOne());
    EXPECT_TRUE(windows.DispatchOne());
    EXPECT_FALSE(windows.DispatchOne());
    int x = 0, y = 0;
    // The last mouse message leaves the pointer at 12,34, and both input messages are queued on
    // the host.
    windows.PointerPosition(x, y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    EXPECT_EQ(host.queue.size(), 2u);

    // A second call with false creates a full-screen window of the requested size.
    ASSERT_TRUE(windows.CreateMainWindow(false, 800, 600, -1, -1));
    EXPECT_TRUE(log.Has("CreateFullScreen 800x600"));
}

}  // namespace deferredtest

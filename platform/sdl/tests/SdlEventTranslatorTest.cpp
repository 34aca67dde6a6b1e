/*
 * Feeds hand-built SDL events through an SdlEventTranslator and compares the window messages it
 * emits with the expected ones. The events are made by sdlevents and addressed to window id 7.
 * Each case gets a fresh translator, because the translator keeps state between events: held Alt,
 * the last click for double-click timing, and the picture view. The tests cover key codes, text
 * converted to Windows-1252 bytes, the click and double-click rule, mouse positions mapped into
 * picture space, wheel deltas, and window and quit events.
 */
#include "platform/sdl/SdlEventTranslator.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/testing/SdlEvents.h"

namespace {

using platform::SdlEventTranslator;
using platform::WindowMessage;
namespace msg = platform::msg;
using namespace sdlevents;

// The id given to SetMainWindowId. An event for any other id is not the main window's, so
// Close(99) further down yields no message.
constexpr uint32_t kWindowId = 7;

// Translates every event in order into one vector with one translator, so state from earlier
// events (a held Alt, a first click) shapes the messages for later ones.
std::vector<WindowMessage> Feed(SdlEventTranslator& t, const std::vector<SDL_Event>& events) {
    std::vector<WindowMessage> out;
    for (const SDL_Event& e : events) t.Translate(e, out);
    return out;
}

// A translator that accepts events for kWindowId, returned by value so that each case starts
// clean.
SdlEventTranslator MakeTranslator() {
    SdlEventTranslator t;
    t.SetMainWindowId(kWindowId);
    return t;
}

// Writes each message as its number in at least three hex digits and its param1 in decimal,
// separated by spaces. For example, message 0x100 with param1 90 becomes "100:90". No messages
// gives "", which is how the cases that send nothing are written.
std::string Describe(const std::vector<WindowMessage>& messages) {
    std::string s;
    char buf[64];
    for (const WindowMessage& m : messages) {
        std::snprintf(buf, sizeof buf, "%s%03X:%u", s.empty() ? "" : " ", m.message, m.param1);
        s += buf;
    }
    return s;
}

// The first case has keycode z on the Y position and expects 90 ('Z'), so the layout's keycode
// wins over the position. A keycode with no mapping (0xE4) falls back to its scancode, giving 222
// for the apostrophe position.
TEST(SdlEventTranslator, KeysBecomeVirtualKeyMessages) {
    struct Case {
        const char* name;
        SDL_Event event;
        std::string expected;  // message:param1 ...
    };
    const Case cases[] = {
        {"letter follows the layout (keycode)", Key(kWindowId, true, SDLK_z, SDL_SCANCODE_Y), "100:90"},
        {"digit", Key(kWindowId, true, SDLK_7, SDL_SCANCODE_7), "100:55"},
        {"F1", Key(kWindowId, true, SDLK_F1, SDL_SCANCODE_F1), "100:112"},
        {"F12", Key(kWindowId, true, SDLK_F12, SDL_SCANCODE_F12), "100:123"},
        {"arrows", Key(kWindowId, true, SDLK_LEFT, SDL_SCANCODE_LEFT), "100:37"},
        {"down arrow", Key(kWindowId, true, SDLK_DOWN, SDL_SCANCODE_DOWN), "100:40"},
        {"space", Key(kWindowId, true, SDLK_SPACE, SDL_SCANCODE_SPACE), "100:32"},
        {"delete", Key(kWindowId, true, SDLK_DELETE, SDL_SCANCODE_DELETE), "100:46"},
        {"shift is one code for both sides", Key(kWindowId, true, SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_RSHIFT), "100:16"},
        {"ctrl", Key(kWindowId, true, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL), "100:17"},
        {"left alt is a system key", Key(kWindowId, true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), "104:18"},
        {"right alt (AltGr) is not", Key(kWindowId, true, SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT), "100:18"},
        {"F10 is a system key", Key(kWindowId, true, SDLK_F10, SDL_SCANCODE_F10), "104:121"},
        {"alt+F4", Key(kWindowId, true, SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), "104:115"},
        {"alt+enter: system key and system char", Key(kWindowId, true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
         "104:13 106:13"},
        {"enter types a carriage return", Key(kWindowId, true, SDLK_RETURN, SDL_SCANCODE_RETURN), "100:13 102:13"},
        {"keypad enter too", Key(kWindowId, true, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), "100:13 102:13"},
        {"backspace", Key(kWindowId, true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), "100:8 102:8"},
        {"escape", Key(kWindowId, true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), "100:27 102:27"},
        {"tab", Key(kWindowId, true, SDLK_TAB, SDL_SCANCODE_TAB), "100:9 102:9"},
        {"ctrl+a types 1", Key(kWindowId, true, SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL), "100:65 102:1"},
        {"ctrl+alt+d is not a system key", Key(kWindowId, true, SDLK_d, SDL_SCANCODE_D, KMOD_LCTRL | KMOD_LALT), "100:68"},
        {"key up", Key(kWindowId, false, SDLK_a, SDL_SCANCODE_A), "101:65"},
        {"alt released", Key(kWindowId, false, SDLK_LALT, SDL_SCANCODE_LALT), "105:18"},
        {"unknown layout character by position", Key(kWindowId, true, 0xE4, SDL_SCANCODE_APOSTROPHE), "100:222"},
        {"punctuation", Key(kWindowId, true, SDLK_MINUS, SDL_SCANCODE_MINUS), "100:189"},
        {"keypad digit", Key(kWindowId, true, SDLK_KP_5, SDL_SCANCODE_KP_5), "100:101"},
        {"a key without a code sends nothing", Key(kWindowId, true, SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN), ""},
    };
    // A new translator per case, so a modifier from one case cannot change the next.
    for (const Case& c : cases) {
        SdlEventTranslator t = MakeTranslator();
        EXPECT_EQ(Describe(Feed(t, {c.event})), c.expected) << c.name;
    }
}

// The mask keeps only the top two bits of param2. A first press has neither bit, a repeat sets bit
// 30, and a release sets both.
TEST(SdlEventTranslator, KeyDataMarksRepeatsAndReleases) {
    SdlEventTranslator t = MakeTranslator();
    auto out = Feed(t, {Key(kWindowId, true, SDLK_a, SDL_SCANCODE_A), Key(kWindowId, true, SDLK_a, SDL_SCANCODE_A, KMOD_NONE, true),
                       Key(kWindowId, false, SDLK_a, SDL_SCANCODE_A)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].param2 & 0xC0000000u, 0u);
    EXPECT_EQ(out[1].param2 & 0xC0000000u, 0x40000000u);  // previously down
    EXPECT_EQ(out[2].param2 & 0xC0000000u, 0xC0000000u);  // released
}

// Each character message carries one code-page byte in param1. Characters with no code-page form
// and malformed UTF-8 (overlong, stray or truncated bytes) are dropped, while the rest of the text
// still comes through: "x😀y" gives "xy".
TEST(SdlEventTranslator, TextBecomesCodePageCharacters) {
    struct Case {
        const char* utf8;
        std::string expected;  // bytes in Windows-1252
    };
    const Case cases[] = {
        {"a", "a"},
        {"\xC3\xA9", "\xE9"},                  // e acute
        {"\xE2\x82\xAC", "\x80"},              // euro sign
        {"\xC5\x93", "\x9C"},                  // oe ligature
        {"\xE2\x80\x9C", "\x93"},              // left double quote
        {"\xC2\xA0", "\xA0"},                  // no-break space
        {"\xE4\xB8\xAD", ""},                  // a CJK character has no code-page form: dropped
        {"x\xF0\x9F\x98\x80y", "xy"},          // so is an emoji between others
        {"\xC2\x81", ""},                      // U+0081 is not the byte 0x81 in this code page
        {"\xC0\xAF", ""},                      // overlong form of "/"
        {"\xFFok\x80", "ok"},                  // stray bytes
        {"\xC3", ""},                          // truncated sequence
    };
    for (const Case& c : cases) {
        SdlEventTranslator t = MakeTranslator();
        std::string got;
        for (const WindowMessage& m : Feed(t, {Text(kWindowId, c.utf8)})) {
            EXPECT_EQ(m.message, msg::kChar);
            // Only the low byte matters, since each param1 holds one code-page byte.
            got += char(m.param1);
        }
        EXPECT_EQ(got, c.expected) << "input " << c.utf8;
    }
}

// While left Alt is held, typed text comes as system characters instead of ordinary ones.
TEST(SdlEventTranslator, TextWithLeftAltIsSystemCharacters) {
    SdlEventTranslator t = MakeTranslator();
    auto out = Feed(t, {Key(kWindowId, true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Text(kWindowId, "r")});
    // Two messages: the one for Alt going down, then the one for the character.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1].message, msg::kSysChar);
    EXPECT_EQ(out[1].param1, uint32_t('r'));
    // After Alt is released, typing is ordinary again.
    out = Feed(t, {Key(kWindowId, false, SDLK_LALT, SDL_SCANCODE_LALT), Text(kWindowId, "r")});
    EXPECT_EQ(out.back().message, msg::kChar);
}

// UTF-8 has no code-page byte to return to for the five undefined values, so they vanish on the
// way back.
TEST(SdlEventTranslator, CodePageRoundTrip) {
    std::string all;
    for (int c = 1; c < 256; ++c) all += char(c);
    const std::string back = platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all));
    // Everything but the five bytes the code page leaves undefined survives.
    std::string expected;
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D) expected += char(c);
    EXPECT_EQ(back, expected);
}

// A press counts as a double click when the same button goes down again within 500 ms and within
// the square. For example, 1000 to 1500 ms with (10,10) to (11,9) is a double click, while 501 ms,
// or x moving by 3, makes two single presses. The second press of a pair is consumed, so a third
// press starts over. Down messages carry the held buttons in param1: left alone 1, right 2, middle
// 16, and left still held plus right gives 3. Up messages carry 0.
TEST(SdlEventTranslator, ClicksAndDoubleClicksFollowTheWindowsRule) {
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        std::string expected;
    };
    const Case cases[] = {
        {"single left click",
         {Button(kWindowId, true, 10, 10, SDL_BUTTON_LEFT, 1000), Button(kWindowId, false, 10, 10, SDL_BUTTON_LEFT, 1050)},
         "201:1 202:0"},
        {"left double click within 500 ms",
         {Button(kWindowId, true, 10, 10, SDL_BUTTON_LEFT, 1000), Button(kWindowId, false, 10, 10, SDL_BUTTON_LEFT, 1050),
          Button(kWindowId, true, 11, 9, SDL_BUTTON_LEFT, 1500), Button(kWindowId, false, 11, 9, SDL_BUTTON_LEFT, 1550)},
         "201:1 202:0 203:1 202:0"},
        {"too slow",
         {Button(kWindowId, true, 10, 10, SDL_BUTTON_LEFT, 1000), Button(kWindowId, true, 10, 10, SDL_BUTTON_LEFT, 1501)},
         "201:1 201:1"},
        {"moved out of the 4 x 4 square",
         {Button(kWindowId, true, 10, 10, SDL_BUTTON_LEFT, 1000), Button(kWindowId, true, 13, 10, SDL_BUTTON_LEFT, 1100)},
         "201:1 201:1"},
        {"other button",
         {Button(kWindowId, true, 10, 10, SDL_BUTTON_LEFT, 1000), Button(kWindowId, true, 10, 10, SDL_BUTTON_RIGHT, 1100)},
         "201:1 204:3"},
        {"right double click",
         {Button(kWindowId, true, 5, 5, SDL_BUTTON_RIGHT, 0), Button(kWindowId, false, 5, 5, SDL_BUTTON_RIGHT, 10),
          Button(kWindowId, true, 5, 5, SDL_BUTTON_RIGHT, 200)},
         "204:2 205:0 206:2"},
        {"a third click starts a new pair",
         {Button(kWindowId, true, 1, 1, SDL_BUTTON_LEFT, 0), Button(kWindowId, true, 1, 1, SDL_BUTTON_LEFT, 100),
          Button(kWindowId, true, 1, 1, SDL_BUTTON_LEFT, 200), Button(kWindowId, true, 1, 1, SDL_BUTTON_LEFT, 300)},
         "201:1 203:1 201:1 203:1"},
        {"middle button", {Button(kWindowId, true, 1, 1, SDL_BUTTON_MIDDLE, 0), Button(kWindowId, false, 1, 1, SDL_BUTTON_MIDDLE, 5)},
         "207:16 208:0"},
        {"side buttons send nothing", {Button(kWindowId, true, 1, 1, SDL_BUTTON_X1, 0)}, ""},
    };
    for (const Case& c : cases) {
        SdlEventTranslator t = MakeTranslator();
        EXPECT_EQ(Describe(Feed(t, c.events)), c.expected) << c.name;
    }
}

// The default view is unscaled, so window coordinates pass through unchanged. Words are signed, so
// the position -5 survives packing.
TEST(SdlEventTranslator, MousePositionsAreSignedWordsInPictureSpace) {
    SdlEventTranslator t = MakeTranslator();
    auto out = Feed(t, {Motion(kWindowId, -5, 300)});  // a captured drag left of the window
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, msg::kMouseMove);
    EXPECT_EQ(platform::LowWord(out[0].param2), -5);
    EXPECT_EQ(platform::HighWord(out[0].param2), 300);

    // Full screen: an 800 x 600 picture on a 1920 x 1080 desktop is 1440 x 1080 at x = 240.
    platform::PictureView view;
    view.windowWidth = 1920;
    view.windowHeight = 1080;
    view.scaled = true;
    t.SetView(view);
    int x, y, w, h;
    view.DestinationRect(x, y, w, h);
    EXPECT_EQ(x, 240);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(w, 1440);
    EXPECT_EQ(h, 1080);
    // 720 / 1.8 = 400 and 540 / 1.8 = 300: the middle of the picture.
    out = Feed(t, {Button(kWindowId, true, 240 + 720, 540, SDL_BUTTON_LEFT, 0)});
    EXPECT_EQ(platform::LowWord(out[0].param2), 400);
    EXPECT_EQ(platform::HighWord(out[0].param2), 300);
    // x = 10 lies left of the picture and clamps to 0. y = 1079 / 1.8 = 599.4 truncates to 599.
    out = Feed(t, {Button(kWindowId, true, 10, 1079, SDL_BUTTON_LEFT, 2000)});  // on the black bar: clamped
    EXPECT_EQ(platform::LowWord(out[0].param2), 0);
    EXPECT_EQ(platform::HighWord(out[0].param2), 599);

    // A tall screen gets bars above and below instead.
    view.windowWidth = 1600;
    view.windowHeight = 1600;
    view.DestinationRect(x, y, w, h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 200);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 1200);
    // (1599 - 0) / 2 = 799.5 truncates to 799, the last column, and the bar's edge at y = 200 maps
    // to row 0.
    int px = 1599, py = 200;
    view.ToPicture(px, py);
    EXPECT_EQ(px, 799);
    EXPECT_EQ(py, 0);
}

// Each notch is 120 in param1's high word, and a flipped wheel negates it. A zero y sends nothing.
// 1000 notches would be 120000, so the delta stops at 32767, the largest signed word.
TEST(SdlEventTranslator, WheelNotches) {
    struct Case {
        int y;
        uint32_t direction;
        int delta;  // 0: no message
    };
    const Case cases[] = {{1, SDL_MOUSEWHEEL_NORMAL, 120},
                          {-2, SDL_MOUSEWHEEL_NORMAL, -240},
                          {1, SDL_MOUSEWHEEL_FLIPPED, -120},
                          {0, SDL_MOUSEWHEEL_NORMAL, 0},
                          {1000, SDL_MOUSEWHEEL_NORMAL, 32767}};
    for (const Case& c : cases) {
        SdlEventTranslator t = MakeTranslator();
        SDL_Event e = Wheel(kWindowId, c.y);
        e.wheel.direction = c.direction;
        auto out = Feed(t, {e});
        // No notch, so no message.
        if (c.delta == 0) {
            EXPECT_TRUE(out.empty()) << c.y;
            continue;
        }
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, msg::kMouseWheel);
        EXPECT_EQ(platform::HighWord(out[0].param1), c.delta) << c.y;
    }
}

TEST(SdlEventTranslator, WindowEventsAndTheEndOfTheSession) {
    SdlEventTranslator t = MakeTranslator();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    auto out = Feed(t, {WindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_GAINED),
                        WindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_LOST),
                        WindowEvent(kWindowId, SDL_WINDOWEVENT_MINIMIZED),
                        WindowEvent(kWindowId, SDL_WINDOWEVENT_RESTORED),
                        WindowEvent(kWindowId, SDL_WINDOWEVENT_MOVED, 30, 40), Close(kWindowId),
                        WindowEvent(kWindowId, SDL_WINDOWEVENT_EXPOSED), Close(99), quit});
    // Every event but Close(99) gives one message: two focus changes, minimize and restore, move,
    // close, expose, then quit.
    EXPECT_EQ(Describe(out), "01C:1 01C:0 005:1 005:0 003:0 010:0 00F:0 016:1");
    // The moved message, fifth in the list, packs the new position (30, 40) into param2.
    EXPECT_EQ(out[4].param2, platform::PackWords(30, 40));
}

// The Alt release happens in another window, so only losing focus can clear the held Alt.
// Afterwards, text is ordinary again.
TEST(SdlEventTranslator, FocusLossForgetsHeldModifiers) {
    SdlEventTranslator t = MakeTranslator();
    // Alt goes down, the window loses focus, Alt is released elsewhere.
    Feed(t, {Key(kWindowId, true, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), WindowEvent(kWindowId, SDL_WINDOWEVENT_FOCUS_LOST)});
    auto out = Feed(t, {Text(kWindowId, "r")});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, msg::kChar);
}

}  // namespace

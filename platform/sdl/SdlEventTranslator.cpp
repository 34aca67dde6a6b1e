/*
 * Turns each SDL event into zero or more engine window messages, appended to the caller's vector.
 * Between calls it keeps the held modifiers, the held buttons, the last pointer position and the
 * last press that could start a double click. Translate drops events of other windows through
 * Ours, then hands keys, buttons and window events to their own methods, and builds each message
 * with Make. Pointer positions pass through the PictureView given to SetView, so a scaled view
 * maps positions only after SetView has been called with it.
 */
#include "platform/sdl/SdlEventTranslator.h"

#include "platform/CodePage.h"
#include "platform/sdl/X11WindowLoss.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform {

// ---------------------------------------------------------------- picture view

void PictureView::DestinationRect(int& x, int& y, int& width, int& height) const {
    // Unscaled views, or any zero or negative size, give the picture's own size at the window's
    // corner.
    if (!scaled || pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
        x = 0;
        y = 0;
        width = pictureWidth;
        height = pictureHeight;
        return;
    }
    // The largest size with the picture's aspect that fits the window.
    if (int64_t(windowWidth) * pictureHeight <= int64_t(windowHeight) * pictureWidth) {
        // Cross-multiplying compares the two aspects without rounding. Example: picture 800x600,
        // window 1920x1080: 1920*600 = 1152000 is more than 1080*800 = 864000, so height is 1080,
        // width is 1080*800/600 = 1440, x = (1920-1440)/2 = 240 and y = 0.
        width = windowWidth;
        height = int(int64_t(windowWidth) * pictureHeight / pictureWidth);
    } else {
        height = windowHeight;
        width = int(int64_t(windowHeight) * pictureWidth / pictureHeight);
    }
    x = (windowWidth - width) / 2;
    y = (windowHeight - height) / 2;
}

void PictureView::ToPicture(int& x, int& y) const {
    if (!scaled) return;
    int dx, dy, dw, dh;
    DestinationRect(dx, dy, dw, dh);
    // A scaled view with no picture size leaves the position unchanged.
    if (dw <= 0 || dh <= 0) return;
    // Floor division, so that positions left of the picture stay negative
    // until they are clamped.
    auto map = [](int v, int origin, int size, int picture) {
        // With the rectangle at x 240 and width 1440 for an 800-wide picture, window x 960 gives
        // 720*800/1440 = 400, and window x 1919 gives 932, which is clamped to 799.
        int64_t num = int64_t(v - origin) * picture;
        int64_t q = num / size;
        if (num % size != 0 && num < 0) --q;
        return int(std::min<int64_t>(std::max<int64_t>(q, 0), picture - 1));
    };
    x = map(x, dx, dw, pictureWidth);
    y = map(y, dy, dh, pictureHeight);
}

// ---------------------------------------------------------------- code page

std::string Utf8ToCp1252(const std::string& utf8) { return Utf8ToWindows1252(utf8, -1); }

std::string Cp1252ToUtf8(const std::string& text) { return Windows1252ToUtf8(text, 0); }

// ---------------------------------------------------------------- keys

int VirtualKeyFor(int32_t sdlKeycode, int sdlScancode) {
    // Keys that type a character: by the character, so that letters follow the layout.
    if (sdlKeycode >= 'a' && sdlKeycode <= 'z') return vk::kA + (sdlKeycode - 'a');
    // Letters and digits come from the keycode, so on a layout that swaps keys the letter typed
    // decides the code: keycode 'q' gives vk::kA + 16 wherever the key sits.
    if (sdlKeycode >= '0' && sdlKeycode <= '9') return vk::k0 + (sdlKeycode - '0');
    switch (sdlKeycode) {
    case ' ': return vk::kSpace;
    case ';': return vk::kOemSemicolon;
    case '=': return vk::kOemPlus;
    case ',': return vk::kOemComma;
    case '-': return vk::kOemMinus;
    case '.': return vk::kOemPeriod;
    case '/': return vk::kOemSlash;
    case '`': return vk::kOemTilde;
    case '[': return vk::kOemOpenBracket;
    case '\\': return vk::kOemBackslash;
    case ']': return vk::kOemCloseBracket;
    case '\'': return vk::kOemQuote;
    default: break;
    }
    // Everything else by the key's position.
    switch (sdlScancode) {
    case SDL_SCANCODE_BACKSPACE: return vk::kBack;
    case SDL_SCANCODE_TAB: return vk::kTab;
    case SDL_SCANCODE_RETURN: return vk::kReturn;
    case SDL_SCANCODE_KP_ENTER: return vk::kReturn;
    case SDL_SCANCODE_ESCAPE: return vk::kEscape;
    case SDL_SCANCODE_SPACE: return vk::kSpace;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return vk::kShift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return vk::kControl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return vk::kMenu;
    case SDL_SCANCODE_LGUI: return vk::kLeftWin;
    case SDL_SCANCODE_RGUI: return vk::kRightWin;
    case SDL_SCANCODE_APPLICATION: return vk::kApps;
    case SDL_SCANCODE_PAUSE: return vk::kPause;
    case SDL_SCANCODE_CAPSLOCK: return vk::kCapital;
    case SDL_SCANCODE_PAGEUP: return vk::kPrior;
    case SDL_SCANCODE_PAGEDOWN: return vk::kNext;
    case SDL_SCANCODE_END: return vk::kEnd;
    case SDL_SCANCODE_HOME: return vk::kHome;
    case SDL_SCANCODE_LEFT: return vk::kLeft;
    case SDL_SCANCODE_UP: return vk::kUp;
    case SDL_SCANCODE_RIGHT: return vk::kRight;
    case SDL_SCANCODE_DOWN: return vk::kDown;
    case SDL_SCANCODE_PRINTSCREEN: return vk::kSnapshot;
    case SDL_SCANCODE_INSERT: return vk::kInsert;
    case SDL_SCANCODE_DELETE: return vk::kDelete;
    case SDL_SCANCODE_NUMLOCKCLEAR: return vk::kNumLock;
    case SDL_SCANCODE_SCROLLLOCK: return vk::kScroll;
    case SDL_SCANCODE_KP_0: return vk::kNumpad0;
    case SDL_SCANCODE_KP_MULTIPLY: return vk::kMultiply;
    case SDL_SCANCODE_KP_PLUS: return vk::kAdd;
    case SDL_SCANCODE_KP_MINUS: return vk::kSubtract;
    case SDL_SCANCODE_KP_PERIOD: return vk::kDecimal;
    case SDL_SCANCODE_KP_DIVIDE: return vk::kDivide;
    case SDL_SCANCODE_SEMICOLON: return vk::kOemSemicolon;
    case SDL_SCANCODE_EQUALS: return vk::kOemPlus;
    case SDL_SCANCODE_COMMA: return vk::kOemComma;
    case SDL_SCANCODE_MINUS: return vk::kOemMinus;
    case SDL_SCANCODE_PERIOD: return vk::kOemPeriod;
    case SDL_SCANCODE_SLASH: return vk::kOemSlash;
    case SDL_SCANCODE_GRAVE: return vk::kOemTilde;
    case SDL_SCANCODE_LEFTBRACKET: return vk::kOemOpenBracket;
    case SDL_SCANCODE_BACKSLASH: return vk::kOemBackslash;
    case SDL_SCANCODE_RIGHTBRACKET: return vk::kOemCloseBracket;
    case SDL_SCANCODE_APOSTROPHE: return vk::kOemQuote;
    case SDL_SCANCODE_NONUSBACKSLASH: return vk::kOem102;
    default: break;
    }
    // Letter keys whose keycode is not a Latin letter, for example on other alphabets, fall back
    // to their position here.
    if (sdlScancode >= SDL_SCANCODE_A && sdlScancode <= SDL_SCANCODE_Z) return vk::kA + (sdlScancode - SDL_SCANCODE_A);
    // SDL numbers the digit keys 1 to 9 and then 0, so 0 is handled on its own line; keypad 0 is
    // in the switch above.
    if (sdlScancode >= SDL_SCANCODE_1 && sdlScancode <= SDL_SCANCODE_9) return vk::k0 + 1 + (sdlScancode - SDL_SCANCODE_1);
    if (sdlScancode == SDL_SCANCODE_0) return vk::k0;
    if (sdlScancode >= SDL_SCANCODE_KP_1 && sdlScancode <= SDL_SCANCODE_KP_9)
        return vk::kNumpad0 + 1 + (sdlScancode - SDL_SCANCODE_KP_1);
    if (sdlScancode >= SDL_SCANCODE_F1 && sdlScancode <= SDL_SCANCODE_F12) return vk::kF1 + (sdlScancode - SDL_SCANCODE_F1);
    if (sdlScancode >= SDL_SCANCODE_F13 && sdlScancode <= SDL_SCANCODE_F24)
        return vk::kF1 + 12 + (sdlScancode - SDL_SCANCODE_F13);
    return 0;
}

// ---------------------------------------------------------------- translator

namespace {

bool Ours(uint32_t mainId, uint32_t eventWindowId) {
    // No main window set yet, or an event that names no window, counts as the main window's.
    return mainId == 0 || eventWindowId == 0 || eventWindowId == mainId;
}

WindowMessage Make(uint32_t message, uint32_t param1, uint32_t param2) {
    WindowMessage m;
    // Every translated message goes to the main window.
    m.window = WindowRole::Main;
    m.message = message;
    m.param1 = param1;
    m.param2 = param2;
    return m;
}

}  // namespace

void SdlEventTranslator::Reset() {
    mShift = mCtrl = mAlt = false;
    mButtons = 0;
    mLastClickButton = 0;
}

uint32_t SdlEventTranslator::MouseFlags() const {
    // Held buttons plus Shift and Control; Alt has no flag.
    uint32_t flags = mButtons;
    if (mShift) flags |= kMouseFlagShift;
    if (mCtrl) flags |= kMouseFlagControl;
    return flags;
}

void SdlEventTranslator::Translate(const SDL_Event& event, std::vector<WindowMessage>& out) {
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (Ours(mMainWindowId, event.key.windowID)) TranslateKey(event, out);
        break;
    case SDL_TEXTINPUT: {
        if (!Ours(mMainWindowId, event.text.windowID)) break;
        // Alt (without Ctrl, which makes it the AltGr chord) turns typing into
        // system characters, as menu accelerators.
        const uint32_t message = (mAlt && !mCtrl) ? msg::kSysChar : msg::kChar;
        // Each byte of the converted text becomes one message with param2 1; characters that the
        // code page cannot hold produce nothing.
        for (char c : Utf8ToCp1252(event.text.text))
            out.push_back(Make(message, static_cast<unsigned char>(c), 1));
        break;
    }
    case SDL_MOUSEMOTION: {
        if (!Ours(mMainWindowId, event.motion.windowID)) break;
        int x = event.motion.x, y = event.motion.y;
        mView.ToPicture(x, y);
        mPointerX = x;
        mPointerY = y;
        // The mapped position is remembered for wheel messages, which use it.
        out.push_back(Make(msg::kMouseMove, MouseFlags(), PackWords(x, y)));
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (Ours(mMainWindowId, event.button.windowID)) TranslateButton(event, out);
        break;
    case SDL_MOUSEWHEEL: {
        if (!Ours(mMainWindowId, event.wheel.windowID)) break;
        long notches = event.wheel.y;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) break;  // sideways scrolling has no message here
        // The delta is clamped to a signed 16-bit range, because it is packed into one word next
        // to the flags.
        const long delta = std::max(-32768L, std::min(32767L, notches * kWheelDelta));
        out.push_back(Make(msg::kMouseWheel, PackWords(int(MouseFlags()), int(delta)), PackWords(mPointerX, mPointerY)));
        break;
    }
    case SDL_WINDOWEVENT:
        if (Ours(mMainWindowId, event.window.windowID)) TranslateWindowEvent(event, out);
        break;
    case SDL_QUIT:
        // The session ends.
        out.push_back(Make(msg::kEndSession, 1, 0));
        break;
    case SDL_SYSWMEVENT:
        // The main window destroyed by another program closes the game
        // (once, however the loss was seen first).
        if (X11WindowLoss::Notice(event) && X11WindowLoss::TakeLoss()) out.push_back(Make(msg::kClose, 0, 0));
        break;
    default:
        break;
    }
}

void SdlEventTranslator::TranslateKey(const SDL_Event& event, std::vector<WindowMessage>& out) {
    const bool down = event.type == SDL_KEYDOWN;
    const uint16_t mod = event.key.keysym.mod;
    const int scancode = event.key.keysym.scancode;
    // Shift and Ctrl are read from the event's modifier state on every key event, so a modifier
    // released while the window had no key events still clears on the next key.
    mShift = (mod & KMOD_SHIFT) != 0;
    mCtrl = (mod & KMOD_CTRL) != 0;
    // Only the left Alt makes system keys: the right one is AltGr on many layouts.
    mAlt = (mod & KMOD_LALT) != 0;
    // For the left Alt key itself the modifier state may not show this press or release yet, so
    // the key's own direction decides.
    if (scancode == SDL_SCANCODE_LALT) mAlt = down;

    const int key = VirtualKeyFor(event.key.keysym.sym, scancode);
    if (key == 0) return;

    // Alt without Ctrl, F10 and the left Alt key itself go out as system keys.
    const bool system = (mAlt && !mCtrl) || key == vk::kF10 || scancode == SDL_SCANCODE_LALT;
    // Bit 0 is a count of 1 and bits 16 to 23 hold the scancode's low byte. A release sets bits 30
    // and 31 and a repeat sets bit 30: releasing scancode 4 gives 0xC0040001.
    uint32_t data = 1u | (uint32_t(scancode & 0xFF) << 16);
    if (!down) data |= 0xC0000000u;
    else if (event.key.repeat) data |= 0x40000000u;

    if (!down) {
        // Releases produce no character.
        out.push_back(Make(system ? msg::kSysKeyUp : msg::kKeyUp, uint32_t(key), data));
        return;
    }
    out.push_back(Make(system ? msg::kSysKeyDown : msg::kKeyDown, uint32_t(key), data));

    // Keys that type a control character (text input reports only printable ones).
    int control = 0;
    switch (key) {
    // Ctrl turns Backspace into 0x7F and Return into 0x0A.
    case vk::kBack: control = mCtrl ? 0x7F : 0x08; break;
    case vk::kTab: control = 0x09; break;
    case vk::kReturn: control = mCtrl ? 0x0A : 0x0D; break;
    case vk::kEscape: control = 0x1B; break;
    default:
        // Ctrl with a letter gives its control code: Ctrl+C is vk::kA + 2, so it types 3.
        if (mCtrl && !mAlt && key >= vk::kA && key <= vk::kA + 25) control = key - vk::kA + 1;
        break;
    }
    if (control != 0) out.push_back(Make(system ? msg::kSysChar : msg::kChar, uint32_t(control), data));
}

void SdlEventTranslator::TranslateButton(const SDL_Event& event, std::vector<WindowMessage>& out) {
    int button = 0;  // 1 left, 2 right, 3 middle
    uint32_t flag = 0;
    switch (event.button.button) {
    case SDL_BUTTON_LEFT: button = 1; flag = kMouseFlagLeft; break;
    case SDL_BUTTON_RIGHT: button = 2; flag = kMouseFlagRight; break;
    case SDL_BUTTON_MIDDLE: button = 3; flag = kMouseFlagMiddle; break;
    // The button number indexes the tables below, whose entry 0 is unused.
    default: return;  // side buttons have no message
    }
    int x = event.button.x, y = event.button.y;
    mView.ToPicture(x, y);
    mPointerX = x;
    mPointerY = y;
    static const uint32_t kDown[4] = {0, msg::kLeftButtonDown, msg::kRightButtonDown, msg::kMiddleButtonDown};
    static const uint32_t kUp[4] = {0, msg::kLeftButtonUp, msg::kRightButtonUp, msg::kMiddleButtonUp};
    static const uint32_t kDouble[4] = {0, msg::kLeftButtonDoubleClick, msg::kRightButtonDoubleClick,
                                        msg::kMiddleButtonDoubleClick};

    if (event.type == SDL_MOUSEBUTTONUP) {
        // Cleared before MouseFlags, so a release message no longer shows its own button as held.
        mButtons &= ~flag;
        out.push_back(Make(kUp[button], MouseFlags(), PackWords(x, y)));
        return;
    }
    mButtons |= flag;
    const uint32_t time = event.button.timestamp;
    // The unsigned subtraction stays correct when the millisecond timestamp wraps. Example: a left
    // press at 1000 ms at x 100, then another at 1400 ms at x 102, is a double click.
    const bool isDouble = mLastClickButton == button && uint32_t(time - mLastClickTime) <= kDoubleClickMs &&
                          std::abs(x - mLastClickX) <= kDoubleClickHalfSize &&
                          std::abs(y - mLastClickY) <= kDoubleClickHalfSize;
    if (isDouble) {
        // A third click starts a new pair.
        mLastClickButton = 0;
    } else {
        mLastClickButton = button;
        mLastClickTime = time;
        mLastClickX = x;
        mLastClickY = y;
    }
    out.push_back(Make(isDouble ? kDouble[button] : kDown[button], MouseFlags(), PackWords(x, y)));
}

void SdlEventTranslator::TranslateWindowEvent(const SDL_Event& event, std::vector<WindowMessage>& out) {
    const auto& w = event.window;
    switch (w.event) {
    case SDL_WINDOWEVENT_MOVED:
        out.push_back(Make(msg::kMove, 0, PackWords(w.data1, w.data2)));
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // Minimising reports no size.
        out.push_back(Make(msg::kSize, kSizeMinimized, 0));
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        // The size comes from the view last given to SetView, not from the event.
        out.push_back(Make(msg::kSize, kSizeMaximized, PackWords(mView.windowWidth, mView.windowHeight)));
        break;
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back(Make(msg::kSize, kSizeRestored, PackWords(mView.windowWidth, mView.windowHeight)));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back(Make(msg::kActivateApp, 1, 0));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys and buttons released elsewhere are never reported here.
        Reset();
        out.push_back(Make(msg::kActivateApp, 0, 0));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back(Make(msg::kClose, 0, 0));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The window needs drawing again.
        out.push_back(Make(msg::kPaint, 0, 0));
        break;
    default:
        break;
    }
}

}  // namespace platform

#pragma once
// The engine's window message model: what the window layer turns system
// events into before the engine's window procedure sees them. Message
// numbers, parameters, virtual-key codes and click conventions follow the
// Windows message model the engine was designed around, so that the window
// procedure, the deferred input queue and demo records keep their meaning.
// Nothing here depends on a particular window system.
#include <cstdint>
#include <string>

namespace platform {

// Which of the application's two windows a message belongs to.
enum class WindowRole { Main, Invisible };

// Message numbers.
namespace msg {
constexpr uint32_t kCreate = 0x0001;
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kMove = 0x0003;           // param2: client left (low word), top (high word)
constexpr uint32_t kSize = 0x0005;           // param1: size code; param2: client width, height
constexpr uint32_t kActivate = 0x0006;       // param1: non-zero when activated
constexpr uint32_t kPaint = 0x000F;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kEraseBackground = 0x0014;
constexpr uint32_t kEndSession = 0x0016;     // param1: non-zero when the session really ends
constexpr uint32_t kActivateApp = 0x001C;    // param1: non-zero when the application becomes active
constexpr uint32_t kSetCursor = 0x0020;
constexpr uint32_t kNcActivate = 0x0086;
constexpr uint32_t kNcLeftButtonDown = 0x00A1;
constexpr uint32_t kKeyDown = 0x0100;        // param1: virtual-key code; param2: key data
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kChar = 0x0102;           // param1: character in the game's code page
constexpr uint32_t kSysKeyDown = 0x0104;     // keys with Alt held (and F10)
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kSysChar = 0x0106;
constexpr uint32_t kSysCommand = 0x0112;     // param1: system command
constexpr uint32_t kTimer = 0x0113;          // param1: timer id
constexpr uint32_t kMouseMove = 0x0200;      // param1: button flags; param2: client x, y (signed words)
constexpr uint32_t kLeftButtonDown = 0x0201;
constexpr uint32_t kLeftButtonUp = 0x0202;
constexpr uint32_t kLeftButtonDoubleClick = 0x0203;
constexpr uint32_t kRightButtonDown = 0x0204;
constexpr uint32_t kRightButtonUp = 0x0205;
constexpr uint32_t kRightButtonDoubleClick = 0x0206;
constexpr uint32_t kMiddleButtonDown = 0x0207;
constexpr uint32_t kMiddleButtonUp = 0x0208;
constexpr uint32_t kMiddleButtonDoubleClick = 0x0209;
constexpr uint32_t kMouseWheel = 0x020A;     // param1 high word: signed delta, 120 per notch
// A second copy of the program asks this one to come to the front.
constexpr uint32_t kNotify = 0xC000;
}  // namespace msg

// kSize codes.
constexpr uint32_t kSizeRestored = 0;
constexpr uint32_t kSizeMinimized = 1;
constexpr uint32_t kSizeMaximized = 2;

// kSysCommand commands.
namespace syscmd {
constexpr uint32_t kClose = 0xF060;
constexpr uint32_t kNextWindow = 0xF040;
constexpr uint32_t kPrevWindow = 0xF050;
constexpr uint32_t kScreenSave = 0xF140;
constexpr uint32_t kMonitorPower = 0xF170;
}  // namespace syscmd

// Button flags in param1 of mouse messages.
constexpr uint32_t kMouseFlagLeft = 0x0001;
constexpr uint32_t kMouseFlagRight = 0x0002;
constexpr uint32_t kMouseFlagShift = 0x0004;
constexpr uint32_t kMouseFlagControl = 0x0008;
constexpr uint32_t kMouseFlagMiddle = 0x0010;

// One wheel notch.
constexpr int kWheelDelta = 120;

// Virtual-key codes.
namespace vk {
constexpr int kBack = 0x08;
constexpr int kTab = 0x09;
constexpr int kClear = 0x0C;
constexpr int kReturn = 0x0D;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kMenu = 0x12;  // Alt
constexpr int kPause = 0x13;
constexpr int kCapital = 0x14;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kPrior = 0x21;  // Page Up
constexpr int kNext = 0x22;   // Page Down
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kSnapshot = 0x2C;  // Print Screen
constexpr int kInsert = 0x2D;
constexpr int kDelete = 0x2E;
constexpr int k0 = 0x30;  // '0'..'9' are 0x30..0x39
constexpr int kA = 0x41;  // 'A'..'Z' are 0x41..0x5A
constexpr int kLeftWin = 0x5B;
constexpr int kRightWin = 0x5C;
constexpr int kApps = 0x5D;
constexpr int kNumpad0 = 0x60;  // numpad 0..9 are 0x60..0x69
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kF1 = 0x70;  // F1..F24 are 0x70..0x87
constexpr int kF4 = 0x73;
constexpr int kF10 = 0x79;
constexpr int kNumLock = 0x90;
constexpr int kScroll = 0x91;
constexpr int kOemSemicolon = 0xBA;  // ;:
constexpr int kOemPlus = 0xBB;       // =+
constexpr int kOemComma = 0xBC;
constexpr int kOemMinus = 0xBD;
constexpr int kOemPeriod = 0xBE;
constexpr int kOemSlash = 0xBF;      // /?
constexpr int kOemTilde = 0xC0;      // `~
constexpr int kOemOpenBracket = 0xDB;
constexpr int kOemBackslash = 0xDC;
constexpr int kOemCloseBracket = 0xDD;
constexpr int kOemQuote = 0xDE;
constexpr int kOem102 = 0xE2;        // the extra key beside left Shift
}  // namespace vk

// One message for the window procedure.
struct WindowMessage {
    WindowRole window = WindowRole::Main;
    uint32_t message = 0;
    uint32_t param1 = 0;
    uint32_t param2 = 0;
};

// Two signed 16-bit values packed into one parameter (low word first).
constexpr uint32_t PackWords(int low, int high) {
    return (uint32_t(uint16_t(int16_t(low)))) | (uint32_t(uint16_t(int16_t(high))) << 16);
}
constexpr int LowWord(uint32_t value) { return int16_t(uint16_t(value & 0xFFFF)); }
constexpr int HighWord(uint32_t value) { return int16_t(uint16_t(value >> 16)); }

// The pointer shapes the engine asks for.
enum class CursorShape { Arrow, Hand, Drag, TextBeam, NotAllowed, Hidden };

// What the window procedure needs of the window system: the main window and
// the invisible one, their messages, the pointer and the cursor. The SDL
// backend implements it; tests use a fake.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The invisible window: it only carries the title.
    virtual bool CreateInvisibleWindow(const std::string& title) = 0;
    // The desktop size: the client size of a full-screen window.
    virtual void DesktopSize(int& width, int& height) const = 0;
    // The part of the desktop that windows may use (left, top, right, bottom).
    virtual void WorkArea(int& left, int& top, int& right, int& bottom) const = 0;
    // (Re)creates the main window with a client area of width x height: framed
    // at (x, y) (client position; the window system adds its frame), or full
    // screen, where the picture of that size is scaled to the desktop.
    virtual bool CreateMainWindow(const std::string& title, bool framed, int width, int height, int x, int y) = 0;
    // The frame the window system draws around a framed main window's client
    // area, in pixels on each side (0 where it draws none or cannot say).
    virtual void FrameExtents(int& left, int& top, int& right, int& bottom) const = 0;
    virtual void DestroyMainWindow() = 0;
    virtual void DestroyWindows() = 0;
    virtual bool HasMainWindow() const = 0;
    virtual void ShowMainWindow(bool activate) = 0;
    virtual void HideMainWindow() = 0;
    // Minimises the main window (to the task bar or dock).
    virtual void MinimizeMainWindow() = 0;
    // Restores a minimised main window and brings it to the front.
    virtual void RestoreAndRaise() = 0;
    // True when the main window is shown and neither minimised nor maximised;
    // x, y then hold its client position.
    virtual bool NormalPosition(int& x, int& y) const = 0;
    virtual void MoveMainWindow(int x, int y) = 0;
    // Starts (or restarts) a timer on the main window: a kTimer message with
    // this id every interval while messages are taken.
    virtual void StartTimer(uint32_t id, uint32_t intervalMs) = 0;
    // Takes the next waiting message; false when none waits.
    virtual bool NextMessage(WindowMessage& message) = 0;
    // Pointer position in the main window's client coordinates (full screen:
    // mapped back to the picture's size) and whether it is over the client area.
    virtual bool PointerInClient(int& x, int& y) const = 0;
    virtual void CaptureMouse(bool on) = 0;
    virtual void SetCursor(CursorShape shape) = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
};

}  // namespace platform

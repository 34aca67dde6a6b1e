#pragma once
// Turns SDL events into the engine's window messages (platform/WindowMessages.h):
// virtual-key codes, characters in the game's code page (Windows-1252), click
// messages with the double-click rule the engine expects (same button,
// within 500 ms, within a 4 x 4 pixel square), wheel notches, activation,
// minimising, closing and the end of the session.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WindowMessages.h"

union SDL_Event;

namespace platform {

// Where the game's picture lies in the main window. Windowed, the client area
// is the picture; full screen, the picture is scaled to the desktop with its
// aspect kept and centred, and pointer positions are mapped back.
struct PictureView {
    int pictureWidth = 800;
    int pictureHeight = 600;
    int windowWidth = 800;
    int windowHeight = 600;
    bool scaled = false;

    // The picture's rectangle in window pixels.
    void DestinationRect(int& x, int& y, int& width, int& height) const;
    // A window position in picture coordinates; scaled views clamp to the picture.
    void ToPicture(int& x, int& y) const;
};

// Text in the game's code page from UTF-8; characters without a code-page form
// and malformed sequences are dropped.
std::string Utf8ToCp1252(const std::string& utf8);
std::string Cp1252ToUtf8(const std::string& text);

// Virtual-key code of an SDL key (keycode first, so letters follow the
// keyboard layout, then the key's position); 0 when it has none.
int VirtualKeyFor(int32_t sdlKeycode, int sdlScancode);

class SdlEventTranslator {
public:
    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr int kDoubleClickHalfSize = 2;  // 4 x 4 pixel square around the first click

    // Events of other windows than this one are ignored (0: none yet).
    void SetMainWindowId(uint32_t id) { mMainWindowId = id; }
    uint32_t MainWindowId() const { return mMainWindowId; }
    void SetView(const PictureView& view) { mView = view; }
    const PictureView& View() const { return mView; }

    // Appends the messages for one event to `out` (none for events of no interest).
    void Translate(const SDL_Event& event, std::vector<WindowMessage>& out);

    // Last pointer position seen, in picture coordinates.
    int PointerX() const { return mPointerX; }
    int PointerY() const { return mPointerY; }
    // Forgets held modifiers and the last click (after focus loss or a new window).
    void Reset();

private:
    void TranslateKey(const SDL_Event& event, std::vector<WindowMessage>& out);
    void TranslateButton(const SDL_Event& event, std::vector<WindowMessage>& out);
    void TranslateWindowEvent(const SDL_Event& event, std::vector<WindowMessage>& out);
    uint32_t MouseFlags() const;

    uint32_t mMainWindowId = 0;
    PictureView mView;
    bool mShift = false, mCtrl = false, mAlt = false;
    uint32_t mButtons = 0;  // kMouseFlagLeft / Right / Middle held
    int mPointerX = 0, mPointerY = 0;
    // The last press that could start a double click.
    int mLastClickButton = 0;
    uint32_t mLastClickTime = 0;
    int mLastClickX = 0, mLastClickY = 0;
};

}  // namespace platform

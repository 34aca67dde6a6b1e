#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include "platform/sdl/X11WindowLoss.h"

#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// The drag cursor: a closed hand holding what it carries. "X" is black, "."
// white, blank transparent; hot spot (15, 10).
const char* const kDragHand[] = {
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "                                ",
    "            XX XX XX            ",
    "           X..X..X..XX          ",
    "           X..X..X..X.X         ",
    "         XXX..X..X..X.X         ",
    "        X..X..........X         ",
    "        X.............X         ",
    "        X.............X         ",
    "         X............X         ",
    "          X...........X         ",
    "           X.........X          ",
    "            X........X          ",
    "             X......X           ",
    "             X......X           ",
    "             XXXXXXXX           ",
};

SDL_Cursor* MakeDragCursor() {
    uint8_t data[32 * 4] = {};
    uint8_t mask[32 * 4] = {};
    const int rows = int(sizeof kDragHand / sizeof kDragHand[0]);
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < 32; ++x) {
            const char c = kDragHand[y][x];
            const int byte = y * 4 + x / 8;
            const uint8_t bit = uint8_t(0x80 >> (x % 8));
            if (c == 'X') data[byte] |= bit;
            if (c != ' ') mask[byte] |= bit;
        }
    }
    return SDL_CreateCursor(data, mask, 32, 32, 15, 10);
}

}  // namespace

SdlWindow::SdlWindow(Clock& clock) : mClock(clock) {}

SdlWindow::~SdlWindow() {
    DestroyWindows();
    for (SDL_Cursor*& cursor : mCursors) {
        if (cursor) SDL_FreeCursor(cursor);
        cursor = nullptr;
    }
    if (mOpen) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::Open() {
    if (mOpen) return true;
    // Closing the window is a request the game answers itself; only the end
    // of the session may quit on its own. Termination signals are the
    // program's own (platform/TerminationSignals.h), also while a box shows.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface is the window system's own shared memory, not a
    // texture of a renderer SDL would make for it (an OpenGL one, even where
    // that draws on the processor).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // On X, SDL would prefer a DirectColor visual and fill its colour map
    // with a ramp of its own, which on a 16-bit desktop shows every red and
    // blue one step off (black as a dark purple). A TrueColor visual shows
    // the pixels the window's surface holds. SDL reads this when its video
    // part starts; a value the user set stays.
    setenv("SDL_VIDEO_X11_NODIRECTCOLOR", "1", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        mError = SDL_GetError();
        return false;
    }
    // A window another program destroys is a close, not the end of the
    // process by Xlib's error handler.
    X11WindowLoss::Install();
    mOpen = true;
    return true;
}

bool SdlWindow::CreateInvisibleWindow(const std::string& title) {
    // Nothing on this system needs a second real window: it keeps the title.
    mInvisibleTitle = title;
    mHasInvisible = true;
    return true;
}

void SdlWindow::DesktopSize(int& width, int& height) const {
    SDL_DisplayMode mode;
    if (mOpen && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = mode.w;
        height = mode.h;
    } else {
        width = 0;
        height = 0;
    }
}

void SdlWindow::WorkArea(int& left, int& top, int& right, int& bottom) const {
    SDL_Rect r{0, 0, 0, 0};
    if (!mOpen || (SDL_GetDisplayUsableBounds(0, &r) != 0 && SDL_GetDisplayBounds(0, &r) != 0)) {
        int w = 0, h = 0;
        DesktopSize(w, h);
        r = SDL_Rect{0, 0, w, h};
    }
    left = r.x;
    top = r.y;
    right = r.x + r.w;
    bottom = r.y + r.h;
}

bool SdlWindow::CreateMainWindow(const std::string& title, bool framed, int width, int height, int x, int y) {
    if (!Open()) return false;
    DestroyMainWindow();
    PictureView view;
    view.pictureWidth = width;
    view.pictureHeight = height;
    if (framed) {
        mWindow = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_HIDDEN);
        view.windowWidth = width;
        view.windowHeight = height;
        view.scaled = false;
    } else {
        // Full screen: a desktop-sized window; the picture is scaled into it.
        int desktopWidth = 0, desktopHeight = 0;
        DesktopSize(desktopWidth, desktopHeight);
        if (desktopWidth <= 0 || desktopHeight <= 0) {
            desktopWidth = width;
            desktopHeight = height;
        }
        mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, desktopWidth,
                                   desktopHeight, SDL_WINDOW_FULLSCREEN_DESKTOP);
        if (mWindow) SDL_GetWindowSize(mWindow, &desktopWidth, &desktopHeight);
        view.windowWidth = desktopWidth;
        view.windowHeight = desktopHeight;
        view.scaled = true;
    }
    if (!mWindow) {
        mError = SDL_GetError();
        return false;
    }
    mFramed = framed;
    X11WindowLoss::Watch(mWindow);
    mTranslator.Reset();
    mTranslator.SetMainWindowId(SDL_GetWindowID(mWindow));
    mTranslator.SetView(view);
    SDL_StartTextInput();
    return true;
}

bool SdlWindow::GraphicsCardPossible() {
    if (!mWindow) return false;
    if (mCardPossible < 0) mCardPossible = SdlRenderer::GraphicsCardPossible(SdlRenderer::AskWindowSystem()) ? 1 : 0;
    return mCardPossible == 1;
}

bool SdlWindow::FramesThroughRenderer() {
    if (!mWindow) return false;
    if (mWindowSurface == 0) return true;
    if (mRenderer.Exists() || GraphicsCardPossible()) {
        if (Renderer() && mRenderer.OnGraphicsCard()) return true;
        // The window system's renderer draws on the processor: it stays so,
        // and none is made again for the frames.
        mCardPossible = 0;
        mRenderer.Release();
    }
    // A video driver without window surfaces shows only through a renderer,
    // whatever it draws on. Asked once: it is the driver's way, and every
    // frame asks this before it is shown.
    if (mWindowSurface < 0) mWindowSurface = SDL_GetWindowSurface(mWindow) ? 1 : 0;
    return mWindowSurface == 0;
}

void SdlWindow::FrameExtents(int& left, int& top, int& right, int& bottom) const {
    left = top = right = bottom = 0;
    if (!mWindow || !mFramed) return;
    if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0) left = top = right = bottom = 0;
}

void SdlWindow::DestroyMainWindow() {
    if (!mWindow) return;
    // The renderer (and all that was made on it) goes before its window.
    mRenderer.Release();
    SDL_DestroyWindow(mWindow);
    X11WindowLoss::Watch(nullptr);
    mWindow = nullptr;
    mTimerInterval = 0;
    // Messages of the old window are of no use to the new one.
    mPending.clear();
}

void SdlWindow::DestroyWindows() {
    DestroyMainWindow();
    mHasInvisible = false;
}

// A window another program destroyed is left alone: showing or hiding it
// would wait for the window system's answer, which never comes for it.
bool SdlWindow::Usable() const { return mWindow && !X11WindowLoss::Lost(); }

void SdlWindow::ShowMainWindow(bool activate) {
    if (!Usable()) return;
    SDL_ShowWindow(mWindow);
    if (activate) SDL_RaiseWindow(mWindow);
}

void SdlWindow::HideMainWindow() {
    if (Usable()) SDL_HideWindow(mWindow);
}

void SdlWindow::MinimizeMainWindow() {
    if (Usable()) SDL_MinimizeWindow(mWindow);
}

void SdlWindow::RestoreAndRaise() {
    if (!Usable()) return;
    if (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(mWindow);
    SDL_ShowWindow(mWindow);
    SDL_RaiseWindow(mWindow);
}

bool SdlWindow::NormalPosition(int& x, int& y) const {
    if (!mWindow) return false;
    const uint32_t flags = SDL_GetWindowFlags(mWindow);
    if (!(flags & SDL_WINDOW_SHOWN) || (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_HIDDEN)))
        return false;
    SDL_GetWindowPosition(mWindow, &x, &y);
    return true;
}

void SdlWindow::MoveMainWindow(int x, int y) {
    if (Usable()) SDL_SetWindowPosition(mWindow, x, y);
}

void SdlWindow::StartTimer(uint32_t id, uint32_t intervalMs) {
    mTimerId = id;
    mTimerInterval = intervalMs;
    mLastTimer = mClock.Milliseconds();
}

bool SdlWindow::NextMessage(WindowMessage& message) {
    // A window found lost by a failed request (before its event came) closes the game.
    if (mWindow && X11WindowLoss::TakeLoss()) mPending.push_back(WindowMessage{WindowRole::Main, msg::kClose, 0, 0});
    if (mPending.empty() && mOpen) {
        std::vector<WindowMessage> translated;
        SDL_Event event;
        while (translated.empty() && SDL_PollEvent(&event)) {
            if (event.type == SDL_WINDOWEVENT && mWindow && event.window.windowID == SDL_GetWindowID(mWindow) &&
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                PictureView view = mTranslator.View();
                view.windowWidth = event.window.data1;
                view.windowHeight = event.window.data2;
                mTranslator.SetView(view);
            }
            mTranslator.Translate(event, translated);
        }
        mPending.insert(mPending.end(), translated.begin(), translated.end());
    }
    if (!mPending.empty()) {
        message = mPending.front();
        mPending.pop_front();
        return true;
    }
    // Timer messages come only when nothing else waits, as system timers do.
    if (mWindow && mTimerInterval > 0) {
        const uint32_t now = mClock.Milliseconds();
        if (uint32_t(now - mLastTimer) >= mTimerInterval) {
            mLastTimer = now;
            message = WindowMessage{WindowRole::Main, msg::kTimer, mTimerId, 0};
            return true;
        }
    }
    return false;
}

bool SdlWindow::PointerInClient(int& x, int& y) const {
    if (!mWindow) return false;
    int wx = 0, wy = 0;
    SDL_GetMouseState(&wx, &wy);
    x = wx;
    y = wy;
    mTranslator.View().ToPicture(x, y);
    if (SDL_GetMouseFocus() != mWindow) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(mWindow, &w, &h);
    return wx >= 0 && wy >= 0 && wx < w && wy < h;
}

void SdlWindow::CaptureMouse(bool on) {
    // Not every video driver can capture; the press then simply ends at the window's edge.
    if (mWindow) SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

void SdlWindow::SetCursor(CursorShape shape) {
    mShape = shape;
    if (!mOpen) return;
    if (shape == CursorShape::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    static const SDL_SystemCursor kSystem[6] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_HAND,
                                                SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_IBEAM,
                                                SDL_SYSTEM_CURSOR_NO, SDL_SYSTEM_CURSOR_ARROW};
    const size_t index = size_t(shape);
    if (!mCursors[index] && shape == CursorShape::Drag) mCursors[index] = MakeDragCursor();
    if (!mCursors[index]) mCursors[index] = SDL_CreateSystemCursor(kSystem[index]);
    if (mCursors[index]) SDL_SetCursor(mCursors[index]);
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlWindow::SetClipboardText(const std::string& text) {
    if (mOpen) SDL_SetClipboardText(Cp1252ToUtf8(text).c_str());
}

}  // namespace platform

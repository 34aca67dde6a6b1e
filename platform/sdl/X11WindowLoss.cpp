// Compiled on its own: the X headers define names (None, Bool, Status, ...)
// that would reach the files batched after it.
#include "platform/sdl/X11WindowLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstring>

namespace platform {
namespace {

std::atomic<unsigned long> gWatched{0};
std::atomic<bool> gLost{false};
std::atomic<bool> gLossTaken{false};
XErrorHandler gPrevious = nullptr;
bool gInstalled = false;
// SDL's own handler passes errors on to the handler it replaced, which may
// be this one when SDL's video part started again after Install: an error
// that comes back here while it is handled is passed over.
bool gHandling = false;

int OnXError(Display* display, XErrorEvent* error) {
    if (X11WindowLoss::HandleError(error->error_code, error->resourceid) || gHandling || !gPrevious) return 0;
    gHandling = true;
    const int result = gPrevious(display, error);
    gHandling = false;
    return result;
}

}  // namespace

X11WindowLoss::Choice X11WindowLoss::ChooseForError(int errorCode, unsigned long resource, unsigned long watched,
                                                    bool lost) {
    if (lost) return Choice::PassOver;
    // A request on a window that no longer exists names it and fails as a
    // bad window, or as a bad drawable when it draws (the frame shown).
    if (watched != 0 && resource == watched && (errorCode == BadWindow || errorCode == BadDrawable))
        return Choice::WindowLost;
    return Choice::PassOn;
}

bool X11WindowLoss::HandleError(int errorCode, unsigned long resource) {
    switch (ChooseForError(errorCode, resource, gWatched.load(), gLost.load())) {
    case Choice::WindowLost: gLost = true; return true;
    case Choice::PassOver: return true;
    case Choice::PassOn: break;
    }
    return false;
}

void X11WindowLoss::Install() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (gInstalled || !driver || std::strcmp(driver, "x11") != 0) return;
    gInstalled = true;
    gPrevious = XSetErrorHandler(OnXError);
}

void X11WindowLoss::Watch(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        if (!gLost) gWatched = 0;
        return;
    }
    // The destroyed window's event comes among the window system's own.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    WatchWindowId(info.info.x11.window);
}

void X11WindowLoss::WatchWindowId(unsigned long window) {
    gWatched = window;
    gLost = false;
    gLossTaken = false;
}

bool X11WindowLoss::Notice(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    const unsigned long watched = gWatched.load();
    if (x.type != DestroyNotify || watched == 0 || x.xdestroywindow.window != watched) return false;
    gLost = true;
    return true;
}

bool X11WindowLoss::Lost() { return gLost.load(); }

bool X11WindowLoss::TakeLoss() { return gLost.load() && !gLossTaken.exchange(true); }

}  // namespace platform

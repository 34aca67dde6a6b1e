#pragma once
// The main window destroyed by another program (a window-closing tool, a
// window manager's kill) on the X window system. The next request SDL makes
// on it (the frame it shows, say) fails with a protocol error, and Xlib's
// own error handler prints the error and ends the process: no shutdown, so
// the play since the last save and a name being typed are lost. Here the
// loss is a close: the window system reports the destroyed window (its
// DestroyNotify event, which SDL hands on as a window-manager event), the
// errors about the lost window are passed over, and the window turns the
// loss into one close message, so that the game runs its own shutdown.
//
// Every other error goes on to the handler that was in place (SDL's, which
// ends in Xlib's). Once the window is lost, every error is passed over: the
// shutdown that follows lets go of what belonged to the window (its picture,
// its input context), and each of those requests may fail too.
//
// Process-wide, like Xlib's error handler; main thread only, like all SDL
// calls. On another video driver nothing is installed and nothing is lost.
#include <cstdint>

union SDL_Event;
struct SDL_Window;

namespace platform {

class X11WindowLoss {
public:
    // What the error handler does with one protocol error.
    enum class Choice {
        WindowLost,  // an error about the watched window: it is gone
        PassOver,    // the window is lost already: nothing more to say
        PassOn,      // not about the window: the previous handler's
    };
    // The choice for an error of `errorCode` about the resource `resource`
    // while `watched` (0: none) is the window, lost or not.
    static Choice ChooseForError(int errorCode, unsigned long resource, unsigned long watched, bool lost);

    // Handles one protocol error as the installed handler does: true when
    // it is done with (the window lost now, or before), false when it goes
    // on to the previous handler.
    static bool HandleError(int errorCode, unsigned long resource);

    // Takes the X error handler over when SDL's video driver is X11 (after
    // the video part has started), once per process.
    static void Install();
    // The window whose loss is watched: the X window of `window`, with the
    // window system's events handed on by SDL. Null, or a window of another
    // video driver, watches none; a lost window stays lost, so that the
    // errors of taking it down are still passed over.
    static void Watch(SDL_Window* window);
    // The same by the X window's id (for tests); a new id starts unlost.
    static void WatchWindowId(unsigned long window);

    // Notes a loss that `event` (SDL's window-manager event) reports: the
    // watched window destroyed. True when it did.
    static bool Notice(const SDL_Event& event);
    // Whether the watched window was lost.
    static bool Lost();
    // True once for a lost window: the close to send for it.
    static bool TakeLoss();
};

}  // namespace platform

#pragma once
// Message boxes as SDL's own: modal, over the main window (their parent
// while it is shown), answered by the button the player presses. Their text
// is wrapped to lines that keep the box inside the screen (WrapBoxText). Once
// installed they are the process's graphical boxes (SetGraphicalMessageBox);
// an installed sink (the tests' recorder) still comes first.
//
// SDL is used from the main thread only: a box asked for on another thread,
// or one SDL cannot show, goes to standard error with the default answer
// (PrintMessageBox). Neither does a video driver that shows nothing (the
// tests' dummy driver) ever put a box on a screen.
#include <SDL_messagebox.h>

#include <functional>
#include <thread>

#include "platform/MessageBox.h"

namespace platform {

class SdlWindow;

class SdlMessageBox {
public:
    // What puts a box up and waits for its answer, as SDL_ShowMessageBox:
    // 0 with the pressed button's id (-1 when the box was closed), or a
    // negative value when no box could be shown. Tests put a recorder here.
    using Call = std::function<int(const SDL_MessageBoxData& data, int* buttonId)>;
    // Replaces the call (an empty one restores SDL's); returns the previous one.
    static Call SetCall(Call call);

    explicit SdlMessageBox(SdlWindow& window);
    // Takes the boxes back when they were installed.
    ~SdlMessageBox();
    SdlMessageBox(const SdlMessageBox&) = delete;
    SdlMessageBox& operator=(const SdlMessageBox&) = delete;

    // Makes these the process's graphical boxes; the calling thread is the
    // one that may show them.
    void Install();
    bool Installed() const { return mInstalled; }

    BoxAnswer Show(const BoxRequest& request);

private:
    SdlWindow& mWindow;
    std::thread::id mThread;
    bool mInstalled = false;
};

}  // namespace platform

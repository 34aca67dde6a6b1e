#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <cstdlib>
#include <string>

namespace platform {

SdlBackend::SdlBackend(Clock& clock)
    : mClock(clock),
      mWindow(clock),
      mPresenter(mWindow),
      mDisplay(&mPresenter),
      mRenderDevice(mWindow, &mPresenter),
      mBoxes(mWindow) {}

SdlBackend::~SdlBackend() {
    // The sound stops before anything it plays goes; the windows go last.
    mAudio.Close();
}

bool SdlBackend::Open() {
    if (mWindow.Open()) {
        mProblem.clear();
        return true;
    }
    mProblem = "Failed to start the video system: " + mWindow.LastError();
    return false;
}

std::string SdlBackend::LibraryVersions() const {
    SDL_version linked;
    SDL_GetVersion(&linked);
    return "SDL Ver: " + std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
           std::to_string(linked.patch) + "\r\n";
}

std::unique_ptr<SdlBackend> OpenProgramBackend(std::string& problem) {
    // Without a desktop session the video system would fall back to drawing
    // off screen, where nobody sees the window or can close it. Unless a
    // driver is asked for, only drivers that show a picture are tried, so
    // that the program ends with the reason instead.
    setenv("SDL_VIDEODRIVER", "x11,wayland,KMSDRM", 0);
    auto backend = std::make_unique<SdlBackend>();
    if (!backend->Open()) {
        problem = backend->Problem();
        return nullptr;
    }
    backend->MessageBoxes().Install();
    return backend;
}

}  // namespace platform

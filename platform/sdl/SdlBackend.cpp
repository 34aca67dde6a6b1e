#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <string>

namespace platform {

SdlBackend::SdlBackend(Clock& clock)
    : mClock(clock), mWindow(clock), mPresenter(mWindow), mDisplay(&mPresenter), mRenderDevice(mWindow, &mPresenter) {}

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

}  // namespace platform

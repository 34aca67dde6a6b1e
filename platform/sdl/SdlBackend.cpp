#include "platform/sdl/SdlBackend.h"

namespace platform {

SdlBackend::SdlBackend(Clock& clock)
    : mClock(clock), mWindow(clock), mPresenter(mWindow), mDisplay(&mPresenter) {}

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

}  // namespace platform

// The application's demo: starting it as the command line asks, the playback
// keys, and closing a recording when the program crashes.
#include "engine/app/BriskAppBase.h"
#include "engine/app/DemoControls.h"
#include "platform/AtomicFileWriter.h"

namespace Brisk {

bool BriskAppBase::StartDemo() {
    std::string error;
    mDemo->SetDemoFileName(mCommandLine.ResolveDemoFileName(".", mDemo->DemoBaseName(), mDemo->DemoFileName(), &error));
    if (!error.empty()) mFactory->DebugOutput(error + "\r\n");
    mDemo->SetProductVersion(mProductVersion);
    if (mCommandLine.recording) {
        // A run killed while writing its demo leaves the writer's temporary
        // file beside it; this run's recording replaces it anyway.
        platform::RemoveStaleTemporaryFiles(mDemo->DemoFileName());
        mDemo->SetRecording(true);
    }
    if (mCommandLine.playing) mDemo->SetPlaying(true);

    mRandomSeed = mClock->Milliseconds();
    if (mDemo->IsPlaying()) {
        if (!mDemo->LoadDemoFile(error)) {
            mDemo->SetPlaying(false);
            ShowFatalError(error);
            ExitProgram(0);
            return false;
        }
        mRandomSeed = mDemo->Seed();
    } else {
        mDemo->SetSeed(mRandomSeed);
    }
    return true;
}

void BriskAppBase::WatchWaitingDemo() {
    const uint32_t now = mClock->Milliseconds();
    const uint32_t gap = now - mDemoWaitCheck;
    mDemoWaitCheck = now;
    if (!mDemo->WaitingForProgram()) {
        mDemoWaitedMs = 0;
        return;
    }
    // Only waiting in passes close together counts: a pause, a single step
    // or a modal wait in between is no fault of the demo.
    if (gap < 500) mDemoWaitedMs += gap;
    if (mDemoWaitedMs >= kDemoWaitLimitMs) mDemo->StopWaiting();
}

void BriskAppBase::SaveDemoForCrash() {
    if (mDemo->IsRecording()) {
        // A closing record at the update the run reached, then the file.
        mDemo->RecordFiller();
        mDemo->SaveDemoFile();
    }
    mDemo->SetRecording(false);
    mDemo->SetPlaying(false);
}

void BriskAppBase::PlaybackControl(int character) {
    DemoPlaybackState state;
    state.speed = mSpeed;
    state.paused = mPaused;
    state.fastForwardTarget = mFastForwardTarget;
    state.fastForwardToEnd = mFastForwardToEnd;
    state.stepAndDraw = mStepAndDraw;
    state.musicVolume = mMusicVolume;
    state.sfxVolume = mSfxVolume;
    state.savedMusicVolume = mSavedMusicVolume;
    state.savedSfxVolume = mSavedSfxVolume;
    const DemoControls::Action action =
        DemoControls::HandleKey(character, mUpdateCount, mDemo->DemoLength(), mUpdateInterval, state);
    mSpeed = state.speed;
    mPaused = state.paused;
    mFastForwardTarget = state.fastForwardTarget;
    mFastForwardToEnd = state.fastForwardToEnd;
    mStepAndDraw = state.stepAndDraw;
    mSavedMusicVolume = state.savedMusicVolume;
    mSavedSfxVolume = state.savedSfxVolume;
    switch (action) {
    case DemoControls::Action::RestartElapsed: RestartElapsed(); break;
    case DemoControls::Action::VolumesChanged:
        SetMusicVolume(state.musicVolume);
        SetSfxVolume(state.sfxVolume);
        break;
    case DemoControls::Action::ShowMarkerList: ShowMarkerList(); break;
    case DemoControls::Action::ShowJumpDialog: ShowJumpDialog(); break;
    case DemoControls::Action::None:
    case DemoControls::Action::Changed: break;
    }
}

// The engine has no list or text-entry dialog yet.
void BriskAppBase::ShowMarkerList() { mFactory->DebugOutput("Marker List: not available\r\n"); }

void BriskAppBase::ShowJumpDialog() { mFactory->DebugOutput("Jump To Time: not available\r\n"); }

}  // namespace Brisk

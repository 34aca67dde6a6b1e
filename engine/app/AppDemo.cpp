// The application's demo: starting it as the command line asks, the playback
// keys, and closing a recording when the program crashes.
#include "engine/app/BriskAppBase.h"
#include "engine/app/DemoControls.h"
#include "engine/app/DemoJumpDialog.h"
#include "engine/app/DemoMarkerDialog.h"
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
    // What is typed into an open marker list or jump box is no playback key.
    if (mDemoDialogShowing) return;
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

int BriskAppBase::RunDemoDialog(Dialog* dialog, Widget* focus) {
    // Playback holds while the dialog shows, and live input reaches it.
    mDemoDialogShowing = true;
    AttachDialog(dialog);
    mWidgetManager->MoveFocus(focus);
    const int result = dialog->WaitForResult(false);
    mDemoDialogShowing = false;
    RestartElapsed();
    return result;
}

void BriskAppBase::ShowMarkerList() {
    if (mDemoDialogShowing) return;
    auto* dialog = new DemoMarkerDialog(
        DemoControls::MarkerEntries(mDemo->Markers(), mUpdateCount, mDemo->DemoLength(), mUpdateInterval));
    dialog->Reposition(kDemoDialogX, kDemoDialogY, DemoMarkerDialog::kWidth, DemoMarkerDialog::kHeight);
    RunDemoDialog(dialog, dialog->List());
    // Removed meanwhile (the program is ending, say): nothing more to do.
    if (FindDialog(DemoMarkerDialog::kDialogId) != dialog) return;
    if (const DemoMarkerEntry* entry = dialog->Chosen()) {
        DemoPlaybackState state;
        state.fastForwardTarget = mFastForwardTarget;
        DemoControls::JumpToMarker(*entry, mUpdateCount, state);
        mFastForwardTarget = state.fastForwardTarget;
    }
    RemoveDialog(dialog);
}

// The jump text is the player's own setting, read and written straight: a
// replay has no record of it, so it never passes through the demo.
void BriskAppBase::ShowJumpDialog() {
    if (mDemoDialogShowing) return;
    std::string text;
    SettingsBackend* settings = Settings();
    std::string key, name;
    SplitSettingName(kDemoJumpSetting, key, name);
    SettingsBackend::Value stored;
    if (settings && settings->Read(key, name, stored)) text = DemoControls::JumpTextFromSetting(stored);

    auto* dialog = new DemoJumpDialog(text);
    dialog->Reposition(kDemoDialogX, kDemoDialogY, DemoJumpDialog::kWidth,
                       dialog->PreferredHeight(DemoJumpDialog::kWidth));
    RunDemoDialog(dialog, dialog->Entry());
    if (FindDialog(DemoJumpDialog::kDialogId) != dialog) return;
    if (dialog->Accepted()) {
        SettingsBackend::Value value;
        value.type = platform::SettingsStore::Type::String;
        value.text = DemoControls::JumpTextToStore(dialog->Entry()->GetText());
        if (settings) settings->Write(key, name, value);
        mFastForwardTarget = DemoControls::JumpTarget(value.text, mDemo->DemoLength(), mUpdateInterval);
    }
    RemoveDialog(dialog);
}

}  // namespace Brisk

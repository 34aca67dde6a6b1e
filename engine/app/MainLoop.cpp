// The fixed-tick main loop of the application object: update ticks of a
// fixed length, drawing between them paced by the wall clock or the display's
// refresh, the deferred input queue, and the loading and cursor threads.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>

#include "engine/app/BriskAppBase.h"
#include "engine/app/WindowProc.h"
#include "platform/FaultSignals.h"
#include "platform/TerminationSignals.h"

namespace Brisk {

namespace {

// Elapsed time is never accumulated beyond this, so a long stall does not
// cause a burst of catch-up updates.
constexpr double kMaxAccumulatedMs = 200.0;
// Without a present for this long, one is made even when nothing was painted.
constexpr uint32_t kForcedPresentMs = 1000;
// Wall time within which 100 update ticks prove that the refresh does not
// hold the loop back.
constexpr uint32_t kStallWindowMs = 800;
constexpr int kStallRunsToGiveUp = 3;
constexpr int kMaxLoadingYieldMs = 250;

std::string Format(const char* format, double value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string Format(const char* format, long long value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

void BriskAppBase::RunMainLoop() {
    if (mShuttingDown) return;
    if (!mCursorThreadRunning) {
        if (mCursorThread.joinable()) mCursorThread.join();
        mCursorThreadRunning = true;
        mCursorThread = std::thread(&BriskAppBase::CursorThreadMain, this);
    }
    if (mStartLoadingAutomatically) LaunchLoadingThread();
    mWindows->ShowMainWindow(true);

    const uint32_t t0 = mClock->Milliseconds();
    mInMainLoop = true;
    MainLoop();
    ProcessSafeDeletes();
    mInMainLoop = false;
    JoinLoadingThread();

    std::string stats;
    stats += Format("Seconds       = %g\r\n", double(uint32_t(mClock->Milliseconds() - t0)) * 0.001);
    stats += Format("Sleep Count   = %lld\r\n", (long long)mSleepCount);
    stats += Format("Update Count  = %lld\r\n", (long long)mUpdateCount);
    stats += Format("Draw Count    = %lld\r\n", (long long)mDrawCount.load());
    stats += Format("Draw Time     = %lld\r\n", (long long)mDrawTimeTotal);
    stats += Format("Screen Blt    = %lld\r\n", (long long)mScreenBlitTotal);
    if (mDrawTimeTotal + mScreenBlitTotal > 0)
        stats += Format("Avg FPS       = %lld\r\n",
                        (long long)(int64_t(mDrawCount) * 1000 / (mDrawTimeTotal + mScreenBlitTotal)));
    mFactory->DebugOutput(stats);

    PostMainLoop();
    // Settings never read are not saved: the defaults would replace the player's.
    if (mSettingsLoaded) SaveSettings();
}

void BriskAppBase::MainLoop() {
    while (!mShuttingDown) {
        if (mLeaveLoop) mLeaveLoop = false;
        LoopStep();
    }
}

bool BriskAppBase::LoopStep() {
    bool updated = false;
    for (;;) {
        if (!RunLoopPass(updated)) return false;
        if (updated) return true;
        if (mShuttingDown) return false;
    }
}

bool BriskAppBase::RunLoopPass(bool& updated) {
    updated = false;
    if (mLeaveLoop) return false;
    if (mPassState == PassState::Finished) mPassState = PassState::PumpMessages;
    ++mLoopDepth;
    if (mPassState == PassState::PumpMessages) {
        while (!mShuttingDown && mWindows->DispatchOne()) {
        }
        // Between frames the cursor thread may have moved the software cursor
        // on the primary, and only this thread may put the primary on the
        // screen. Every pass after an update or a draw comes here, so a moved
        // cursor shows within one pass, even while nothing is painted or the
        // game is paused. Skipped where `Redraw` would show nothing, and while
        // a lost display waits for the rebuild of the next present.
        if (mDisplay && !mDrawing && !mShuttingDown && !mScreensaverRunning && !mDisplayLost)
            mDisplay->ShowCursorChanges();
        TakeActivationRequest();
        // A termination signal ends the game as the end of the session does.
        if (platform::TerminationRequested() && !mShuttingDown)
            mWindowProc->Procedure(AppWindow::Main, platform::msg::kEndSession, 1, 0);
        if (mDemo->IsPlaying() && !mDemoDialogShowing) mDemo->PlayDemoInput();
        if (!HandleQueuedMessage(true)) mPassState = PassState::TimedStep;
    } else if (mSingleStepMode == SingleStep::Stepped) {
        mClock->Sleep(uint32_t(mUpdateInterval));
        mPassState = PassState::Finished;
    } else if (mSingleStepMode == SingleStep::RunOne) {
        mSingleStepMode = SingleStep::Stepped;
        UpdateStep();
        UpdateFraction(1.0f);
        DrawAndPresent();
    } else {
        const int before = mUpdateCount;
        TimedStep(true);
        updated = mUpdateCount != before;
    }
    --mLoopDepth;
    return true;
}

void BriskAppBase::TakeActivationRequest() {
    // A later copy of the program was started: this one comes to the front,
    // as the window procedure handles the notify message.
    if (mInstance && mInstance->TakeActivationRequest())
        mWindowProc->Procedure(AppWindow::Main, platform::msg::kNotify, 0, 0);
}

void BriskAppBase::IdleSleep(bool maySleep) {
    if (!maySleep) return;
    ++mSleepCount;
    mClock->Sleep(uint32_t(std::max(mUpdateInterval, 1)));
}

void BriskAppBase::AfterUpdateCarry(double updatesPerDraw, bool countUpdates) {
    (void)updatesPerDraw;
    while (mUpdateCarry >= 1.0) {
        if (mDemo->IsPlaying()) mDemo->PlayDemoInput();
        if (countUpdates) ++mUpdatesSinceDraw;
        if (!UpdateStep()) break;
        ProcessSafeDeletes();
        mUpdateCarry -= 1.0;
    }
}

bool BriskAppBase::FastForwardStep(double updatesPerDraw) {
    if (!mStepAndDraw && !mFastForwardMuted) {
        mFastForwardMuted = true;
        Mute(true);
    }
    if (!mFastForwardFirstTickTaken) {
        mFastForwardFirstTick = mClock->Milliseconds();
        mFastForwardFirstTickTaken = true;
    }
    do {
        RestartElapsed();
        const int before = mUpdateCount;
        // Records due at this tick are replayed (and their input handled)
        // before the update, as in real-time playback.
        mDemo->PlayDemoInput();
        HandleQueuedMessage(false);
        if (mShuttingDown) break;
        if (UpdateStep()) {
            mUpdateCarry += updatesPerDraw - 1.0;
            ProcessSafeDeletes();
            AfterUpdateCarry(updatesPerDraw, false);
            UpdateFraction(float(updatesPerDraw));
            ProcessSafeDeletes();
        }
        if (mUpdateCount == before) {
            // The demo waits (for the loading thread, say): let the next pass
            // pump messages and give the time away.
            mPassState = PassState::Finished;
            IdleSleep(true);
            return true;
        }
        const uint32_t now = mClock->Milliseconds();
        if (uint32_t(now - mFastForwardFirstTick) >= 1000 || mStepAndDraw) {
            mStepAndDraw = false;
            mFastForwardFirstTick = now;
            DrawAndPresent();
            mPassState = PassState::Finished;  // the next pass pumps messages
            return true;
        }
    } while ((mUpdateCount < mFastForwardTarget || mFastForwardToEnd) && !mShuttingDown);
    if (mShuttingDown) {
        mPassState = PassState::Finished;
        return true;
    }
    return false;  // the target is reached: the normal step goes on
}

bool BriskAppBase::TimedStep(bool maySleep) {
    if (TimedStepHeld(maySleep)) return true;
    const StepPacing pacing = TimedStepPacing();
    if (DemoFastForward(pacing)) return true;

    if (mPaused || mSpeed <= 0.0) {
        // Nothing is timed; the pass ends so that input (an unpause key) is
        // still pumped, and the time is given away.
        ProcessSafeDeletes();
        mPassState = PassState::Finished;
        IdleSleep(maySleep);
        return true;
    }

    const uint32_t start = mClock->Milliseconds();
    int slept = 0;
    // With vsync the time is accumulated right after each present.
    if (!pacing.vsync) UpdateElapsed();

    switch (ChooseTimedAction(pacing)) {
        case TimedAction::Update:
            if (!TimedUpdate(pacing, start, maySleep, slept)) return false;
            break;
        case TimedAction::AfterUpdate:
            TimedAfterUpdate(pacing);
            break;
        case TimedAction::Draw:
            if (!TimedDraw(pacing, maySleep, slept)) return false;
            break;
    }
    return TimedStepEnd(start, slept, maySleep);
}

// Errors, a quit, shutting down and a demo dialog end the step before
// anything is timed; true when the step ended here.
bool BriskAppBase::TimedStepHeld(bool maySleep) {
    // Errors reported by other threads are shown before a quit they asked for.
    ShowPendingErrors();
    if (mPendingExitCode >= 0) {
        ExitProgram(mPendingExitCode.exchange(-1));
        return true;
    }
    // A quit asked for by another thread ends the step here: once shut down
    // the window is hidden and nothing is presented, and an update would run
    // the game (after a failed load, its start) after its scripts were told
    // to shut down.
    if (mQuitRequest) Shutdown();
    if (mShuttingDown) {
        mPassState = PassState::Finished;
        return true;
    }
    if (mDemoDialogShowing) {
        // A demo dialog holds the playback, as a modal loop would: no update
        // and no fast-forward; only the screen is kept drawn.
        DrawAndPresent();
        ProcessSafeDeletes();
        mPassState = PassState::Finished;
        IdleSleep(maySleep);
        return true;
    }
    return false;
}

// Whether the present paces the loop, and the time and updates per draw.
BriskAppBase::StepPacing BriskAppBase::TimedStepPacing() const {
    StepPacing pacing;
    pacing.playing = mDemo->IsPlaying();
    // Pacing by the refresh leaves the waiting to the present; a present
    // that does not wait (a renderer made without vsync, or one that cannot)
    // would make the loop spin, so it then sleeps to its tick as windowed.
    pacing.vsync = !pacing.playing && mPaceByRefresh && !mLastDrawSkipped && !mRefreshUnusable && !mWindowedNow &&
                   mDisplay && mDisplay->PresentWaitsForRefresh();
    const int rate = std::max(int(mRefreshRate), 1);
    if (mPaceByRefresh) {
        pacing.msPerDraw = 1000.0 / rate / mSpeed;
        pacing.updatesPerDraw = 1000.0 / double(mUpdateInterval * rate);
    } else {
        pacing.msPerDraw = mUpdateInterval / mSpeed;
        pacing.updatesPerDraw = 1.0;
    }
    return pacing;
}

// A played demo short of its fast-forward target runs ahead first; true when
// the step ended there. Once it stops, the sound muted for it comes back.
bool BriskAppBase::DemoFastForward(const StepPacing& pacing) {
    if (pacing.playing && (mUpdateCount < mFastForwardTarget || mFastForwardToEnd)) {
        if (FastForwardStep(pacing.updatesPerDraw)) return true;
    }
    if (mFastForwardMuted) {
        mFastForwardMuted = false;
        if (mSoundManager) mSoundManager->StopAllInstances();
        Unmute(true);
    }
    return false;
}

// The choice by pass state: a timed pass updates when enough time has built
// up (or a draw is overdue), a pass after an update finishes it, and any
// other draws.
BriskAppBase::TimedAction BriskAppBase::ChooseTimedAction(const StepPacing& pacing) {
    if (mPassState == PassState::AfterUpdate) return TimedAction::AfterUpdate;
    if (mPassState != PassState::TimedStep) return TimedAction::Draw;
    ++mUpdatesSinceDraw;
    if (mUpdatesSinceDraw >= int(std::ceil(mSpeed * 10.0)) && mLoadingHandled) return TimedAction::Draw;
    if (pacing.vsync) {
        if (!mUpdatedSinceDraw) return TimedAction::Update;
        if (double(int(pacing.msPerDraw * 0.75)) <= mAccumulatedTime) return TimedAction::Update;
        return TimedAction::Draw;
    }
    return mAccumulatedTime < pacing.msPerDraw ? TimedAction::Draw : TimedAction::Update;
}

// One update tick; false when it would sleep and may not.
bool BriskAppBase::TimedUpdate(const StepPacing& pacing, uint32_t start, bool maySleep, int& slept) {
    if (!pacing.playing && mSpeed == 1.0) CheckRefreshStall(start);
    const bool ran = UpdateStep();
    mUpdatedSinceDraw = true;
    if (ran) {
        mPassState = PassState::AfterUpdate;
        return true;
    }
    // Refused (screen saver running, demo catching up): the pass ends and
    // the time is given away instead of spinning.
    mPassState = PassState::Finished;
    if (!maySleep) return false;
    IdleSleep(true);
    slept = std::max(mUpdateInterval, 1);
    return true;
}

// Runs of a second of game time that each took little wall time prove that
// the refresh does not hold the loop back: pacing by it is then given up.
void BriskAppBase::CheckRefreshStall(uint32_t start) {
    ++mStallUpdates;
    if (mStallUpdates < uint32_t((mUpdateInterval + 999) / mUpdateInterval)) return;
    if (uint32_t(start - mStallCheckTime) <= kStallWindowMs) {
        if (++mStallRunCount >= kStallRunsToGiveUp) mRefreshUnusable = true;
    } else {
        mStallRunCount = 0;
    }
    mStallCheckTime = start;
    mStallUpdates = 0;
}

// After an update: the updates one draw owes beyond the first, the fraction
// for smooth motion, and the time of one draw taken off the account.
void BriskAppBase::TimedAfterUpdate(const StepPacing& pacing) {
    mPassState = PassState::Finished;
    mUpdateCarry += pacing.updatesPerDraw - 1.0;
    ProcessSafeDeletes();
    AfterUpdateCarry(pacing.updatesPerDraw, true);
    UpdateFraction(float(pacing.updatesPerDraw));
    ProcessSafeDeletes();
    mAccumulatedTime -= pacing.msPerDraw;
    if (pacing.vsync) mAccumulatedTime -= 0.2;
    if (mAccumulatedTime <= 0.0) mAccumulatedTime = 0.0;
}

// Draws when something changed, else sleeps until the next draw is due;
// false when it would sleep and may not.
bool BriskAppBase::TimedDraw(const StepPacing& pacing, bool maySleep, int& slept) {
    mPassState = PassState::Finished;
    mUpdatesSinceDraw = 0;
    if (mUpdatedSinceDraw) {
        DrawAndPresent();
        return true;
    }
    // At least 1 ms, so that the loop never spins.
    int sleep = int(pacing.msPerDraw - mAccumulatedTime);
    if (sleep < 1) sleep = 1;
    if (!maySleep) return false;
    ++mSleepCount;
    mClock->Sleep(uint32_t(sleep));
    slept = sleep;
    return true;
}

// The end of a step: while loading, the loading thread gets about twice the
// time this step was busy; false when that would sleep and may not.
bool BriskAppBase::TimedStepEnd(uint32_t start, int slept, bool maySleep) {
    if (mLoadingRunning) {
        int extra = 2 * (int(mClock->Milliseconds() - start) - slept) - slept;
        extra = std::min(extra, kMaxLoadingYieldMs);
        if (extra >= 0) {
            if (!maySleep) return false;
            mClock->Sleep(uint32_t(extra));
        }
    }
    ProcessSafeDeletes();
    return true;
}

bool BriskAppBase::UpdateStep() {
    ShowPendingErrors();
    if (mScreensaverRunning) return false;
    if (mDemo->IsPlaying()) {
        if (mLoadingDone && !mLoadingHandled && mDemo->RecordedLoadingDone()) HandleLoadingCompleted();
        if (bool(mLoadingHandled) != mDemo->RecordedLoadingDone()) return false;
        if (int64_t(mUpdateCount) == mDemo->NextRecordTick()) {
            WatchWaitingDemo();
            return false;
        }
        mDemoWaitedMs = 0;
    } else if (mLoadingDone && !mLoadingHandled) {
        // The record comes first: what the hook reads through the demo
        // follows it in the stream, so that a replay reaches the hook before
        // those reads are due.
        if (mDemo->IsRecording()) mDemo->RecordLoadingCompleted();
        HandleLoadingCompleted();
    }
    TickUpdate();
    return true;
}

void BriskAppBase::HandleLoadingCompleted() {
    mLoadingHandled = true;
    mLoadingRunning = false;
    ShowPendingErrors();
    LoadingCompleted();
    // The game's first screens are built now: the start-up's length, for
    // whoever watches it (tools/measure-game.sh).
    mFactory->DebugOutput(Format("Loading Completed Time: %lld\r\n",
                                 (long long)uint32_t(mClock->Milliseconds() - mConstructionTick)));
}

void BriskAppBase::TickUpdate() {
    ++mUpdateCount;
    if (!mMinimized) mWidgetManager->TickAll();
    if (mMusicInterface) mMusicInterface->StepFades();
    KeepPendingSettings();
}

void BriskAppBase::UpdateFraction(float ticks) {
    if (mPaceByRefresh && !mMinimized) mWidgetManager->TickAllFraction(ticks);
}

bool BriskAppBase::DrawAndPresent() {
    const uint32_t callStart = mClock->Milliseconds();
    auto skipped = [this]() {
        mUpdatedSinceDraw = false;
        mLastDrawSkipped = true;
        return false;
    };
    if (mDisplayLost) {
        Redraw();
        return skipped();
    }
    mDeveloperTools->PrepareOverlays();
    if (uint32_t(callStart - mLastIdleCheck) > 1000) {
        mLastIdleCheck = callStart;
        ScreensaverIdleCheck(callStart);
    }
    if (mScreensaverRunning) return skipped();

    mDrawing = true;
    const bool painted = mWidgetManager->PaintScreen();
    mDrawing = false;
    const uint32_t paintEnd = mClock->Milliseconds();

    const bool overdue = uint32_t(paintEnd - mLastPresentTime) >= kForcedPresentMs;
    if (!painted && !overdue && !mCursorChanged) return skipped();
    if (int32_t(mNextPresentTime.load() - paintEnd) > 0) return skipped();
    // While loading, the loading screen changes with the progress: a frame
    // is shown when the progress moved (or one is overdue), and the time of
    // the presents in between goes to the loading thread.
    const bool loading = mLoadingStarted && !mLoadingDone;
    const double progress = GetLoadingThreadProgress();
    if (loading && progress == mProgressAtPresent && !overdue && !mCursorChanged) return skipped();

    ++mDrawCount;
    mLastDrawSkipped = false;
    mDrawTimeTotal += uint32_t(paintEnd - callStart);
    mDeveloperTools->DrawOverlays();

    if (mWaitForVSync && mWindowedNow) {
        const int perRefresh = 1000 / std::max(int(mRefreshRate), 1);
        const int wait = perRefresh - int(mClock->Milliseconds() - mLastPresentTime);
        if (wait > 0) mClock->Sleep(uint32_t(wait));
    }

    mLastPresentTime = mClock->Milliseconds();
    mProgressAtPresent = progress;
    const uint32_t blitStart = mLastPresentTime;
    Redraw();
    const uint32_t blitEnd = mClock->Milliseconds();
    mScreenBlitTotal += uint32_t(blitEnd - blitStart);
    UpdateElapsed();

    if (mLoadingStarted && !mLoadingDone) {
        // While loading, presents are at least 50 ms apart.
        const uint32_t now = mClock->Milliseconds();
        uint32_t next = mNextPresentTime.load() + std::max<uint32_t>(now - callStart, 15) + 35;
        if (int32_t(next - now) < 0) next = now;
        mNextPresentTime = next;
    } else {
        mNextPresentTime = mClock->Milliseconds();
    }
    mUpdatedSinceDraw = false;
    mCursorChanged = false;
    return true;
}

void BriskAppBase::Redraw() {
    if (mDrawing || mShuttingDown || mScreensaverRunning || !mDisplay) return;
    if (mDisplay->Redraw()) {
        if (mDisplayLost) {
            mDisplayLost = false;
            mLastRebuildTime = 0;
        }
        return;
    }
    gSceneBeginFailed = false;
    mDisplayLost = true;
    const uint32_t now = mClock->Milliseconds();
    if (!mActive && !(uint32_t(now - mLastRebuildTime) > 1000 && mWindowedNow)) return;
    if (mMinimized) return;
    mLastRebuildTime = now;
    mWidgetManager->SetScreenImage(nullptr);
    PreDisplayReset();
    ReleaseImageSurfaces();
    const int result = mDisplay->Init(mWindowedNow);
    AfterDisplayInit();
    if (mIsWindowed && result == RESULT_INVALID_COLORDEPTH) {
        if (mActive) {
            SwitchScreenModeTo(false);
            mForceFullscreen = true;
        }
    } else if (result == RESULT_3D_FAIL) {
        InitDirectDraw(false, true);
    } else if (result == RESULT_OK) {
        RestoreImages();
        mWidgetManager->SetScreenImage(mDisplay->GetScreenImage());
        mWidgetManager->InvalidateAll();
    }
}

void BriskAppBase::UpdateElapsed() {
    const uint32_t now = mClock->Milliseconds();
    if (mLastTime == 0) {
        mLastTime = now;
        return;
    }
    mAccumulatedTime += double(int32_t(now - mLastTime));
    if (mAccumulatedTime > kMaxAccumulatedMs) mAccumulatedTime = kMaxAccumulatedMs;
    mLastTime = now;
}

void BriskAppBase::RestartElapsed() {
    mAccumulatedTime = 0.0;
    mLastTime = mClock->Milliseconds();
}

// ---------------------------------------------------------------- deferred input

void BriskAppBase::QueueMessage(const DeferredMessage& message) { mDeferredMessages.push_back(message); }

void BriskAppBase::HandleDeferredMessage(const DeferredMessage& message) { mWindowProc->HandleMessage(message); }

void BriskAppBase::ScreensaverIdleCheck(uint32_t now) { mScreensaverRunning = mWindowProc->ScreensaverIdleCheck(now); }

bool BriskAppBase::HandleQueuedMessage(bool onlyOne) {
    DeferredMessage message;
    while (mDeferredMessages.TakeFront(message)) {
        if (mDemo->IsRecording() && !mShuttingDown) mDemo->RecordMessage(message);
        if (!mDemo->IsPlaying() || mDemoDialogShowing) HandleDeferredMessage(message);
        if (message.message == kMessageClose) {
            if (mDemo->IsPlaying()) mDemo->SetClosedDuringPlayback();
            Shutdown();
        }
        if (onlyOne) break;
    }
    return !mDeferredMessages.empty();
}

// ---------------------------------------------------------------- threads

void BriskAppBase::LaunchLoadingThread() {
    if (mLoadingStarted) return;
    mLoadingRunning = true;
    mLoadingStarted = true;
    mLoadingThread = std::thread(&BriskAppBase::LoadingThreadMain, this);
}

void BriskAppBase::LoadingThreadMain() {
    // A fault here is reported like one on the main thread, a stack overflow included.
    platform::SignalStack signalStack;
    try {
        LoadingThreadWork();
    } catch (const std::exception& error) {
        ShowFatalError(error.what());
    } catch (...) {
        ShowFatalError("Loading failed.");
    }
    mFactory->DebugOutput(Format("Resource Loading Time: %lld\r\n",
                                 (long long)uint32_t(mClock->Milliseconds() - mConstructionTick)));
    mLoadingDone = true;
}

void BriskAppBase::JoinLoadingThread() {
    if (mLoadingThread.joinable() && mLoadingThread.get_id() != std::this_thread::get_id()) mLoadingThread.join();
}

double BriskAppBase::GetLoadingThreadProgress() const {
    if (mLoadingHandled) return 1.0;
    const int total = mLoadingTotal;
    if (!mLoadingStarted || total <= 0) return 0.0;
    return std::min(1.0, double(mLoadingCount) / double(total));
}

void BriskAppBase::CursorThreadMain() {
    platform::SignalStack signalStack;
    while (!mShuttingDown) {
        int x = 0, y = 0;
        if (mDemo->IsPlaying() && !mDemoDialogShowing)
            mDemo->PointerPosition(x, y);
        else
            mWindows->PointerPosition(x, y);
        DDInterface* display = mDisplay.get();
        if (display && mDrawCount > 0) {
            int drawnX = 0, drawnY = 0;
            display->GetDrawnCursorPosition(drawnX, drawnY);
            const int perRefresh = 1000 / std::max(int(mRefreshRate), 1);
            const int sincePresent = int32_t(mClock->Milliseconds() - mNextPresentTime.load());
            if ((x != drawnX || y != drawnY) && sincePresent > perRefresh + 5)
                display->MoveSoftwareCursor(x, y);
            else
                display->SetWantedCursorPosition(x, y);
        }
        std::unique_lock<std::mutex> lock(mWakeLock);
        mWake.wait_for(lock, std::chrono::milliseconds(10), [this] { return mShuttingDown.load(); });
    }
    mCursorThreadRunning = false;
}

}  // namespace Brisk

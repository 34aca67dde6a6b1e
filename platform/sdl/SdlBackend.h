#pragma once
// The backend on SDL2: the window system, the display on CPU surfaces shown
// through the window's renderer, the sound output on one SDL audio device,
// and the device that draws on the graphics card through the window's renderer. The program's
// entry makes it and hands it to the engine's application factory.
#include <memory>
#include <string>

#include "platform/Backend.h"
#include "platform/Clock.h"
#include "platform/SurfaceDisplay.h"
#include "platform/RenderDevice.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlMessageBox.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlRenderDevice.h"
#include "platform/sdl/SdlWindow.h"

namespace platform {

class SdlBackend : public Backend {
public:
    // `clock` times the window timer and the engine (the real clock by default).
    explicit SdlBackend(Clock& clock = Clock::Real());
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Starts SDL's video part; the reason is "Failed to start the video
    // system: " and SDL's own when it cannot.
    bool Open() override;
    std::string Problem() const override { return mProblem; }
    // The SDL library's version, as linked.
    std::string LibraryVersions() const override;

    Clock& GetClock() override { return mClock; }
    WindowSystem& GetWindowSystem() override { return mWindow; }
    Display& GetDisplay() override { return mDisplay; }
    AudioOutput& GetAudioOutput() override { return mAudio; }
    RenderDevice& GetRenderDevice() override { return mRenderDevice; }

    // For screenshots and tests: the window and what it shows.
    SdlWindow& Window() { return mWindow; }
    SdlPresenter& Presenter() { return mPresenter; }
    // Message boxes in the window; not installed until asked (OpenProgramBackend).
    SdlMessageBox& MessageBoxes() { return mBoxes; }

private:
    // Declared in the order they are built: each uses the ones before it.
    Clock& mClock;
    SdlWindow mWindow;
    SdlPresenter mPresenter;
    SurfaceDisplay mDisplay;
    SdlAudioOutput mAudio;
    SdlRenderDevice mRenderDevice;
    SdlMessageBox mBoxes;
    std::string mProblem;
};

// The program's backend: SDL's video started on a driver that shows a
// picture (unless SDL_VIDEODRIVER asks for one: the tests ask for the dummy
// driver), with the program's message boxes shown in its window from here
// on. Null, with the reason in `problem`, when no display can be used.
std::unique_ptr<SdlBackend> OpenProgramBackend(std::string& problem);

}  // namespace platform

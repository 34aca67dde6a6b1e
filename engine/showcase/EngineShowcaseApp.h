#pragma once
// The program's application until the game's own one takes over: the engine
// alone, showing one frame drawn by the engine (ShowcaseFrame.h) in its
// window, redrawn every update, until the window is closed.
#include <memory>
#include <string>

#include "engine/app/BriskAppBase.h"

namespace Brisk {
class MemoryImage;
class SysFont;
}  // namespace Brisk

namespace showcase {

class ShowcaseWidget;

class EngineShowcaseApp : public Brisk::BriskAppBase {
public:
    // `factory` makes the windows, the display and the rest on its backend.
    explicit EngineShowcaseApp(std::unique_ptr<Brisk::AppFactory> factory);
    ~EngineShowcaseApp() override;

    // The engine settings, before StartUp: title, size, windowed, registry key.
    void Configure();

    // Why the program cannot show anything (the video system did not start);
    // empty when the window system is there (it is started now).
    std::string DisplayProblem();

    // Ends the program after `frames` presented frames (0: only closing the window ends it).
    void SetExitAfterFrames(int frames) { mExitAfterFrames = frames; }
    // The frame count from the environment variable ZELQ_EXIT_AFTER_FRAMES
    // (used by tests and scripted checks); 0 when unset or not a positive number.
    static int ExitAfterFramesFromEnvironment();

    Brisk::MemoryImage* Picture() { return mPicture.get(); }
    Brisk::SysFont* Font() { return mFont.get(); }
    int PresentedFrames() const { return mDrawCount.load(); }

    // Makes the picture, the font and the widget that draws the frame.
    void StartUpHook() override;
    void TickUpdate() override;

private:
    std::unique_ptr<Brisk::MemoryImage> mPicture;
    std::unique_ptr<Brisk::SysFont> mFont;
    std::unique_ptr<ShowcaseWidget> mWidget;
    int mExitAfterFrames = 0;
};

}  // namespace showcase

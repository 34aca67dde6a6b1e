/*
 * Runs the engine on its own, showing one drawn frame. Configure sets the window settings before
 * start-up, StartUpHook builds a generated picture, a system font and a full-screen widget that
 * paints the frame from both, and TickUpdate ends the program once enough frames have been
 * presented. The widget holds plain pointers to the picture and the font, so it has to be detached
 * and freed before either of them goes.
 */
#include "engine/showcase/EngineShowcaseApp.h"

#include <cstdlib>
#include <limits>

#include "engine/app/Widget.h"
#include "engine/app/WidgetManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SysFont.h"
#include "engine/showcase/ShowcaseFrame.h"

namespace showcase {

// Covers the screen and draws the frame; it asks to be drawn again every
// update, so that every update ends in a presented frame.
class ShowcaseWidget : public Brisk::Widget {
public:
    ShowcaseWidget(Brisk::MemoryImage* picture, Brisk::Font* font) : mPicture(picture), mFont(font) {
        Reposition(0, 0, kFrameWidth, kFrameHeight);
    }
    void Paint(Brisk::Graphics* g) override { DrawFrame(*g, mPicture, mFont); }
    void Tick() override {
        Brisk::Widget::Tick();
        // Marking the widget dirty on every tick makes each update repaint, so the presented-frame
        // count keeps rising and the frame limit in TickUpdate can be reached.
        Invalidate();
    }

private:
    Brisk::MemoryImage* mPicture;
    Brisk::Font* mFont;
};

EngineShowcaseApp::EngineShowcaseApp(std::unique_ptr<Brisk::AppFactory> factory)
    : BriskAppBase(std::move(factory)) {}

EngineShowcaseApp::~EngineShowcaseApp() {
    // Worker threads stop first. The widget then leaves the manager and is freed before the font
    // and picture it points at.
    StopWorkerThreads();
    if (mWidget) GetWidgetManager()->DetachChild(mWidget.get());
    mWidget.reset();
    mFont.reset();
    mPicture.reset();
}

void EngineShowcaseApp::Configure() {
    mProductName = "Zelq";
    mTitle = "Zelq";
    mRegistryKey = "Veltrane Studio\\Zelq";
    mWidth = kFrameWidth;
    mHeight = kFrameHeight;
    mColorDepth = 16;
    mIsWindowed = true;
}

std::string EngineShowcaseApp::DisplayProblem() {
    platform::Backend& backend = Factory().Backend();
    // Open is called here, so this call also starts the window system. An empty result means it
    // started.
    return backend.Open() ? std::string() : backend.Problem();
}

int EngineShowcaseApp::ExitAfterFramesFromEnvironment() {
    const char* text = std::getenv("ZELQ_EXIT_AFTER_FRAMES");
    if (!text || !*text) return 0;
    char* end = nullptr;
    // For "25" the result is 25. For "25x" end points at 'x', and for "-3" frames is not positive,
    // so both give 0. A number too large for long comes back as LONG_MAX and is clamped to INT_MAX
    // below.
    const long frames = std::strtol(text, &end, 10);
    if (*end != '\0' || frames <= 0) return 0;
    return frames > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(frames);
}

void EngineShowcaseApp::StartUpHook() {
    mPicture = MakePicture(this);
    mFont = std::make_unique<Brisk::SysFont>(this, kFontFace, kFontPoints);
    mWidget = std::make_unique<ShowcaseWidget>(mPicture.get(), mFont.get());
    GetWidgetManager()->AppendChild(mWidget.get());
}

void EngineShowcaseApp::TickUpdate() {
    BriskAppBase::TickUpdate();
    // The base update runs first. With a limit of 5, the first update that sees at least 5
    // presented frames calls Shutdown. A limit of 0 never does.
    if (mExitAfterFrames > 0 && mDrawCount.load() >= mExitAfterFrames) Shutdown();
}

}  // namespace showcase

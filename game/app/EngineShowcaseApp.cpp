/*
 * Runs a minimal windowed application that draws one frame over and over: start-up creates the
 * picture, the font and a full-screen widget that paints them, and each tick invalidates the
 * widget so a frame is presented every update. An environment variable can bound the run to a
 * number of drawn frames, after which the update step shuts down.
 */
#include "game/app/EngineShowcaseApp.h"

#include <cstdlib>
#include <limits>

#include "engine/app/Widget.h"
#include "engine/app/WidgetManager.h"
#include "engine/app/WidgetManagerAdapter.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageRegistry.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SysFont.h"
#include "game/app/ShowcaseFrame.h"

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
        // Invalidating on each tick keeps the widget redrawn every update even when nothing
        // changed.
        Invalidate();
    }

private:
    Brisk::MemoryImage* mPicture;
    Brisk::Font* mFont;
};

namespace {

std::unique_ptr<Brisk::AppFactory> RealOrDefault(std::unique_ptr<Brisk::RealAppFactory> factory) {
    // A null factory is replaced by a default one, which is what lets the constructor cast the
    // owned factory back.
    if (!factory) factory = std::make_unique<Brisk::RealAppFactory>();
    return factory;
}

}  // namespace

// The base owns the factory, which is always a RealAppFactory here.
EngineShowcaseApp::EngineShowcaseApp(std::unique_ptr<Brisk::RealAppFactory> factory)
    : BriskAppBase(RealOrDefault(std::move(factory))),
      mRealFactory(static_cast<Brisk::RealAppFactory*>(&Factory())) {}

EngineShowcaseApp::~EngineShowcaseApp() {
    StopWorkerThreads();
    if (mWidget) {
        // The widget is detached from the manager before it is destroyed, and destroyed before the
        // font and picture it points to.
        if (Brisk::WidgetManager* manager = Brisk::AppWidgetManager(*this)) manager->DetachChild(mWidget.get());
    }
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

std::string EngineShowcaseApp::DisplayProblem() const { return mRealFactory->WindowError(); }

int EngineShowcaseApp::ExitAfterFramesFromEnvironment() {
    const char* text = std::getenv("ZELQ_EXIT_AFTER_FRAMES");
    if (!text || !*text) return 0;
    char* end = nullptr;
    const long frames = std::strtol(text, &end, 10);
    if (*end != '\0' || frames <= 0) return 0;
    // Trailing text, zero or negatives give 0 (no limit): "12x" gives 0, "30" gives 30, and values
    // beyond int are clamped to its maximum.
    return frames > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(frames);
}

void EngineShowcaseApp::StartUpHook() {
    mPicture = MakePicture(Brisk::ImageRegistry::Current());
    mFont = std::make_unique<Brisk::SysFont>(this, kFontFace, kFontPoints);
    // Picture and font are made first because the widget keeps only raw pointers to them.
    mWidget = std::make_unique<ShowcaseWidget>(mPicture.get(), mFont.get());
    if (Brisk::WidgetManager* manager = Brisk::AppWidgetManager(*this)) manager->AppendChild(mWidget.get());
}

void EngineShowcaseApp::TickUpdate() {
    BriskAppBase::TickUpdate();
    if (mExitAfterFrames > 0 && mDrawCount.load() >= mExitAfterFrames) Shutdown();
}

}  // namespace showcase

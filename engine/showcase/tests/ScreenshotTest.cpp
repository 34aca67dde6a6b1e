// The program's application on SDL's dummy video driver, made through the
// real factory: a few frames run through the main loop, and the picture the
// presenter put into the window is compared with the same frame drawn by the
// engine's drawing context into a memory image. The shown frame is written
// to screenshot.png in the build folder so that a person can look at it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SysFont.h"
#include "engine/showcase/EngineShowcaseApp.h"
#include "engine/showcase/ShowcaseFrame.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

using showcase::EngineShowcaseApp;

// The real factory, except that a fatal exit is noted instead of ending the
// test program, and the single-instance lock is the test's own.
class TestFactory : public Brisk::AppFactory {
public:
    explicit TestFactory(platform::Backend& backend) : AppFactory(backend) {}
    int* exitCode = nullptr;
    platform::TempFolder lockFolder{"showcase-lock-"};
    std::string InstanceFolder(const std::string&) override { return lockFolder.Text(); }
    void TerminateProcess(int code) override {
        if (exitCode) *exitCode = code;
    }
};

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Run by hand, the test still opens no window and plays no sound; the
        // settings file goes to a folder of its own.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const std::filesystem::path config = std::filesystem::path(BRISK_SCREENSHOT_DIR) / "screenshot-config";
        std::filesystem::create_directories(config);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }

    std::unique_ptr<EngineShowcaseApp> MakeApp() {
        auto factory = std::make_unique<TestFactory>(backend);
        factory->exitCode = &exitCode;
        auto app = std::make_unique<EngineShowcaseApp>(std::move(factory));
        app->Configure();
        return app;
    }

    platform::MessageBoxRecorder boxes;
    int exitCode = -1;
    platform::SdlBackend backend;
};

uint32_t Rgb(uint32_t pixel) { return pixel & 0x00FFFFFF; }

int Channel(uint32_t pixel, int shift) { return int((pixel >> shift) & 0xFF); }

// Fills on a 32-bit display surface keep the top 8 bits of channel x 255:
// every channel above 0 comes out one lower than in a memory image.
bool WithinSurfaceRounding(uint32_t shown, uint32_t expected) {
    for (int shift : {0, 8, 16}) {
        const int d = Channel(expected, shift) - Channel(shown, shift);
        if (d < 0 || d > 1) return false;
    }
    return true;
}

bool Inside(const Brisk::Rect& r, int x, int y) {
    return x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
}

void WriteScreenshot(const std::vector<uint32_t>& pixels, int width, int height, const std::string& file) {
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(width, height));
    for (size_t i = 0; i < pixels.size(); ++i) image.GetBits()[i] = 0xFF000000u | pixels[i];
    EXPECT_TRUE(ImageLib::WritePngFile(file, &image)) << file;
}

TEST_F(ScreenshotTest, PresentedFrameEqualsTheEngineDrawing) {
    std::unique_ptr<EngineShowcaseApp> app = MakeApp();
    ASSERT_EQ(app->DisplayProblem(), "");
    app->SetExitAfterFrames(5);
    app->StartUp();
    ASSERT_TRUE(app->mInitialized) << "start-up failed; exit code " << exitCode;
    Brisk::DDInterface* display = app->GetDisplay();
    ASSERT_NE(display, nullptr) << "the factory made no engine display";
    ASSERT_TRUE(display->IsInitialized()) << display->GetLastError();
    // A window of 800 x 600 on the dummy desktop: windowed, 32-bit X8R8G8B8.
    EXPECT_EQ(display->mRGBBits, 32);
    backend.Presenter().SetCapture(true);

    app->RunMainLoop();
    app->Shutdown();
    EXPECT_GE(app->PresentedFrames(), 5);
    EXPECT_EQ(exitCode, -1);
    EXPECT_EQ(boxes.Count(), 0u);

    int width = 0, height = 0;
    const std::vector<uint32_t> shown = backend.Presenter().Captured(width, height);
    ASSERT_EQ(width, showcase::kFrameWidth);
    ASSERT_EQ(height, showcase::kFrameHeight);
    ASSERT_EQ(shown.size(), size_t(width) * size_t(height));
    WriteScreenshot(shown, width, height, std::string(BRISK_SCREENSHOT_DIR) + "/screenshot.png");

    // The same frame drawn by the drawing context into memory; the system
    // font writes its text into the pixels directly.
    Brisk::MemoryImage expected(nullptr);
    ASSERT_TRUE(expected.Create(width, height));
    {
        Brisk::Graphics g(&expected);
        showcase::DrawFrame(g, app->Picture(), nullptr);
    }
    ASSERT_TRUE(app->Font()->IsValid()) << "no system font face";
    platform::PixelTarget target;
    target.pixels = expected.PixelData();
    target.pitch = width * 4;
    target.width = width;
    target.height = height;
    app->Font()->DrawStringToPixels(target, Brisk::Rect(0, 0, width, height), showcase::kTextX,
                                    showcase::kTextBaseline, showcase::kText, showcase::kTextColor);
    const uint32_t* want = expected.PixelData();
    const uint32_t* source = app->Picture()->PixelData();
    ASSERT_NE(source, nullptr);

    int pictureMismatches = 0, drawnMismatches = 0, textPixels = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t s = Rgb(shown[size_t(y) * width + x]);
            const uint32_t e = Rgb(want[size_t(y) * width + x]);
            if (Inside(showcase::kPicturePlace, x, y) || Inside(showcase::kStretchPlace, x, y)) {
                // The picture reaches the screen unchanged: as it is, and
                // stretched to twice its width by repeating each column.
                // (The memory blitter premultiplies and so may round a
                // channel down; the picture's own pixels are the reference.)
                const bool plain = Inside(showcase::kPicturePlace, x, y);
                const int px = plain ? x - showcase::kPicturePlace.x : (x - showcase::kStretchPlace.x) / 2;
                const int py = y - (plain ? showcase::kPicturePlace.y : showcase::kStretchPlace.y);
                if (s != Rgb(source[size_t(py) * showcase::kPictureSize + size_t(px)])) ++pictureMismatches;
            } else {
                // Shapes and text: the memory drawing, with the surface's rounding.
                if (Inside(showcase::kTextArea, x, y) && e != Rgb(want[0])) ++textPixels;
                if (!WithinSurfaceRounding(s, e)) ++drawnMismatches;
            }
        }
    }
    EXPECT_EQ(pictureMismatches, 0);
    EXPECT_EQ(drawnMismatches, 0);
    EXPECT_GT(textPixels, 200) << "the text drew next to nothing";

    // Anchors: the background and a box, with the surface's rounding.
    EXPECT_EQ(Rgb(shown[10]), 0x172747u);  // (24, 40, 72) less one on each channel
    const Brisk::Rect red = showcase::kRedBox;
    EXPECT_EQ(Rgb(shown[size_t(red.y + 5) * width + red.x + 5]), 0xC73B31u);  // (200, 60, 50)
}

// Closing the window ends the main loop; no frame limit is needed for it.
TEST_F(ScreenshotTest, ClosingTheWindowEndsTheProgram) {
    std::unique_ptr<EngineShowcaseApp> app = MakeApp();
    ASSERT_EQ(app->DisplayProblem(), "");
    app->SetExitAfterFrames(1000);  // only a safety net: the test fails if it is reached
    app->StartUp();
    ASSERT_TRUE(app->mInitialized);
    Brisk::DeferredMessage close;
    close.message = Brisk::kMessageClose;
    app->QueueMessage(close);
    app->RunMainLoop();
    EXPECT_TRUE(app->IsShuttingDown());
    EXPECT_LT(app->PresentedFrames(), 1000);
    EXPECT_EQ(exitCode, -1);
}

// Without a video system the program has no window to show anything in: it
// says why, so that the program can end with that reason.
TEST_F(ScreenshotTest, WithoutVideoTheReasonIsKept) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "nonexistent", 1);
    std::unique_ptr<EngineShowcaseApp> app = MakeApp();
    const std::string problem = app->DisplayProblem();
    if (before) setenv("SDL_VIDEODRIVER", saved.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
    EXPECT_NE(problem.find("Failed to start the video system"), std::string::npos) << problem;
}

}  // namespace

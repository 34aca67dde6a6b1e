// The application's display and resource ports made by the real factory, on
// SDL's dummy video driver: the engine display set up for the window's mode,
// frames presented into the window, display images on surfaces, and
// resources loaded as surface-backed images of that display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/BriskAppBase.h"
#include "engine/app/ImageRegistryAdapter.h"
#include "engine/app/WidgetManagerAdapter.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/services/DisplayPorts.h"
#include "engine/services/RealAppFactory.h"
#include "engine/services/ResourcePorts.h"
#include "platform/testing/TempFolder.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/sdl/SdlPresenter.h"

namespace {

using Brisk::BriskAppBase;

class PortFactory : public Brisk::RealAppFactory {
public:
    bool ChangeDirectory(const std::string&) override { return true; }
    void TerminateProcess(int code) override { ADD_FAILURE() << "the program would end with " << code; }
    bool OpenAudioOutput(Brisk::AudioSystem&) override { return false; }
};

class DisplayPortsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
    void StartApp(bool windowed) {
        app = std::make_unique<BriskAppBase>(std::make_unique<PortFactory>());
        app->mWidth = 800;
        app->mHeight = 600;
        app->mIsWindowed = windowed;
        app->StartUp();
        port = dynamic_cast<Brisk::SdlDisplayPort*>(app->GetDisplay());
        ASSERT_NE(port, nullptr);
        ASSERT_TRUE(port->Interface().IsInitialized()) << port->LastError();
    }
    platform::TempFolder folder{"brisk-sound-", platform::TempFolder::kEnter};
    platform::MessageBoxRecorder boxes;
    std::unique_ptr<BriskAppBase> app;
    Brisk::SdlDisplayPort* port = nullptr;
};

TEST_F(DisplayPortsTest, WindowedDisplayPresentsTheScreenImageIntoTheWindow) {
    StartApp(true);
    EXPECT_EQ(Brisk::AppDisplayInterface(*app), &port->Interface());
    EXPECT_EQ(port->Interface().mRGBBits, 32);
    EXPECT_EQ(port->DisplayPixelFormat().red.mask, 0x00FF0000u);
    // The rate is limited to 60..100 by the display, which tells the
    // application when the measured one could not be used.
    EXPECT_GE(app->mRefreshRate.load(), 60);
    EXPECT_LE(app->mRefreshRate.load(), 100);

    // The widget manager paints into the display's screen image.
    Brisk::Image* screen = port->ScreenImage();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen, port->Interface().GetScreenImage());
    {
        Brisk::Graphics g(screen);
        g.SetColor(Brisk::Color(0, 0, 0));
        g.FillRect(0, 0, 800, 600);
        g.SetColor(Brisk::Color(0, 255, 0));
        g.FillRect(100, 50, 10, 10);
    }
    port->Presenter().SetCapture(true);
    ASSERT_TRUE(port->Present());
    int width = 0, height = 0;
    const std::vector<uint32_t>& shown = port->Presenter().Captured(width, height);
    ASSERT_EQ(width, 800);
    ASSERT_EQ(height, 600);
    EXPECT_EQ(shown[size_t(55) * 800 + 105] & 0xFFFFFF, 0x00FE00u);  // 32-bit fills keep 254 of 255
    EXPECT_EQ(shown[size_t(55) * 800 + 95] & 0xFFFFFF, 0u);
}

TEST_F(DisplayPortsTest, FullScreenDrawsIn16BitsAndFlips) {
    StartApp(false);
    EXPECT_FALSE(port->Interface().IsWindowed());
    EXPECT_EQ(port->Interface().mRGBBits, 16);
    EXPECT_EQ(port->DisplayPixelFormat().green.mask, 0x07E0u);
    EXPECT_NE(port->Interface().BackBuffer(), nullptr);
    EXPECT_TRUE(port->Present());
}

TEST_F(DisplayPortsTest, DisplayImagesAndTheCursorEntries) {
    StartApp(true);
    std::unique_ptr<Brisk::DisplayImage> image = port->CreateImage(4, 3);
    ASSERT_NE(image, nullptr);
    auto* held = dynamic_cast<Brisk::SurfaceDisplayImage*>(image.get());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->Image().Display(), &port->Interface());
    EXPECT_EQ(image->Width(), 4);
    EXPECT_EQ(image->Height(), 3);
    image->SetColorIndices({1, 0, 7}, std::vector<uint32_t>(2, 0xFF102030));
    EXPECT_EQ(image->Pixels()[0], 0xFF102030u);
    EXPECT_EQ(image->Pixels()[2], 0u);  // no table entry: transparent black

    EXPECT_EQ(port->CreateImage(-1, 5), nullptr);
    EXPECT_EQ(port->LoadImage("missing.png"), nullptr);

    // Only the application's memory images can be the cursor.
    struct Foreign : Brisk::LiveImage {
        void DisplayRebuilt() override {}
        void DisplayReleasing() override {}
        void DropTextures() override {}
    } foreign;
    EXPECT_FALSE(port->SetSoftwareCursorImage(&foreign));
    Brisk::MemoryImage cursor;
    const std::vector<uint32_t> arrow(16 * 16, 0xFFFFFFFF);
    ASSERT_TRUE(cursor.SetBits(arrow.data(), 16, 16));
    Brisk::LiveImage* live = Brisk::ImageRegistryAdapter::Instance().LiveImageOf(&cursor);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(port->SetSoftwareCursorImage(live));
    EXPECT_TRUE(port->SetSoftwareCursorImage(nullptr));

    // A pending position only records where the next present draws the cursor.
    port->SetPendingCursorPosition(120, 80);
    int x = 0, y = 0;
    port->Interface().GetWantedCursorPosition(x, y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, 80);
    EXPECT_FALSE(port->Interface().IsCursorDrawn());
}

// What the cursor thread draws on the primary between frames reaches the
// window only when the main thread shows the changes through the port.
TEST_F(DisplayPortsTest, CursorMovedBetweenFramesIsShownThroughThePort) {
    StartApp(true);
    {
        Brisk::Graphics g(port->ScreenImage());
        g.SetColor(Brisk::Color(0, 0, 0));
        g.FillRect(0, 0, 800, 600);
    }
    Brisk::MemoryImage cursor;
    const std::vector<uint32_t> arrow(16 * 16, 0xFFFFFFFF);
    ASSERT_TRUE(cursor.SetBits(arrow.data(), 16, 16));
    ASSERT_TRUE(port->SetSoftwareCursorImage(Brisk::ImageRegistryAdapter::Instance().LiveImageOf(&cursor)));
    port->Presenter().SetCapture(true);
    port->SetPendingCursorPosition(100, 100);
    ASSERT_TRUE(port->Present());
    const auto pixelAt = [this](int x, int y) {
        int width = 0, height = 0;
        const std::vector<uint32_t>& shown = port->Presenter().Captured(width, height);
        return width == 800 && height == 600 ? shown[size_t(y) * 800 + size_t(x)] & 0xFFFFFF : 0xDEADu;
    };
    const auto white = [](uint32_t rgb) { return (rgb & 0xFEFEFE) == 0xFEFEFE; };
    ASSERT_TRUE(white(pixelAt(100, 100)));
    ASSERT_EQ(pixelAt(300, 200), 0u);

    std::thread([this] { port->MoveSoftwareCursor(300, 200); }).join();  // the cursor thread
    EXPECT_TRUE(white(pixelAt(100, 100)));  // not on screen yet
    port->ShowCursorChanges();
    EXPECT_TRUE(white(pixelAt(300, 200)));
    EXPECT_EQ(pixelAt(100, 100), 0u);  // the old place shows what lies beneath
    EXPECT_TRUE(port->SetSoftwareCursorImage(nullptr));
}

TEST_F(DisplayPortsTest, ResourcesBecomeSurfaceImagesOfTheDisplay) {
    StartApp(true);
    Brisk::ResourceManager* resources = Brisk::AppResourceManager(*app);
    ASSERT_NE(resources, nullptr);

    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(8, 8));
    for (int i = 0; i < 64; ++i) picture.GetBits()[i] = 0xFF336699;
    ASSERT_TRUE(ImageLib::WritePngFile("opaque.png", &picture));
    FILE* manifest = std::fopen("resources.xml", "w");
    ASSERT_NE(manifest, nullptr);
    std::fputs("<ResourceManifest><Resources id=\"Init\">"
               "<Image id=\"SURFACE\" path=\"opaque.png\" ddsurface=\"true\"/>"
               "<Image id=\"PLAIN\" path=\"opaque.png\" nopal=\"true\"/>"
               "</Resources></ResourceManifest>",
               manifest);
    std::fclose(manifest);

    ASSERT_TRUE(app->mResourceManager->LoadManifest("resources.xml")) << app->mResourceManager->ErrorText();
    ASSERT_TRUE(resources->LoadResources("Init")) << resources->ErrorText();
    ASSERT_NE(resources->GetImage("SURFACE"), nullptr);
    auto* surfaceImage = dynamic_cast<Brisk::DDImage*>(resources->GetImage("SURFACE"));
    ASSERT_NE(surfaceImage, nullptr);
    EXPECT_TRUE(surfaceImage->HasSurface());
    EXPECT_EQ(surfaceImage->Bits(), nullptr);  // the surface holds the only copy
    EXPECT_EQ(surfaceImage->PixelData()[9] & 0xFFFFFF, 0x336699u);
    auto* plain = dynamic_cast<Brisk::DDImage*>(resources->GetImage("PLAIN"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->HasSurface());

    // A missing manifest fails with the manager's text.
    EXPECT_FALSE(app->mResourceManager->LoadManifest("properties\\missing.xml"));
    EXPECT_NE(app->mResourceManager->ErrorText(), "");
}

// Without the SDL windows there is no engine display: the stand-in is made
// and the reason kept.
TEST(DisplayPortsFallback, WithoutTheWindowsTheStandInIsMade) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "nonexistent", 1);
    auto factory = std::make_unique<PortFactory>();
    PortFactory* made = factory.get();
    BriskAppBase app(std::move(factory));
    if (before) setenv("SDL_VIDEODRIVER", saved.c_str(), 1); else unsetenv("SDL_VIDEODRIVER");
    std::unique_ptr<Brisk::DisplayPort> display = made->MakeDisplay(app);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(dynamic_cast<Brisk::SdlDisplayPort*>(display.get()), nullptr);
    EXPECT_NE(made->DisplayError().find("Failed to start the video system"), std::string::npos)
        << made->DisplayError();
    // Resources then have no engine display to put their images on.
    Brisk::ResourceManager* resources = Brisk::AppResourceManager(app);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(Brisk::AppDisplayInterface(app), nullptr);
}

}  // namespace

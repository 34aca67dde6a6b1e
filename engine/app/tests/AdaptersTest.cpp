// The application object driving the real widget manager, and memory images
// joining the application's live-image set.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/app/ImageRegistryAdapter.h"
#include "engine/app/Widget.h"
#include "engine/app/WidgetManagerAdapter.h"
#include "engine/app/tests/AppTestSupport.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"

namespace {

using apptest::TestWorld;
using Brisk::BriskAppBase;
using Brisk::ImageRegistryAdapter;
using Brisk::MemoryImage;
using Brisk::Widget;

// A display with a screen image in memory and a 16-bit pixel layout.
struct ScreenDisplay : apptest::FakeDisplay, Brisk::ScreenImageSource, Brisk::DisplayFormatSource {
    using FakeDisplay::FakeDisplay;
    std::unique_ptr<MemoryImage> screen;
    std::vector<Brisk::LiveImage*> droppedTextures;
    Brisk::Image* ScreenImage() override {
        if (!screen) {
            screen = std::make_unique<MemoryImage>(nullptr);
            screen->Create(200, 150);
            screen->Clear();
        }
        return screen.get();
    }
    Brisk::PixelFormat DisplayPixelFormat() const override {
        return Brisk::PixelFormat::FromMasks(0xF800, 0x07E0, 0x001F);
    }
    void DropImageTexture(Brisk::LiveImage* image) override { droppedTextures.push_back(image); }
};

class GlueFactory : public apptest::TestFactory {
public:
    explicit GlueFactory(TestWorld& world) : TestFactory(world), world(world) {}
    std::unique_ptr<Brisk::WidgetManagerPort> MakeWidgetManager(BriskAppBase& app) override {
        return std::make_unique<Brisk::WidgetManagerAdapter>(app);
    }
    std::unique_ptr<Brisk::DisplayPort> MakeDisplay(BriskAppBase&) override {
        auto display = std::make_unique<ScreenDisplay>(world.log, world.clock);
        world.display = display.get();
        return display;
    }
    TestWorld& world;
};

class GlueApp : public BriskAppBase {
public:
    explicit GlueApp(TestWorld& world) : BriskAppBase(std::make_unique<GlueFactory>(world)) {}
    ~GlueApp() override { StopWorkerThreads(); }
    int cursorRefreshes = 0;
    void RefreshCursor() override { ++cursorRefreshes; }
    ScreenDisplay* Display() { return static_cast<ScreenDisplay*>(GetDisplay()); }
};

// Records what reaches it and paints itself red.
struct ClickWidget : Widget {
    struct Press {
        int x, y, button, count;
    };
    std::vector<Press> downs;
    int releases = 0;
    bool AcceptsFocus() override { return true; }
    void OnButtonDown(int x, int y, int button, int count) override { downs.push_back({x, y, button, count}); }
    void OnButtonUp(int, int, int, int) override { ++releases; }
    void Paint(Brisk::Graphics* g) override {
        g->SetColor(Brisk::Color(255, 0, 0));
        g->FillRect(0, 0, GetWidth(), GetHeight());
    }
};

// An engine dialog: a widget the application keeps as a dialog.
struct WidgetDialog : Widget, Brisk::DialogPort {
    WidgetDialog(int id, bool modal) : id(id), modal(modal) {}
    int id;
    bool modal;
    int result = -1;
    int DialogId() const override { return id; }
    int Width() const override { return GetWidth(); }
    int PreferredHeight(int width) override { return width / 4; }
    void Resize(int x, int y, int width, int height) override { Reposition(x, y, width, height); }
    bool IsModal() const override { return modal; }
    int Result() const override { return result; }
    void SetResult(int r) override { result = r; }
};

class AdaptersTest : public ::testing::Test {
protected:
    void StartApp() {
        app = std::make_unique<GlueApp>(world);
        app->StartUp();
        manager = Brisk::AppWidgetManager(*app);
        ASSERT_NE(manager, nullptr);
    }
    TestWorld world;
    std::unique_ptr<GlueApp> app;
    Brisk::WidgetManager* manager = nullptr;
};

TEST_F(AdaptersTest, StartUpHandsTheRealManagerItsScreenAndRoutesClicks) {
    StartApp();
    EXPECT_EQ(manager->GetScreenWidth(), app->mWidth);
    EXPECT_EQ(manager->GetScreenHeight(), app->mHeight);
    ASSERT_NE(app->Display()->screen, nullptr);
    EXPECT_EQ(manager->GetScreenImage(), app->Display()->screen.get());

    ClickWidget target;
    target.Reposition(100, 50, 40, 30);
    manager->AppendChild(&target);

    // Clicks in screen coordinates arrive in the widget's own, with the button
    // and count of the click code; the widget takes the focus.
    const struct {
        int code, button, count;
    } clicks[] = {{1, Brisk::BUTTON_LEFT, 1}, {2, Brisk::BUTTON_LEFT, 2}, {-2, Brisk::BUTTON_RIGHT, 2},
                  {3, Brisk::BUTTON_MIDDLE, 1}};
    for (const auto& click : clicks) {
        manager->PointerPressed(112, 61, click.code);
        manager->PointerReleased(112, 61, click.code);
        ASSERT_FALSE(target.downs.empty());
        EXPECT_EQ(target.downs.back().x, 12);
        EXPECT_EQ(target.downs.back().y, 11);
        EXPECT_EQ(target.downs.back().button, click.button) << "code " << click.code;
        EXPECT_EQ(target.downs.back().count, click.count) << "code " << click.code;
    }
    EXPECT_EQ(target.downs.size(), 4u);
    EXPECT_EQ(manager->GetFocusWidget(), &target);

    // A click beside the widget reaches nothing.
    manager->PointerPressed(10, 10, 1);
    manager->PointerReleased(10, 10, 1);
    EXPECT_EQ(target.downs.size(), 4u);

    // The application's update ticks the widget; its draw step paints the
    // widget into the display's screen image and presents it.
    const int ticks = target.GetTickCount();
    app->TickUpdate();
    EXPECT_EQ(target.GetTickCount(), ticks + 1);
    target.SetInvalidated(true);
    const size_t presents = app->Display()->presents.size();
    app->DrawAndPresent();
    EXPECT_EQ(app->Display()->presents.size(), presents + 1);
    const uint32_t* pixels = app->Display()->screen->PixelData();
    EXPECT_EQ(pixels[60 * 200 + 110] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(pixels[10 * 200 + 10] & 0xFFFFFF, 0u);

    manager->DetachChild(&target);
}

TEST_F(AdaptersTest, HoverCursorAndFocusLossReachTheApplication) {
    StartApp();
    ClickWidget target;
    target.SetHoverCursor(true);
    target.Reposition(0, 0, 50, 50);
    manager->AppendChild(&target);

    const int refreshes = app->cursorRefreshes;
    manager->PointerMoved(10, 10);
    EXPECT_EQ(app->mCursorKind, 1);
    EXPECT_GT(app->cursorRefreshes, refreshes);
    manager->PointerMoved(100, 100);
    EXPECT_EQ(app->mCursorKind, 0);

    // Losing the focus while a button is held lets it go on the widget.
    manager->PointerPressed(10, 10, 1);
    EXPECT_EQ(manager->GetPressedWidget(), &target);
    app->mActive = false;
    app->RefreshFocusState();
    EXPECT_FALSE(manager->AppHasFocus());
    EXPECT_EQ(manager->GetPressedWidget(), nullptr);
    EXPECT_EQ(target.releases, 1);
    app->mActive = true;
    app->RefreshFocusState();
    EXPECT_TRUE(manager->AppHasFocus());

    // Without a display image to paint into, detaching the screen leaves none.
    app->GetWidgetManager()->AttachScreenImage(false);
    EXPECT_EQ(manager->GetScreenImage(), nullptr);
    manager->DetachChild(&target);
}

TEST_F(AdaptersTest, WidgetDialogsJoinTheTreeAndTheModalStack) {
    StartApp();
    ClickWidget behind;
    behind.Reposition(0, 0, 800, 600);
    manager->AppendChild(&behind);
    manager->PointerPressed(5, 5, 1);
    manager->PointerReleased(5, 5, 1);
    ASSERT_EQ(manager->GetFocusWidget(), &behind);

    auto* dialog = new WidgetDialog(7, true);
    app->AttachDialog(dialog);  // the application owns it from here
    EXPECT_EQ(dialog->GetBounds(), Brisk::Rect(160, 96, 320, 80));  // on the 640 x 480 screen
    EXPECT_EQ(dialog->GetParent(), manager);
    EXPECT_EQ(manager->GetModalWidget(), dialog);
    EXPECT_NE(manager->GetFocusWidget(), &behind);

    // Nothing reaches the widget behind the modal dialog.
    const size_t before = behind.downs.size();
    manager->PointerPressed(5, 5, 1);
    manager->PointerReleased(5, 5, 1);
    EXPECT_EQ(behind.downs.size(), before);

    EXPECT_TRUE(app->RemoveDialog(7));
    EXPECT_EQ(dialog->GetParent(), nullptr);
    EXPECT_EQ(manager->GetModalWidget(), nullptr);
    EXPECT_TRUE(manager->GetModalStack().empty());
    EXPECT_EQ(manager->GetFocusWidget(), &behind);
    app->ProcessSafeDeletes();  // deletes the dialog

    // Two modal dialogs: removing the lower one leaves the upper one's layer on top.
    auto* lower = new WidgetDialog(1, true);
    auto* upper = new WidgetDialog(2, true);
    app->AttachDialog(lower);
    app->AttachDialog(upper);
    ASSERT_EQ(manager->GetModalStack().size(), 2u);
    app->RemoveDialog(1);
    ASSERT_FALSE(manager->GetModalStack().empty());
    EXPECT_EQ(manager->GetModalStack().back().widget, upper);
    app->RemoveDialog(2);
    app->ProcessSafeDeletes();

    // A dialog that is not a widget is kept by the application only.
    int deletions = 0;
    const size_t children = manager->GetChildren().size();
    app->AttachDialog(new apptest::FakeDialog(3, true, 0, &deletions));
    EXPECT_EQ(manager->GetChildren().size(), children);
    EXPECT_TRUE(manager->GetModalStack().empty());
    EXPECT_TRUE(app->RemoveDialog(3));
    app->ProcessSafeDeletes();
    EXPECT_EQ(deletions, 1);
    manager->DetachChild(&behind);
}

class ImageRegistryTest : public ::testing::Test {
protected:
    ImageRegistryAdapter::Installation installed;
    TestWorld world;
};

TEST_F(ImageRegistryTest, ImagesJoinAndLeaveTheLiveSetOfTheApplication) {
    GlueApp app(world);
    app.StartUp();
    ImageRegistryAdapter& registry = ImageRegistryAdapter::Instance();
    const size_t base = app.LiveImageCount();
    {
        MemoryImage image;
        EXPECT_EQ(image.GetRegistry(), &registry);
        EXPECT_EQ(app.LiveImageCount(), base + 1);
        Brisk::LiveImage* live = registry.LiveImageOf(&image);
        ASSERT_NE(live, nullptr);
        EXPECT_EQ(ImageRegistryAdapter::ImageOf(live), &image);
        {
            MemoryImage copy(image);
            EXPECT_EQ(app.LiveImageCount(), base + 2);
        }
        EXPECT_EQ(app.LiveImageCount(), base + 1);
        app.Display()->droppedTextures.clear();
        // Deleting the image also has the display forget its texture.
        std::unique_ptr<MemoryImage> gone = std::make_unique<MemoryImage>();
        Brisk::LiveImage* goneLive = registry.LiveImageOf(gone.get());
        gone.reset();
        EXPECT_EQ(app.Display()->droppedTextures, std::vector<Brisk::LiveImage*>{goneLive});
    }
    EXPECT_EQ(app.LiveImageCount(), base);
}

TEST_F(ImageRegistryTest, DisplayChangesReachTheImages) {
    GlueApp app(world);
    app.StartUp();
    MemoryImage image;
    const uint32_t pixels[4] = {0xFF102030, 0x80FFFFFF, 0xFF000000, 0x00000000};
    ASSERT_TRUE(image.SetBits(pixels, 2, 2));

    // The layout comes from the display; 3D follows the display's mode.
    EXPECT_EQ(image.DisplayFormat().green.mask, 0x07E0u);
    EXPECT_FALSE(image.GetRegistry()->Is3DAccelerated());
    app.Display()->threeD = true;
    EXPECT_TRUE(image.GetRegistry()->Is3DAccelerated());
    app.Display()->threeD = false;

    // Purged to the display-format copy; a display about to go gets the
    // pixels back and drops the copy; the rebuilt display purges again.
    image.PurgeBits();
    ASSERT_EQ(image.Bits(), nullptr);
    ASSERT_NE(image.NativeAlphaData(), nullptr);
    app.ReleaseImageSurfaces();
    EXPECT_NE(image.Bits(), nullptr);
    EXPECT_EQ(image.NativeAlphaData(), nullptr);
    app.RestoreImages();
    EXPECT_EQ(image.Bits(), nullptr);
    EXPECT_NE(image.NativeAlphaData(), nullptr);

    // Dropping textures reaches the display with the image's entry.
    app.Display()->droppedTextures.clear();
    app.ReleaseImageTextures();
    ASSERT_EQ(app.Display()->droppedTextures.size(), app.LiveImageCount());
}

TEST_F(ImageRegistryTest, ImagesOutsideAnApplicationsLifeTouchNoApplication) {
    // Made before any application: never registered.
    auto early = std::make_unique<MemoryImage>();
    std::unique_ptr<MemoryImage> late;
    {
        GlueApp app(world);
        app.StartUp();
        const size_t base = app.LiveImageCount();
        late = std::make_unique<MemoryImage>();
        EXPECT_EQ(app.LiveImageCount(), base + 1);
        early.reset();
        EXPECT_EQ(app.LiveImageCount(), base + 1);
    }
    // Its application is gone: the image has no entry any more. The next
    // application (with its own installation, maybe at the same address)
    // never sees it, and deleting it touches nothing.
    EXPECT_EQ(ImageRegistryAdapter::Instance().LiveImageOf(late.get()), nullptr);
    ImageRegistryAdapter::Installation nextInstalled;
    GlueApp next(world);
    next.StartUp();
    const size_t base = next.LiveImageCount();
    EXPECT_EQ(ImageRegistryAdapter::Instance().LiveImageOf(late.get()), nullptr);
    late.reset();
    EXPECT_EQ(next.LiveImageCount(), base);
}

TEST(ImageRegistryInstallation, OnlyWhileInstalledIsItTheCurrentRegistry) {
    ASSERT_NE(Brisk::ImageRegistry::Current(), &ImageRegistryAdapter::Instance());
    TestWorld world;
    auto installed = std::make_unique<ImageRegistryAdapter::Installation>();
    {
        ImageRegistryAdapter::Installation inner;
    }
    EXPECT_EQ(Brisk::ImageRegistry::Current(), &ImageRegistryAdapter::Instance());
    GlueApp app(world);
    auto kept = std::make_unique<MemoryImage>();
    EXPECT_EQ(app.LiveImageCount(), 1u);

    // Uninstalled while the application lives: the image leaves its set at
    // once, and deleting it later does not reach the application.
    installed.reset();
    EXPECT_EQ(Brisk::ImageRegistry::Current(), nullptr);
    EXPECT_EQ(app.LiveImageCount(), 0u);
    EXPECT_EQ(ImageRegistryAdapter::Instance().LiveImageOf(kept.get()), nullptr);
    kept.reset();
    EXPECT_EQ(app.LiveImageCount(), 0u);
    // Made now: no registry, no entry.
    MemoryImage unregistered;
    EXPECT_EQ(unregistered.GetRegistry(), nullptr);
    EXPECT_EQ(app.LiveImageCount(), 0u);
}

}  // namespace

// The application driving the objects it owns, on the fake backend: the real
// widget manager (clicks, hover cursors, focus, dialogs, painting into the
// display), the set of live memory images, the resource manager with its
// images on the display and its sounds in the sound manager, and the sound
// manager and music interface on a sound output the test pulls itself.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/app/Widget.h"
#include "engine/app/tests/AppTestSupport.h"
#include "engine/audio/tests/AudioFixtures.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/testing/MessageBoxRecorder.h"

namespace {

using apptest::TestGame;
using apptest::TestWorld;
using Brisk::MemoryImage;
using Brisk::Widget;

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

// The game that counts how often it was asked to pick the cursor, and notes
// the images whose 3D texture it was asked to drop.
struct CursorGame : TestGame {
    using TestGame::TestGame;
    int cursorRefreshes = 0;
    std::vector<MemoryImage*> droppedTextures;
    void RefreshCursor() override {
        ++cursorRefreshes;
        TestGame::RefreshCursor();
    }
    void DropImageTexture(MemoryImage* image) override {
        droppedTextures.push_back(image);
        TestGame::DropImageTexture(image);
    }
};

class OwnedObjects : public ::testing::Test {
protected:
    // A windowed game: a 32-bit display.
    void StartApp(bool windowed = true) {
        game = std::make_unique<CursorGame>(world);
        game->Configure();
        game->mIsWindowed = windowed;
        game->StartUp();
        ASSERT_TRUE(game->mInitialized);
        manager = game->GetWidgetManager();
        manager->DetachChild(&game->probe);  // the probe covers the screen: out of the way
    }
    void TearDown() override { game.reset(); }

    platform::TempFolder folder{"brisk-app-", platform::TempFolder::kEnter};
    platform::MessageBoxRecorder boxes;
    TestWorld world;
    std::unique_ptr<CursorGame> game;
    Brisk::WidgetManager* manager = nullptr;
};

TEST_F(OwnedObjects, StartUpHandsTheManagerTheDisplaysScreenAndRoutesClicks) {
    StartApp();
    EXPECT_EQ(manager->GetScreenWidth(), 800);
    EXPECT_EQ(manager->GetScreenHeight(), 600);
    ASSERT_NE(game->GetDisplay()->GetScreenImage(), nullptr);
    EXPECT_EQ(manager->GetScreenImage(), game->GetDisplay()->GetScreenImage());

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

    // The update ticks the widget; the draw step paints it into the
    // display's screen image and presents that.
    const int ticks = target.GetTickCount();
    game->TickUpdate();
    EXPECT_EQ(target.GetTickCount(), ticks + 1);
    target.SetInvalidated(true);
    const size_t presents = world.presents.size();
    ASSERT_TRUE(game->DrawAndPresent());
    EXPECT_EQ(world.presents.size(), presents + 1);
    const platform::Surface& primary = *game->GetDisplay()->Primary();
    EXPECT_EQ(primary.PixelAt(110, 60) & 0xFFFFFF, 0xFE0000u);  // 32-bit fills keep 254 of 255
    EXPECT_EQ(primary.PixelAt(10, 10) & 0xFFFFFF, 0u);
    manager->DetachChild(&target);
}

TEST_F(OwnedObjects, HoverCursorAndFocusLossReachTheApplication) {
    StartApp();
    ClickWidget target;
    target.SetHoverCursor(true);
    target.Reposition(0, 0, 50, 50);
    manager->AppendChild(&target);

    const int refreshes = game->cursorRefreshes;
    manager->PointerMoved(10, 10);
    EXPECT_EQ(game->mCursorKind, 1);
    EXPECT_GT(game->cursorRefreshes, refreshes);
    manager->PointerMoved(100, 100);
    EXPECT_EQ(game->mCursorKind, 0);

    // Losing the focus while a button is held lets it go on the widget.
    manager->PointerPressed(10, 10, 1);
    EXPECT_EQ(manager->GetPressedWidget(), &target);
    game->mActive = false;
    game->RefreshFocusState();
    EXPECT_FALSE(manager->AppHasFocus());
    EXPECT_EQ(manager->GetPressedWidget(), nullptr);
    EXPECT_EQ(target.releases, 1);
    game->mActive = true;
    game->RefreshFocusState();
    EXPECT_TRUE(manager->AppHasFocus());
    manager->DetachChild(&target);
}

TEST_F(OwnedObjects, WidgetDialogsJoinTheTreeAndTheModalStack) {
    StartApp();
    ClickWidget behind;
    behind.Reposition(0, 0, 800, 600);
    manager->AppendChild(&behind);
    manager->PointerPressed(5, 5, 1);
    manager->PointerReleased(5, 5, 1);
    ASSERT_EQ(manager->GetFocusWidget(), &behind);

    auto* dialog = new apptest::CountedDialog(7, true);
    game->AttachDialog(dialog);  // the application owns it from here
    EXPECT_EQ(dialog->GetBounds(), Brisk::Rect(200, 120, 400, 100));  // on the 800 x 600 screen
    EXPECT_EQ(dialog->GetParent(), manager);
    EXPECT_EQ(manager->GetModalWidget(), dialog);
    EXPECT_NE(manager->GetFocusWidget(), &behind);

    // Nothing reaches the widget behind the modal dialog.
    const size_t before = behind.downs.size();
    manager->PointerPressed(5, 5, 1);
    manager->PointerReleased(5, 5, 1);
    EXPECT_EQ(behind.downs.size(), before);

    EXPECT_TRUE(game->RemoveDialog(7));
    EXPECT_EQ(dialog->GetParent(), nullptr);
    EXPECT_EQ(manager->GetModalWidget(), nullptr);
    EXPECT_TRUE(manager->GetModalStack().empty());
    EXPECT_EQ(manager->GetFocusWidget(), &behind);
    game->ProcessSafeDeletes();  // deletes the dialog

    // Two modal dialogs: removing the lower one leaves the upper one's layer on top.
    auto* lower = new apptest::CountedDialog(1, true);
    auto* upper = new apptest::CountedDialog(2, true);
    game->AttachDialog(lower);
    game->AttachDialog(upper);
    ASSERT_EQ(manager->GetModalStack().size(), 2u);
    game->RemoveDialog(1);
    ASSERT_FALSE(manager->GetModalStack().empty());
    EXPECT_EQ(manager->GetModalStack().back().widget, upper);
    game->RemoveDialog(2);
    game->ProcessSafeDeletes();
    manager->DetachChild(&behind);
}

TEST_F(OwnedObjects, ADialogWaitsInTheLoopUntilItsButtonIsReleased) {
    StartApp();
    Brisk::Dialog* dialog = game->ShowNewDialog(5, true, "Question", "Keep going?", "", 1);
    ASSERT_NE(dialog, nullptr);
    // Half the screen wide, centred, at a fifth of its height, as high as it needs.
    EXPECT_EQ(dialog->GetBounds(), Brisk::Rect(200, 120, 400, dialog->PreferredHeight(400)));
    EXPECT_EQ(manager->GetModalWidget(), dialog);
    // The application's dialogs have plain grey buttons with black labels.
    EXPECT_EQ(dialog->YesButton()->ColorAt(0), Brisk::Color(0, 0, 0, 255));

    const Brisk::Rect yes = dialog->YesButton()->GetBounds();
    int polls = 0;
    world.windows.onPoll = [&] {
        // A few passes later the player clicks "YES".
        if (++polls != 3) return;
        manager->PointerMoved(yes.x + 2, yes.y + 2);
        manager->PointerPressed(yes.x + 2, yes.y + 2, 1);
        manager->PointerReleased(yes.x + 2, yes.y + 2, 1);
    };
    EXPECT_EQ(dialog->WaitForResult(true), 1000);
    EXPECT_GE(polls, 3);
    world.windows.onPoll = nullptr;
    EXPECT_EQ(game->FindDialog(5), nullptr);
    EXPECT_EQ(manager->GetModalWidget(), nullptr);
    game->ProcessSafeDeletes();
}

// ---------------------------------------------------------------- live images

TEST_F(OwnedObjects, ImagesJoinAndLeaveTheLiveSetOfTheApplication) {
    StartApp();
    const size_t base = game->LiveImageCount();
    {
        MemoryImage image;
        EXPECT_EQ(image.GetRegistry(), static_cast<Brisk::ImageRegistry*>(game.get()));
        EXPECT_EQ(game->LiveImageCount(), base + 1);
        EXPECT_TRUE(game->IsLiveImage(&image));
        {
            MemoryImage copy(image);
            EXPECT_EQ(game->LiveImageCount(), base + 2);
        }
        EXPECT_EQ(game->LiveImageCount(), base + 1);
        // Deleting an image also has the display forget its texture.
        auto gone = std::make_unique<MemoryImage>();
        MemoryImage* goneAddress = gone.get();
        game->droppedTextures.clear();
        gone.reset();
        EXPECT_EQ(game->droppedTextures, std::vector<MemoryImage*>{goneAddress});
        // Surface-backed images made without a display take the application's.
        Brisk::DDImage onDisplay;
        EXPECT_EQ(onDisplay.Display(), game->GetDisplay());
        EXPECT_TRUE(game->IsLiveImage(&onDisplay));
    }
    EXPECT_EQ(game->LiveImageCount(), base);
    // Images that belong to no application stay out of the set.
    MemoryImage alone(nullptr);
    EXPECT_EQ(game->LiveImageCount(), base);
}

TEST_F(OwnedObjects, DisplayChangesReachTheImages) {
    StartApp(false);  // full screen: 16-bit R5G6B5
    MemoryImage image;
    const uint32_t pixels[4] = {0xFF102030, 0x80FFFFFF, 0xFF000000, 0x00000000};
    ASSERT_TRUE(image.SetBits(pixels, 2, 2));

    // The layout comes from the display; 3D follows the display's mode.
    EXPECT_EQ(image.DisplayFormat().green.mask, 0x07E0u);
    EXPECT_FALSE(image.GetRegistry()->Is3DAccelerated());
    game->GetDisplay()->Set3D(true);
    EXPECT_TRUE(image.GetRegistry()->Is3DAccelerated());
    game->GetDisplay()->Set3D(false);

    // Purged to the display-format copy; a display about to go gets the
    // pixels back and drops the copy; the rebuilt display purges again.
    image.PurgeBits();
    ASSERT_EQ(image.Bits(), nullptr);
    ASSERT_NE(image.NativeAlphaData(), nullptr);
    game->ReleaseImageSurfaces();
    EXPECT_NE(image.Bits(), nullptr);
    EXPECT_EQ(image.NativeAlphaData(), nullptr);
    game->RestoreImages();
    EXPECT_EQ(image.Bits(), nullptr);
    EXPECT_NE(image.NativeAlphaData(), nullptr);

    // A 3D switch has the display drop the texture of every live image.
    game->droppedTextures.clear();
    game->ReleaseImageTextures();
    EXPECT_EQ(game->droppedTextures.size(), game->LiveImageCount());
    EXPECT_NE(std::find(game->droppedTextures.begin(), game->droppedTextures.end(), &image),
              game->droppedTextures.end());
}

TEST_F(OwnedObjects, ImagesOutsideAnApplicationsLifeTouchNoApplication) {
    // Made before any application: never registered.
    auto early = std::make_unique<MemoryImage>();
    EXPECT_EQ(early->GetRegistry(), nullptr);
    std::unique_ptr<MemoryImage> late;
    {
        TestGame app(world);
        const size_t base = app.LiveImageCount();
        late = std::make_unique<MemoryImage>();
        EXPECT_EQ(app.LiveImageCount(), base + 1);
        early.reset();
        EXPECT_EQ(app.LiveImageCount(), base + 1);
    }
    // Its application is gone: the image no longer reaches it. The next
    // application (maybe at the same address) never sees it, and deleting it
    // touches nothing.
    EXPECT_EQ(late->GetRegistry(), nullptr);
    TestGame next(world);
    const size_t base = next.LiveImageCount();
    EXPECT_FALSE(next.IsLiveImage(late.get()));
    late.reset();
    EXPECT_EQ(next.LiveImageCount(), base);
}

// ---------------------------------------------------------------- resources

TEST_F(OwnedObjects, ResourcesBecomeSurfaceImagesOfTheDisplayAndSoundsOfTheSoundManager) {
    StartApp();
    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(8, 8));
    for (int i = 0; i < 64; ++i) picture.GetBits()[i] = 0xFF336699;
    ASSERT_TRUE(ImageLib::WritePngFile("opaque.png", &picture));
    ASSERT_TRUE(audiotest::WriteFile("click.wav", audiotest::Wav16(1, 22050, std::vector<int16_t>(2205, 3000))));
    FILE* manifest = std::fopen("resources.xml", "w");
    ASSERT_NE(manifest, nullptr);
    std::fputs("<ResourceManifest><Resources id=\"Init\">"
               "<Image id=\"SURFACE\" path=\"opaque.png\" ddsurface=\"true\"/>"
               "<Image id=\"PLAIN\" path=\"opaque.png\" nopal=\"true\"/>"
               "<Sound id=\"CLICK\" path=\"click\" volume=\"0.5\"/>"
               "</Resources></ResourceManifest>",
               manifest);
    std::fclose(manifest);

    Brisk::ResourceManager& resources = *game->mResourceManager;
    ASSERT_TRUE(resources.ParseResourcesFile("resources.xml")) << resources.ErrorText();
    ASSERT_TRUE(resources.LoadResources("Init")) << resources.ErrorText();
    auto* surfaceImage = dynamic_cast<Brisk::DDImage*>(resources.GetImage("SURFACE"));
    ASSERT_NE(surfaceImage, nullptr);
    EXPECT_EQ(surfaceImage->Display(), game->GetDisplay());
    EXPECT_TRUE(surfaceImage->HasSurface());
    EXPECT_EQ(surfaceImage->Bits(), nullptr);  // the surface holds the only copy
    EXPECT_TRUE(surfaceImage->WantsPalette());  // reduced whenever its pixels are made again
    EXPECT_EQ(surfaceImage->PixelData()[9] & 0xFFFFFF, 0x336699u);
    auto* plain = dynamic_cast<Brisk::DDImage*>(resources.GetImage("PLAIN"));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->HasSurface());

    // The sound went into the application's sound manager, with its volume.
    const int sound = resources.GetSound("CLICK");
    ASSERT_GE(sound, 0);
    EXPECT_TRUE(world.sound->HasSound(sound));
    game->PlaySoundEffect(sound);
    EXPECT_GT(world.backend.audio.Loudest(256), 0);
    resources.FreeGroup("Init");
    EXPECT_FALSE(world.sound->HasSound(sound));
}

// ---------------------------------------------------------------- sound and music

TEST_F(OwnedObjects, TheApplicationPlaysSoundsThroughTheRealManager) {
    StartApp();
    Brisk::DSoundManager& sounds = *world.sound;
    ASSERT_TRUE(sounds.HasDevice());
    ASSERT_TRUE(audiotest::WriteFile("click.wav", audiotest::Wav16(1, 44100, std::vector<int16_t>(44100, 8000))));
    ASSERT_TRUE(sounds.LoadSoundFile(0, "click"));
    platform::NullAudioOutput& output = world.backend.audio;
    EXPECT_EQ(output.Loudest(64), 0);

    game->PlaySoundEffect(0, -500);
    auto* instance = static_cast<Brisk::DSoundInstance*>(sounds.GetInstance(0));
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->IsSounding());
    EXPECT_EQ(game->Factory().Audio().Mixer().GetPan(instance->Buffer()), -500);
    EXPECT_GT(output.Loudest(64), 0);
    game->PlaySoundEffect(200);  // nothing loaded there: no new instance
    EXPECT_EQ(sounds.GetInstance(1), nullptr);

    // The effect volume and muting reach the manager's overall volume.
    game->SetSfxVolume(0.5);
    EXPECT_DOUBLE_EQ(sounds.GetOverallVolume(), 0.5);
    game->Mute(false);
    EXPECT_DOUBLE_EQ(sounds.GetOverallVolume(), 0.0);
    EXPECT_EQ(output.Loudest(64), 0);
    game->Unmute(false);
    EXPECT_DOUBLE_EQ(sounds.GetOverallVolume(), 0.5);
    game->SetSystemVolume(0.25);
    EXPECT_NEAR(game->GetSystemVolume(), 0.25, 1e-4);
}

TEST_F(OwnedObjects, TheApplicationDrivesTheRealMusicInterface) {
    StartApp();
    Brisk::BassMusicInterface& music = *world.music;
    platform::AudioMixer& mixer = game->Factory().Audio().Mixer();
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    ASSERT_TRUE(music.LoadMusic(3, "tiny.mod"));

    game->SetMusicVolume(0.4);
    EXPECT_NEAR(mixer.GetMusicVolume(), 0.4, 1e-9);
    game->Mute(true);
    EXPECT_NEAR(mixer.GetMusicVolume(), 0.0, 1e-9);
    game->Unmute(true);

    // Fades advance with the application's update tick.
    music.FadeIn(3, 0, 0.25, false);
    EXPECT_TRUE(music.IsPlaying(3));
    game->TickUpdate();
    ASSERT_NE(music.FindSong(3), nullptr);
    EXPECT_DOUBLE_EQ(music.FindSong(3)->volume, 0.25);
    EXPECT_GT(world.backend.audio.Loudest(4410), 0);

    // Shutting down stops the music; the managers go before the audio system
    // even while a song and a sound are still loaded.
    game->Shutdown();
    EXPECT_FALSE(music.IsPlaying(3));
    game.reset();
    EXPECT_FALSE(world.backend.audio.IsOpen());  // the output stopped with the audio system
}

TEST_F(OwnedObjects, WithoutAnOutputTheApplicationRunsSilent) {
    world.backend.audio.available = false;
    StartApp();
    EXPECT_FALSE(world.sound->HasDevice());
    EXPECT_TRUE(world.sound->LoadSoundFile(0, "missing"));  // succeeds without loading
    game->PlaySoundEffect(0);
    auto* instance = world.sound->GetInstance(0);
    EXPECT_TRUE(instance == nullptr || !instance->IsSounding());
    ASSERT_TRUE(audiotest::WriteFile("tiny.mod", audiotest::TinyMod()));
    EXPECT_FALSE(world.music->LoadMusic(0, "tiny.mod"));
    game->SetMusicVolume(0.3);
    game->TickUpdate();
}

}  // namespace

// The main window's one renderer on SDL's dummy video driver: the presenter
// draws through it (SDL allows one renderer per window), and a window made
// again gets a renderer of its own.
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Surface.h"
#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlWindow.h"

namespace {

TEST(SdlRenderer, ThePresenterSharesTheWindowsRendererAcrossModeSwitches) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    platform::SdlWindow window;
    ASSERT_TRUE(window.Open()) << window.LastError();
    EXPECT_EQ(window.Renderer(), nullptr);  // no window yet

    ASSERT_TRUE(window.CreateMainWindow("test", true, 64, 48, 0, 0));
    SDL_Renderer* first = window.Renderer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(window.Renderer(), first);
    EXPECT_EQ(SDL_GetRenderer(window.Handle()), first);

    platform::SdlPresenter presenter(window);
    platform::Surface frame(64, 48, platform::SurfaceFormat::X8R8G8B8());
    ASSERT_TRUE(presenter.Show(frame));
    EXPECT_EQ(SDL_GetRenderer(window.Handle()), first);  // the presenter made no second one

    // A mode switch makes the window again: its renderer is new, and the
    // presenter's texture on the old one is not touched again.
    const uint32_t generation = window.RendererGeneration();
    ASSERT_TRUE(window.CreateMainWindow("test", false, 64, 48, 0, 0));
    EXPECT_NE(window.RendererGeneration(), generation);
    ASSERT_TRUE(presenter.Show(frame));
    EXPECT_NE(window.Renderer(), nullptr);
    EXPECT_EQ(SDL_GetRenderer(window.Handle()), window.Renderer());

    window.DestroyWindows();
    EXPECT_EQ(window.Renderer(), nullptr);
}

}  // namespace

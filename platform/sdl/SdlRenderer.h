#pragma once
// The one SDL renderer of the main window. The presenter that shows the
// software frames and the device that draws frames on the graphics card both
// use it, so that the window never has two renderers. The window owns it and
// releases it before the window itself goes; the next use after a mode
// switch makes a new one for the new window. Its users drop what they made on
// the old one (their textures, which went with it) when Generation changes.
// Main thread only, like all SDL calls.
//
// A renderer is only worth having on the graphics card. An OpenGL that
// rasterizes on the processor (Mesa's llvmpipe where there is no card) costs
// tens of megabytes of code and most of a second to start, and about a
// quarter of a core to show an idle menu; the window surface shows the same
// frames for a small part of that. The judgements are plain functions of
// what SDL and the window system tell, so that they can be tested without a
// display.
#include <cstdint>
#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace platform {

// What a renderer tells of itself.
struct RendererFacts {
    bool accelerated = false;  // SDL calls it accelerated (it does so for any OpenGL)
    std::string glRenderer;    // OpenGL's renderer name; empty for other renderers
    std::string glDriver;      // the library that answers for OpenGL
};

// What the window system tells before any renderer is made.
struct WindowSystemFacts {
    std::string videoDriver;       // SDL's video driver: "x11", "wayland", "dummy", ...
    bool glx = false;              // X11: the server offers OpenGL (GLX)
    bool directRendering = false;  // X11: the server hands the card to its clients (DRI2, DRI3 or a vendor's GLX)
    bool softwareForced = false;   // LIBGL_ALWAYS_SOFTWARE asks OpenGL to draw on the processor
};

class SdlRenderer {
public:
    SdlRenderer() = default;
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // The renderer of `window`, made on first use (the accelerated one where
    // it can be, else the software one); null without a window or when none
    // can be made. A full-screen window's renderer is asked to wait for the
    // refresh at each present when the monitor runs at 60..100 Hz.
    SDL_Renderer* For(SDL_Window* window);
    // A renderer is made (For makes none).
    bool Exists() const { return mRenderer != nullptr; }
    // The renderer was asked to wait for the refresh (whether it does, its
    // own flags tell).
    bool AskedForVsync() const { return mRenderer != nullptr && mVsync; }
    // Destroys the renderer, with everything made on it; called before its
    // window is destroyed.
    void Release();
    // Changes whenever a renderer is made or destroyed.
    uint32_t Generation() const { return mGeneration; }
    // Whether the renderer made draws on the graphics card (false without one).
    bool OnGraphicsCard();

    // Whether an OpenGL renderer's name (or its driver's) names a rasterizer
    // that runs on the processor: "llvmpipe", "softpipe", "swrast", "Software
    // Rasterizer".
    static bool NamesSoftwareRasterizer(const std::string& name);
    // A renderer draws on the graphics card when SDL calls it accelerated and
    // it is not an OpenGL that rasterizes on the processor.
    static bool OnGraphicsCard(const RendererFacts& facts);
    // Whether a renderer on the graphics card can be had at all. Only an X11
    // server says so before one is made: without OpenGL, or without direct
    // rendering (an X server without a card, such as Xvfb; a remote one),
    // every OpenGL there draws on the processor. SDL's dummy and offscreen
    // drivers have none; other drivers are asked by making the renderer.
    static bool GraphicsCardPossible(const WindowSystemFacts& facts);
    // The facts of a renderer (its OpenGL context is current after it was
    // made or used).
    static RendererFacts FactsOf(SDL_Renderer* renderer);
    // The facts of the window system SDL's video runs on.
    static WindowSystemFacts AskWindowSystem();

private:
    SDL_Window* mBound = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    bool mVsync = false;
    uint32_t mGeneration = 0;
    // OnGraphicsCard's answer for the renderer of mJudged's generation.
    uint32_t mJudged = 0;
    bool mOnCard = false;
};

}  // namespace platform

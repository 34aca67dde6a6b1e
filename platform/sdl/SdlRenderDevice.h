#pragma once
// The render device on SDL's renderer: textured, colour-modulated triangles
// through SDL_RenderGeometry into a target texture the size of the frame.
// Strips and fans become triangle lists, pixel centres are moved from whole
// coordinates (the engine's) to SDL's half-pixel ones, and every texture keeps
// a copy of its texels for read-back. Texture releases from other threads are
// queued and carried out at the next frame or stop, on the main thread.
//
// Two kinds: on the main window's renderer (offered only when that renderer
// draws on the graphics card, SdlRenderer::OnGraphicsCard), or on an own
// software renderer drawing into memory, which needs no window or video
// driver (tests, benchmarks, the self-test in CI). On the window, with the
// presenter it is given, the device shows its target itself.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace platform {

class SdlPresenter;
class SdlWindow;

class SdlRenderDevice : public RenderDevice {
public:
    // `presenter` (not owned, may be null) shows the target in the window.
    explicit SdlRenderDevice(SdlWindow& window, SdlPresenter* presenter = nullptr);
    // A device on SDL's software renderer, drawing into memory.
    static std::unique_ptr<SdlRenderDevice> Software();
    // A device on a renderer made elsewhere (not owned; it must outlive the device).
    static std::unique_ptr<SdlRenderDevice> On(SDL_Renderer* renderer);
    ~SdlRenderDevice() override;
    SdlRenderDevice(const SdlRenderDevice&) = delete;
    SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

    bool Available() const override;
    uint32_t Start(int width, int height) override;
    void Stop() override;
    RenderCaps Caps() const override;
    RenderIdentity Identity() const override;

    uint32_t BeginFrame() override;
    uint32_t EndFrame() override;
    uint32_t Clear(uint32_t argb) override;
    uint32_t CreateTexture(int width, int height, unsigned format, TextureId& out) override;
    uint32_t UploadTexture(TextureId texture, const void* texels, int pitch) override;
    uint32_t ReadTexture(TextureId texture, void* texels, int pitch) const override;
    void ReleaseTexture(TextureId texture) override;
    uint32_t SetTexture(TextureId texture) override;
    uint32_t SetBlend(BlendMode mode) override;
    uint32_t SetLinearFilter(bool linear) override;
    uint32_t Draw(Primitive primitive, const RenderVertex* vertices, int count) override;
    uint32_t ReadPixels(uint32_t* argb, int width, int height, int pitch) override;
    bool CanPresent() const override;
    uint32_t Present() override;

private:
    struct Texture {
        SDL_Texture* handle = nullptr;
        int width = 0;
        int height = 0;
        unsigned format = 0;
        std::vector<uint8_t> texels;
        // The texels with their alpha made opaque, for a renderer that cannot
        // add without the source's alpha; made when first needed.
        SDL_Texture* opaque = nullptr;
    };
    SdlRenderDevice() = default;
    SDL_Renderer* Renderer() const;
    // False (and everything made on the old renderer forgotten) when the
    // renderer was replaced since the device started.
    bool Current();
    void DrainReleases();
    // Draws a four-vertex strip that is an upright rectangle as a copy or a
    // fill; kNotARectangle when it is not one.
    static constexpr uint32_t kNotARectangle = 1;
    uint32_t DrawRectangle(const RenderVertex* quad);
    void DropAll(bool destroy);
    // The texture to draw `t` with in the current blend mode, with the blend
    // mode set on it; `opaqueAlpha` tells that the vertex alpha must be 255
    // (adding without the source's alpha on a renderer that cannot).
    SDL_Texture* Prepare(Texture& t, bool& opaqueAlpha);
    // Sets the current blend mode for untextured drawing; same `opaqueAlpha`.
    void PrepareUntextured(bool& opaqueAlpha);
    static void DestroyTexture(Texture& t);

    SdlWindow* mWindow = nullptr;
    SdlPresenter* mPresenter = nullptr;
    SDL_Surface* mOwnSurface = nullptr;
    SDL_Renderer* mOwnRenderer = nullptr;
    bool mRendererOwned = false;
    uint32_t mGeneration = 0;
    bool mStarted = false;
    SDL_Texture* mTarget = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    std::map<TextureId, Texture> mTextures;
    TextureId mNextId = 0;
    TextureId mCurrent = 0;
    BlendMode mBlend = BlendMode::Blend;
    bool mLinear = false;
    std::mutex mReleaseLock;
    std::vector<TextureId> mReleased;
    std::vector<float> mScratch;
};

}  // namespace platform

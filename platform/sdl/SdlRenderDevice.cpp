/*
 * Draws the engine's lines, triangles and rectangles with an SDL renderer into one ARGB target
 * texture, then hands that texture to the presenter to show. The renderer is either the device's
 * own (a software renderer on a 1x1 surface, or one passed to On) or the window's, which can be
 * remade; Start records the window's renderer generation, and every call checks it through
 * Current, forgetting all textures without destroying them once it changes. Textures keep a
 * processor copy of their texels for reading back and for opaque copies. ReleaseTexture only
 * queues ids under a lock; BeginFrame destroys them. Calls run Start, then BeginFrame, Clear and
 * Draw, EndFrame, Present.
 */
#include "platform/sdl/SdlRenderDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/sdl/SdlPresenter.h"
#include "platform/sdl/SdlWindow.h"

namespace platform {

namespace Codes = DisplayCodes;

namespace {

// Any format but these three maps to unknown, which CreateTexture turns into kInvalidParams.
uint32_t SdlFormat(unsigned format) {
    switch (format) {
        case TextureFormats::kA8R8G8B8: return SDL_PIXELFORMAT_ARGB8888;
        case TextureFormats::kA4R4G4B4: return SDL_PIXELFORMAT_ARGB4444;
        case TextureFormats::kR5G6B5: return SDL_PIXELFORMAT_RGB565;
        default: return SDL_PIXELFORMAT_UNKNOWN;
    }
}

// Only the three formats SdlFormat knows reach here, so 2 means one of the 16-bit ones.
int BytesOf(unsigned format) { return format == TextureFormats::kA8R8G8B8 ? 4 : 2; }

// Adding the source without its alpha: dst = src + dst, the target's alpha kept.
SDL_BlendMode AddOneMode() {
    // A renderer may refuse a composed mode; SDL_SetTextureBlendMode then fails and Prepare falls
    // back to an opaque copy added with SDL_BLENDMODE_ADD.
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

// Any mode but Add and AddOne is drawn as ordinary alpha blending.
SDL_BlendMode SdlBlend(BlendMode mode) {
    switch (mode) {
        case BlendMode::Add: return SDL_BLENDMODE_ADD;
        case BlendMode::AddOne: return AddOneMode();
        default: return SDL_BLENDMODE_BLEND;
    }
}

// Colours are 0xAARRGGBB: 0x80FF0000 gives red 255, green 0, blue 0, alpha 128; engine pixel (3,
// 4) becomes SDL position (3.5, 4.5).
SDL_Vertex ToSdl(const RenderVertex& v) {
    SDL_Vertex s;
    // The engine centres pixels on whole coordinates, SDL on halves.
    s.position.x = v.x + 0.5f;
    s.position.y = v.y + 0.5f;
    s.color.r = uint8_t(v.color >> 16);
    s.color.g = uint8_t(v.color >> 8);
    s.color.b = uint8_t(v.color);
    s.color.a = uint8_t(v.color >> 24);
    s.tex_coord.x = v.u;
    s.tex_coord.y = v.v;
    return s;
}

}  // namespace

// A null presenter leaves CanPresent false, so Present returns kNo3D.
SdlRenderDevice::SdlRenderDevice(SdlWindow& window, SdlPresenter* presenter)
    : mWindow(&window), mPresenter(presenter) {}

// The 1x1 surface only gives the software renderer somewhere to live; drawing goes into the target
// texture Start makes, so its size does not limit frames. If the surface cannot be made the
// renderer stays null and Start returns kNo3D.
std::unique_ptr<SdlRenderDevice> SdlRenderDevice::Software() {
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
    device->mOwnSurface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
    if (device->mOwnSurface) device->mOwnRenderer = SDL_CreateSoftwareRenderer(device->mOwnSurface);
    device->mRendererOwned = true;
    return device;
}

// Only Software sets mRendererOwned, and the destructor destroys only a renderer so marked.
std::unique_ptr<SdlRenderDevice> SdlRenderDevice::On(SDL_Renderer* renderer) {
    std::unique_ptr<SdlRenderDevice> device(new SdlRenderDevice());
    device->mOwnRenderer = renderer;
    return device;
}

// Stop runs first so textures are destroyed while their renderer still exists; the renderer goes
// before the surface it draws on.
SdlRenderDevice::~SdlRenderDevice() {
    Stop();
    if (mOwnRenderer && mRendererOwned) SDL_DestroyRenderer(mOwnRenderer);
    if (mOwnSurface) SDL_FreeSurface(mOwnSurface);
}

// Null when the device has neither its own renderer nor a window.
SDL_Renderer* SdlRenderDevice::Renderer() const {
    if (mOwnRenderer) return mOwnRenderer;
    return mWindow ? mWindow->Renderer() : nullptr;
}

bool SdlRenderDevice::Available() const {
    if (mOwnRenderer) return true;
    // On a window only a renderer on the graphics card is worth it: the
    // software path is faster than SDL's software renderer, and than an
    // OpenGL that rasterizes on the processor (which SDL calls accelerated).
    // Where the window system tells that none can be on the card, none is
    // made: making an OpenGL renderer costs most of a second and its code.
    if (!mWindow || !mWindow->GraphicsCardPossible()) return false;
    SDL_Renderer* renderer = Renderer();
    SDL_RendererInfo info;
    // All drawing goes into a target texture, so a renderer without target textures cannot be
    // used.
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        return false;
    return SdlRenderer::OnGraphicsCard(SdlRenderer::FactsOf(renderer));
}

// Owned renderers are never remade; Start stores generation 0 for them and it is never checked.
bool SdlRenderDevice::Current() {
    if (!mStarted) return false;
    if (mOwnRenderer || !mWindow || mWindow->RendererGeneration() == mGeneration) return true;
    // The renderer went with everything made on it.
    DropAll(false);
    return false;
}

// Queued releases are cleared too, since their ids no longer exist; textures are destroyed only
// when their renderer still lives.
void SdlRenderDevice::DropAll(bool destroy) {
    {
        std::lock_guard<std::mutex> lock(mReleaseLock);
        mReleased.clear();
    }
    for (auto& entry : mTextures)
        if (destroy) DestroyTexture(entry.second);
    mTextures.clear();
    if (destroy && mTarget) SDL_DestroyTexture(mTarget);
    mTarget = nullptr;
    mCurrent = 0;
    mStarted = false;
}

// Stopping first frees the previous target on a restart. Fails with kInvalidParams for a size of
// zero or less, kNo3D without a usable renderer, kOutOfVideoMemory when the target cannot be made.
uint32_t SdlRenderDevice::Start(int width, int height) {
    Stop();
    if (width <= 0 || height <= 0) return Codes::kInvalidParams;
    if (!Available()) return Codes::kNo3D;
    SDL_Renderer* renderer = Renderer();
    mTarget = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!mTarget) return Codes::kOutOfVideoMemory;
    mWidth = width;
    mHeight = height;
    mGeneration = mWindow && !mOwnRenderer ? mWindow->RendererGeneration() : 0;
    mStarted = true;
    // Each start draws with alpha blending and nearest texels until told otherwise.
    mBlend = BlendMode::Blend;
    mLinear = false;
    return Codes::kOk;
}

// When the target is still the render target, the renderer is pointed back at the window before
// the target is destroyed, so nothing is drawn into a freed texture.
void SdlRenderDevice::Stop() {
    if (!mStarted) return;
    const bool alive = mOwnRenderer || !mWindow || mWindow->RendererGeneration() == mGeneration;
    if (alive && Renderer() && SDL_GetRenderTarget(Renderer()) == mTarget) SDL_SetRenderTarget(Renderer(), nullptr);
    DropAll(alive);
}

// Without a renderer the default caps come back. SDL reports 0 for no size limit, which becomes
// 1024.
RenderCaps SdlRenderDevice::Caps() const {
    RenderCaps caps;
    SDL_RendererInfo info;
    SDL_Renderer* renderer = Renderer();
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return caps;
    // 0 means no limit; the engine cuts pictures at 1024 anyway.
    caps.maxTextureWidth = info.max_texture_width > 0 ? info.max_texture_width : 1024;
    caps.maxTextureHeight = info.max_texture_height > 0 ? info.max_texture_height : 1024;
    caps.formats = TextureFormats::kA8R8G8B8 | TextureFormats::kA4R4G4B4 | TextureFormats::kR5G6B5;
    return caps;
}

// The description joins the video driver (or "memory" without one), the renderer's name and, for
// OpenGL, the card's renderer string. SDL's accelerated flag is overruled when the facts place the
// renderer off the card.
RenderIdentity SdlRenderDevice::Identity() const {
    RenderIdentity id;
    SDL_Renderer* renderer = Renderer();
    SDL_RendererInfo info;
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return id;
    const char* video = SDL_GetCurrentVideoDriver();
    id.description = std::string(video ? video : "memory") + " " + (info.name ? info.name : "renderer");
    id.accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    // An OpenGL renderer names the card itself.
    const RendererFacts facts = SdlRenderer::FactsOf(renderer);
    id.driver = facts.glDriver;
    if (!facts.glRenderer.empty()) id.description += " " + facts.glRenderer;
    if (!SdlRenderer::OnGraphicsCard(facts)) id.accelerated = false;
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        // The bytes a desktop pixel takes: an X8R8G8B8 desktop has 24 significant bits in 32.
        id.desktopBits = SDL_BYTESPERPIXEL(mode.format) ? int(SDL_BYTESPERPIXEL(mode.format)) * 8 : 32;
        id.desktopWidth = mode.w;
        id.desktopHeight = mode.h;
    } else {
        // Without video the desktop size falls back to the device's frame size.
        id.desktopWidth = mWidth;
        id.desktopHeight = mHeight;
    }
    return id;
}

// The queue is swapped out under the lock so textures are destroyed without holding it. Unknown
// ids, and a second release of the same id, find no entry and are skipped; a released current
// texture resets drawing to untextured, so Draw never looks up an erased entry.
void SdlRenderDevice::DrainReleases() {
    std::vector<TextureId> released;
    {
        std::lock_guard<std::mutex> lock(mReleaseLock);
        released.swap(mReleased);
    }
    for (TextureId id : released) {
        auto it = mTextures.find(id);
        if (it == mTextures.end()) continue;
        DestroyTexture(it->second);
        if (mCurrent == id) mCurrent = 0;
        mTextures.erase(it);
    }
}

// Releases are only carried out here, at the start of a frame, before drawing resumes into the
// target.
uint32_t SdlRenderDevice::BeginFrame() {
    if (!Current()) return Codes::kSurfaceLost;
    DrainReleases();
    return SDL_SetRenderTarget(Renderer(), mTarget) == 0 ? Codes::kOk : Codes::kSurfaceLost;
}

uint32_t SdlRenderDevice::EndFrame() {
    if (!Current()) return Codes::kSurfaceLost;
    // Drawing goes back to the window until the next BeginFrame.
    SDL_SetRenderTarget(Renderer(), nullptr);
    return Codes::kOk;
}

// Clears whatever is the render target, which is the device's target between BeginFrame and
// EndFrame.
uint32_t SdlRenderDevice::Clear(uint32_t argb) {
    if (!Current()) return Codes::kSurfaceLost;
    SDL_Renderer* r = Renderer();
    SDL_SetRenderDrawColor(r, uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24));
    return SDL_RenderClear(r) == 0 ? Codes::kOk : Codes::kGeneric;
}

// A new texture starts with all-zero texels, uploaded so the SDL texture matches the processor
// copy.
uint32_t SdlRenderDevice::CreateTexture(int width, int height, unsigned format, TextureId& out) {
    out = 0;
    if (!Current()) return Codes::kSurfaceLost;
    const uint32_t sdlFormat = SdlFormat(format);
    if (width <= 0 || height <= 0 || sdlFormat == SDL_PIXELFORMAT_UNKNOWN) return Codes::kInvalidParams;
    Texture t;
    t.handle = SDL_CreateTexture(Renderer(), sdlFormat, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t.handle) return Codes::kOutOfVideoMemory;
    t.width = width;
    t.height = height;
    t.format = format;
    t.texels.assign(size_t(width) * size_t(height) * size_t(BytesOf(format)), 0);
    SDL_UpdateTexture(t.handle, nullptr, t.texels.data(), width * BytesOf(format));
    // Ids start at 1: 0 means no texture to SetTexture and is ignored by ReleaseTexture.
    out = ++mNextId;
    mTextures.emplace(out, std::move(t));
    return Codes::kOk;
}

// Copies height rows of width times bytes from a source whose rows are pitch apart: a 64-wide
// R5G6B5 texture takes 128 bytes of each row, however large the pitch.
uint32_t SdlRenderDevice::UploadTexture(TextureId id, const void* texels, int pitch) {
    if (!Current()) return Codes::kSurfaceLost;
    auto it = mTextures.find(id);
    if (it == mTextures.end() || !texels) return Codes::kInvalidParams;
    Texture& t = it->second;
    const size_t row = size_t(t.width) * size_t(BytesOf(t.format));
    for (int y = 0; y < t.height; ++y)
        std::memcpy(&t.texels[size_t(y) * row], static_cast<const uint8_t*>(texels) + size_t(y) * size_t(pitch), row);
    // The opaque copy was made from the old texels; Prepare remakes it when next needed.
    if (t.opaque) SDL_DestroyTexture(t.opaque);
    t.opaque = nullptr;
    return SDL_UpdateTexture(t.handle, nullptr, t.texels.data(), int(row)) == 0 ? Codes::kOk : Codes::kGeneric;
}

// Reads the processor copy, so no renderer is touched and it works even after the renderer was
// lost.
uint32_t SdlRenderDevice::ReadTexture(TextureId id, void* texels, int pitch) const {
    auto it = mTextures.find(id);
    if (it == mTextures.end() || !texels) return Codes::kInvalidParams;
    const Texture& t = it->second;
    const size_t row = size_t(t.width) * size_t(BytesOf(t.format));
    for (int y = 0; y < t.height; ++y)
        std::memcpy(static_cast<uint8_t*>(texels) + size_t(y) * size_t(pitch), &t.texels[size_t(y) * row], row);
    return Codes::kOk;
}

// Only queued under the lock; BeginFrame or DropAll empties the queue.
void SdlRenderDevice::ReleaseTexture(TextureId id) {
    if (!id) return;
    std::lock_guard<std::mutex> lock(mReleaseLock);
    mReleased.push_back(id);
}

// 0 selects untextured drawing; an id that is not held is refused and the current texture is kept.
uint32_t SdlRenderDevice::SetTexture(TextureId id) {
    if (id && mTextures.find(id) == mTextures.end()) return Codes::kInvalidParams;
    mCurrent = id;
    return Codes::kOk;
}

// Applied at draw time by Prepare and PrepareUntextured.
uint32_t SdlRenderDevice::SetBlend(BlendMode mode) {
    mBlend = mode;
    return Codes::kOk;
}

uint32_t SdlRenderDevice::SetLinearFilter(bool linear) {
    mLinear = linear;
    return Codes::kOk;
}

void SdlRenderDevice::DestroyTexture(Texture& t) {
    if (t.handle) SDL_DestroyTexture(t.handle);
    if (t.opaque) SDL_DestroyTexture(t.opaque);
    t.handle = t.opaque = nullptr;
}

// Sets filtering and blending at each draw. When the renderer refuses the mode only AddOne has a
// fallback: an ARGB copy with alpha 255, added with SDL_BLENDMODE_ADD, which weights the source
// colour by its alpha, so the whole colour is added.
SDL_Texture* SdlRenderDevice::Prepare(Texture& t, bool& opaqueAlpha) {
    opaqueAlpha = false;
    SDL_SetTextureScaleMode(t.handle, mLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    if (SDL_SetTextureBlendMode(t.handle, SdlBlend(mBlend)) == 0) return t.handle;
    if (mBlend != BlendMode::AddOne) return nullptr;
    // The renderer cannot leave the source's alpha out (SDL's software one):
    // the same texels made opaque, added with their alpha, add them whole.
    opaqueAlpha = true;
    if (!t.opaque) {
        std::vector<uint32_t> argb(size_t(t.width) * size_t(t.height));
        for (size_t i = 0; i < argb.size(); ++i) {
            const uint8_t* p = &t.texels[i * size_t(BytesOf(t.format))];
            uint32_t c;
            if (t.format == TextureFormats::kA8R8G8B8) {
                // The stored word's low three bytes are blue, green and red; its alpha is dropped.
                c = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            } else {
                const uint32_t w = uint32_t(p[0]) | uint32_t(p[1]) << 8;
                if (t.format == TextureFormats::kA4R4G4B4)
                    c = ((w >> 8) & 0xF) * 0x110000 | ((w >> 4) & 0xF) * 0x1100 | (w & 0xF) * 0x11;
                else  // widened by repeating the top bits, as the renderers do
                    c = ((w >> 8) & 0xF8) << 16 | ((w >> 13) & 0x7) << 16 | ((w >> 3) & 0xFC) << 8 |
                        ((w >> 9) & 0x3) << 8 | ((w << 3) & 0xF8) | ((w >> 2) & 0x7);
            }
            argb[i] = 0xFF000000u | c;
        }
        // Made once and kept until UploadTexture or the texture's destruction.
        t.opaque = SDL_CreateTexture(Renderer(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, t.width, t.height);
        if (!t.opaque || SDL_UpdateTexture(t.opaque, nullptr, argb.data(), t.width * 4) != 0) return nullptr;
    }
    SDL_SetTextureScaleMode(t.opaque, mLinear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    return SDL_SetTextureBlendMode(t.opaque, SDL_BLENDMODE_ADD) == 0 ? t.opaque : nullptr;
}

// A refused AddOne becomes additive with callers forcing alpha to 255; any other refused mode
// becomes alpha blending.
void SdlRenderDevice::PrepareUntextured(bool& opaqueAlpha) {
    SDL_Renderer* r = Renderer();
    opaqueAlpha = false;
    if (SDL_SetRenderDrawBlendMode(r, SdlBlend(mBlend)) == 0) return;
    opaqueAlpha = mBlend == BlendMode::AddOne;
    SDL_SetRenderDrawBlendMode(r, opaqueAlpha ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
}

// Fails with kSurfaceLost when the renderer is not current, kUnsupported when a texture cannot be
// blended as asked.
uint32_t SdlRenderDevice::Draw(Primitive primitive, const RenderVertex* vertices, int count) {
    if (!Current()) return Codes::kSurfaceLost;
    if (!vertices || count < 0) return Codes::kInvalidParams;
    SDL_Renderer* r = Renderer();
    if (primitive == Primitive::LineStrip) {
        // Too few vertices draw nothing and still succeed.
        if (count < 2) return Codes::kOk;
        bool opaqueAlpha = false;
        PrepareUntextured(opaqueAlpha);
        const uint32_t c = vertices[0].color;
        // A line strip takes the first vertex's colour for every segment and draws no texture.
        SDL_SetRenderDrawColor(r, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), opaqueAlpha ? 255 : uint8_t(c >> 24));
        // Lines name pixels by whole coordinates in both conventions.
        std::vector<SDL_FPoint> points(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) points[size_t(i)] = SDL_FPoint{vertices[i].x, vertices[i].y};
        return SDL_RenderDrawLinesF(r, points.data(), count) == 0 ? Codes::kOk : Codes::kGeneric;
    }
    if (count < 3) return Codes::kOk;
    // Four-vertex strips are tried as one rectangle first; anything else falls through to
    // triangles.
    if (primitive == Primitive::TriangleStrip && count == 4) {
        const uint32_t result = DrawRectangle(vertices);
        if (result != kNotARectangle) return result;
    }
    std::vector<SDL_Vertex> list;
    // Enough for any primitive: a strip or fan of n vertices makes n - 2 triangles.
    list.reserve(size_t(count) * 3);
    switch (primitive) {
        case Primitive::TriangleList:
            // Vertices past the last whole triangle are ignored: 7 vertices make 2 triangles.
            for (int i = 0; i + 2 < count; i += 3)
                for (int k = 0; k < 3; ++k) list.push_back(ToSdl(vertices[i + k]));
            break;
        case Primitive::TriangleStrip:
            // Triangle i takes vertices i, i + 1 and i + 2: 5 vertices make 3 triangles.
            for (int i = 0; i + 2 < count; ++i)
                for (int k = 0; k < 3; ++k) list.push_back(ToSdl(vertices[i + k]));
            break;
        default:  // fan
            // 5 vertices make (0, 1, 2), (0, 2, 3) and (0, 3, 4).
            for (int i = 1; i + 1 < count; ++i) {
                list.push_back(ToSdl(vertices[0]));
                list.push_back(ToSdl(vertices[i]));
                list.push_back(ToSdl(vertices[i + 1]));
            }
            break;
    }
    SDL_Texture* texture = nullptr;
    bool opaqueAlpha = false;
    if (mCurrent) {
        // mCurrent always names a held texture: SetTexture checks it, and DrainReleases and
        // DropAll reset it.
        texture = Prepare(mTextures[mCurrent], opaqueAlpha);
        if (!texture) return Codes::kUnsupported;
    } else {
        PrepareUntextured(opaqueAlpha);
    }
    // Vertex alpha would weight the added colour, so the fallback adds with alpha 255.
    if (opaqueAlpha)
        for (SDL_Vertex& v : list) v.color.a = 255;
    return SDL_RenderGeometry(r, texture, list.data(), int(list.size()), nullptr, 0) == 0 ? Codes::kOk
                                                                                        : Codes::kGeneric;
}

// Returns kNotARectangle whenever the four vertices do not qualify, so Draw uses triangles
// instead.
uint32_t SdlRenderDevice::DrawRectangle(const RenderVertex* q) {
    // A strip (x0, y0), (x0, y1), (x1, y0), (x1, y1) of one colour, with the
    // texture upright and unmirrored, is a rectangle copy or fill: the
    // fastest path everywhere, and exact on SDL's software renderer, whose
    // triangles map texture coordinates onto texel indices instead.
    const uint32_t c = q[0].color;
    if (q[1].color != c || q[2].color != c || q[3].color != c) return kNotARectangle;
    // (10, 20), (10, 50), (40, 20), (40, 50) qualifies and gives dst {10.5, 20.5, 30, 30}.
    if (q[0].x != q[1].x || q[2].x != q[3].x || q[0].y != q[2].y || q[1].y != q[3].y) return kNotARectangle;
    // Mirrored or empty rectangles are left to the triangles.
    if (!(q[2].x > q[0].x && q[1].y > q[0].y)) return kNotARectangle;
    SDL_Renderer* r = Renderer();
    const SDL_FRect dst{q[0].x + 0.5f, q[0].y + 0.5f, q[2].x - q[0].x, q[1].y - q[0].y};
    bool opaqueAlpha = false;
    if (!mCurrent) {
        PrepareUntextured(opaqueAlpha);
        SDL_SetRenderDrawColor(r, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), opaqueAlpha ? 255 : uint8_t(c >> 24));
        return SDL_RenderFillRectF(r, &dst) == 0 ? Codes::kOk : Codes::kGeneric;
    }
    if (q[0].u != q[1].u || q[2].u != q[3].u || q[0].v != q[2].v || q[1].v != q[3].v) return kNotARectangle;
    if (!(q[2].u > q[0].u && q[1].v > q[0].v)) return kNotARectangle;
    Texture& t = mTextures[mCurrent];
    // u from 0.25 to 0.75 on a 64-texel texture gives src x 16 and width 32.
    const float fx = q[0].u * float(t.width), fy = q[0].v * float(t.height);
    const float fw = (q[2].u - q[0].u) * float(t.width), fh = (q[1].v - q[0].v) * float(t.height);
    const SDL_Rect src{int(std::lround(fx)), int(std::lround(fy)), int(std::lround(fw)), int(std::lround(fh))};
    // Only whole texel rectangles: a fraction needs the triangles.
    if (std::fabs(fx - float(src.x)) > 1e-3f || std::fabs(fy - float(src.y)) > 1e-3f ||
        std::fabs(fw - float(src.w)) > 1e-3f || std::fabs(fh - float(src.h)) > 1e-3f || src.w <= 0 || src.h <= 0)
        return kNotARectangle;
    SDL_Texture* texture = Prepare(t, opaqueAlpha);
    if (!texture) return Codes::kUnsupported;
    // The vertex colour modulates the copy; both mods are reset after it because Prepare does not
    // reset them and later copies would keep the tint.
    SDL_SetTextureColorMod(texture, uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    SDL_SetTextureAlphaMod(texture, opaqueAlpha ? 255 : uint8_t(c >> 24));
    const int result = SDL_RenderCopyF(r, texture, &src, &dst);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return result == 0 ? Codes::kOk : Codes::kGeneric;
}

// Reads the target even outside a frame by switching to it and back. The area is clipped to the
// device size: asking 800x600 of a 640x480 device reads 640x480 and leaves the rest of the buffer
// untouched. Alpha comes back as 255.
uint32_t SdlRenderDevice::ReadPixels(uint32_t* argb, int width, int height, int pitch) {
    if (!Current()) return Codes::kSurfaceLost;
    if (!argb) return Codes::kInvalidParams;
    SDL_Renderer* r = Renderer();
    SDL_Texture* previous = SDL_GetRenderTarget(r);
    if (previous != mTarget) SDL_SetRenderTarget(r, mTarget);
    const SDL_Rect area{0, 0, std::min(width, mWidth), std::min(height, mHeight)};
    const int result = SDL_RenderReadPixels(r, &area, SDL_PIXELFORMAT_ARGB8888, argb, pitch);
    if (previous != mTarget) SDL_SetRenderTarget(r, previous);
    if (result != 0) return Codes::kGeneric;
    for (int y = 0; y < area.h; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(argb) + size_t(y) * size_t(pitch));
        for (int x = 0; x < area.w; ++x) row[x] |= 0xFF000000u;
    }
    return Codes::kOk;
}

// Only a device on a window's own renderer, with a presenter, can show its target.
bool SdlRenderDevice::CanPresent() const { return mPresenter && mWindow && !mOwnRenderer; }

uint32_t SdlRenderDevice::Present() {
    if (!CanPresent()) return Codes::kNo3D;
    if (!Current()) return Codes::kSurfaceLost;
    // The target must not be the render target while the presenter copies it to the window.
    if (SDL_GetRenderTarget(Renderer()) != nullptr) SDL_SetRenderTarget(Renderer(), nullptr);
    // Any failure to show is reported as kSurfaceLost.
    return mPresenter->ShowTexture(mTarget, mWidth, mHeight) ? Codes::kOk : Codes::kSurfaceLost;
}

}  // namespace platform

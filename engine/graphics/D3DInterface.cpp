/*
 * Draws through a platform render device on behalf of a display host. Images are kept as textures
 * split into a grid of pieces sized by the device limits, and rebuilt when an image changes. Init
 * starts the device. Each drawing call opens a frame lazily through OpenScene, prepares the
 * image's textures (PrepareImageTexture, then BuildTextures, then UploadPiece), sets blending and
 * filtering, and turns the call into vertex lists. Device failures go through CheckDXError, which
 * keeps the latest error text and hands the first error after each start to the host. Cleanup ends
 * the frame and releases every tracked image's textures.
 */
#include "engine/graphics/D3DInterface.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

#include "engine/graphics/DXErrorName.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/PolygonClipper.h"
#include "engine/rasterizer/Rasterizer.h"

namespace Brisk {

using platform::BlendMode;
using platform::Primitive;
using platform::RenderVertex;
using platform::Succeeded;
namespace TF = platform::TextureFormats;

namespace {

// Triangles per flush in DrawTexturedTriangles. It is also the starting capacity for polygons that
// clipping may grow.
constexpr int kTriangleBatch = 100;

RenderVertex Vertex(float x, float y, uint32_t color, float u, float v) {
    RenderVertex r;
    r.x = x;
    r.y = y;
    r.color = color;
    r.u = u;
    r.v = v;
    return r;
}

// The texture set is stored on the image as untyped texture data and cast back here. It is null
// until the image is first prepared.
ImageTextureSet* SetOf(MemoryImage* image) { return static_cast<ImageTextureSet*>(image->GetTextureData()); }

}  // namespace

// A null host falls back to the member default host, so mHost is never null.
D3DInterface::D3DInterface(platform::RenderDevice* device, DisplayHost* host)
    : mDevice(device), mHost(host ? host : &mDefaultHost) {}

D3DInterface::~D3DInterface() { Cleanup(); }

// Color channels are not clamped, so each one is forced into 0..255 before packing. Color(300, 0,
// 0, 128) packs to 0x80FF0000.
uint32_t D3DInterface::DeviceColor(const Color& c) {
    auto clamp = [](int v) { return uint32_t(std::min(std::max(v, 0), 255)); };
    return clamp(c.alpha) << 24 | clamp(c.red) << 16 | clamp(c.green) << 8 | clamp(c.blue);
}

// Returns true on failure, so callers can write `if (CheckDXError(...)) return`. The text always
// holds the latest error.
bool D3DInterface::CheckDXError(uint32_t result, const char* step) {
    if (Succeeded(result)) return false;
    mErrorText = std::string(step) + ": " + DXErrorName(result);
    // A failing device may fail every call of a frame: the settings get the
    // first error after each start only.
    if (!mErrorStored) {
        mErrorStored = true;
        mHost->StoreRuntimeError(mErrorText);
    }
    return true;
}

bool D3DInterface::Init(int width, int height) {
    mErrorText.clear();
    mWidth = width;
    mHeight = height;
    return StartDevice();
}

// Clearing mErrorStored lets each start report its own first error.
bool D3DInterface::StartDevice() {
    mStarted = false;
    mErrorStored = false;
    if (!mDevice) {
        CheckDXError(platform::DisplayCodes::kNo3D, "QueryInterface IID_IDirect3D7");
        return false;
    }
    if (CheckDXError(mDevice->Start(mWidth, mHeight), "CreateDevice IID_IDirect3DHALDevice")) return false;
    const platform::RenderCaps caps = mDevice->Caps();
    // The limits decide the piece size used when textures are built.
    mLimits = TextureLimits::FromCaps(caps);
    mLinear = false;
    // The device keeps no palettes: palette pictures use a colour format.
    mFormats = caps.formats & ~TF::kPalette;
    mStarted = true;
    mSceneOpen = false;
    // A black frame is cleared and presented once. A failed begin here does not stop the start.
    if (Succeeded(mDevice->BeginFrame())) {
        mDevice->Clear(0xFF000000u);
        mDevice->EndFrame();
    }
    return true;
}

void D3DInterface::Cleanup() {
    EndScene();
    mErrorText.clear();
    // Loops over a copy, because ForgetImageTexture erases from mTextured.
    for (MemoryImage* image : std::set<MemoryImage*>(mTextured)) ForgetImageTexture(image);
    mTextured.clear();
    mStarted = false;
}

// Opens at most one frame at a time. A minimized host, or a stopped or missing device, means no
// drawing. A failed begin marks the render target lost for the host, and the next successful open
// clears that mark.
bool D3DInterface::OpenScene() {
    if (!mStarted || !mDevice || mHost->IsMinimized()) return false;
    if (mSceneOpen) return true;
    if (!Succeeded(mDevice->BeginFrame())) {
        mRenderTargetLost = true;
        mHost->SetRenderTargetLost(true);
        return false;
    }
    // A new frame starts with normal blending, point filtering and no texture. mLinear is reset to
    // match, so SetLinearFilter's cached state stays true.
    mDevice->SetBlend(BlendMode::Blend);
    mDevice->SetLinearFilter(false);
    mDevice->SetTexture(0);
    mSceneOpen = true;
    mLinear = false;
    if (mRenderTargetLost) mHost->SetRenderTargetLost(false);
    mRenderTargetLost = false;
    return true;
}

void D3DInterface::EndScene() {
    if (!mSceneOpen) return;
    mSceneOpen = false;
    if (mDevice) mDevice->EndFrame();
}

void D3DInterface::ApplyBlendMode(int drawMode) {
    // Only the additive draw mode differs; every other mode blends normally.
    mDevice->SetBlend(drawMode == DRAWMODE_ADDITIVE ? BlendMode::Add : BlendMode::Blend);
}

void D3DInterface::SetLinearFilter(bool linear) {
    // The device call is skipped when the filter is already set. OpenScene and StartDevice reset
    // the cached value.
    if (linear == mLinear) return;
    mLinear = linear;
    CheckDXError(mDevice->SetLinearFilter(linear),
                 linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point");
}

int64_t D3DInterface::TextureMemory() const {
    int64_t total = 0;
    // Adds the bytes each tracked image's set counted when its textures were created.
    for (MemoryImage* image : mTextured)
        if (const ImageTextureSet* set = SetOf(image)) total += set->textureMemory;
    return total;
}

// ---------------------------------------------------------------- textures

bool D3DInterface::PrepareImageTexture(MemoryImage* image) {
    // Empty images, or a missing device, get no textures.
    if (!image || !mDevice || image->mWidth <= 0 || image->mHeight <= 0) return false;
    ImageTextureSet* set = SetOf(image);
    bool purge = false;
    // On an image's first preparation, a new set is attached, the image is tracked here so Cleanup
    // can release it, and its wish to purge pixels is read.
    if (!set) {
        set = new ImageTextureSet();
        image->SetTextureData(set, this);
        mTextured.insert(image);
        purge = image->WantsPurge();
    }
    // Rebuilds when the textures were never made or a build failed (format 0), or when the size,
    // change count or texture flags no longer match the image.
    if (set->format == 0 || set->width != image->mWidth || set->height != image->mHeight ||
        set->changeCount != image->ChangeCount() || set->flags != image->GetTextureFlags()) {
        if (!BuildTextures(image, *set)) return false;
    }
    // Purges only after the first preparation, once the upload has copied the pixels.
    if (purge) image->PurgeBits();
    return set->format != 0;
}

bool D3DInterface::BuildTextures(MemoryImage* image, ImageTextureSet& set) {
    image->DeleteSoftwareCaches();
    image->CheckAlpha();
    const int flags = image->GetTextureFlags();
    // The texel format depends on alpha, transparency, palette use, the flags, and the formats the
    // device offers.
    const unsigned format =
        TextureTexels::ChooseFormat(image->HasAlpha(), image->HasTrans(), image->IsPalettized(), flags, mFormats);
    const bool remake = set.width != image->mWidth || set.height != image->mHeight || set.format != format ||
                        set.flags != flags || set.pieces.empty();
    // Pieces are recreated only when the layout or format changes. Otherwise the existing textures
    // are refilled in place.
    if (remake) {
        set.Release(*mDevice);
        set.CreatePieces(mLimits, image->mWidth, image->mHeight, flags);
    }
    set.format = format;
    const int bytes = TextureTexels::BytesPerTexel(format);
    for (int j = 0; j < set.piecesY; ++j) {
        for (int i = 0; i < set.piecesX; ++i) {
            // Pieces are stored row by row: with 3 pieces across, piece (1, 2) is at index 7.
            ImageTextureSet::Piece& p = set.pieces[size_t(j) * size_t(set.piecesX) + size_t(i)];
            if (!p.texture) {
                CheckDXError(mDevice->SetTexture(0), "SetTexture NULL");
                platform::TextureId id = 0;
                // A texture that cannot be made is an error like any other,
                // so the display leaves 3D at the next present.
                if (CheckDXError(mDevice->CreateTexture(p.textureWidth, p.textureHeight, format, id),
                                 "CreateSurface Texture") ||
                    !id) {
                    // Format 0 makes PrepareImageTexture report failure and rebuild on its next
                    // call.
                    set.format = 0;
                    return false;
                }
                p.texture = id;
                // Memory is counted at the full texture size, which may exceed the piece's area:
                // 256x256 at 4 bytes adds 262144.
                set.textureMemory += int64_t(p.textureWidth) * p.textureHeight * bytes;
            }
            if (!UploadPiece(image, set, i, j)) {
                set.format = 0;
                return false;
            }
        }
    }
    // The image's size, change count and flags are recorded only after every piece has been
    // uploaded.
    set.width = image->mWidth;
    set.height = image->mHeight;
    set.changeCount = image->ChangeCount();
    set.flags = flags;
    return true;
}

bool D3DInterface::UploadPiece(MemoryImage* image, const ImageTextureSet& set, int i, int j) {
    const ImageTextureSet::Piece& p = set.pieces[size_t(j) * size_t(set.piecesX) + size_t(i)];
    int x, y, w, h;
    set.PieceArea(i, j, x, y, w, h);
    const int bytes = TextureTexels::BytesPerTexel(set.format);
    const int pitch = p.textureWidth * bytes;
    // The buffer covers the whole texture and starts zeroed, so texels beyond the piece's image
    // area stay 0.
    std::vector<uint8_t> texels(size_t(pitch) * size_t(p.textureHeight), 0);
    const uint32_t* bits = image->Bits();
    const uint32_t* table = image->ColorTable();
    const uint8_t* indices = image->ColorIndices();
    // Pixels come from the 32-bit bits, else from the colour table with its indices, else from
    // PixelData.
    if (!bits && !(table && indices)) bits = image->PixelData();
    // With no pixel source at all, the upload counts as a device error.
    if (!bits && !(table && indices)) return !CheckDXError(platform::DisplayCodes::kGeneric, "Lock Texture");
    const size_t stride = size_t(image->mWidth);
    for (int r = 0; r < h; ++r) {
        uint8_t* out = texels.data() + size_t(r) * size_t(pitch);
        // Image rows are mWidth pixels apart; base is the first pixel of the piece's row r.
        const size_t base = size_t(y + r) * stride + size_t(x);
        for (int c = 0; c < w; ++c) {
            const uint32_t argb = bits ? bits[base + size_t(c)] : table[indices[base + size_t(c)]];
            const uint32_t t = TextureTexels::ToTexel(argb, set.format);
            // Each texel is written low byte first: at 2 bytes, 0x1234 becomes 0x34 then 0x12.
            for (int b = 0; b < bytes; ++b) out[c * bytes + b] = uint8_t(t >> (8 * b));
        }
    }
    return !CheckDXError(mDevice->UploadTexture(p.texture, texels.data(), pitch), "Lock Texture");
}

void D3DInterface::ForgetImageTexture(MemoryImage* image) {
    if (!image) return;
    std::unique_lock<platform::RecursiveLock> guard;
    // The display lock, when one is set, is held while the textures are released. A default
    // unique_lock holds nothing.
    if (mDisplayLock) guard = std::unique_lock<platform::RecursiveLock>(*mDisplayLock);
    if (ImageTextureSet* set = SetOf(image)) {
        if (mDevice) set->Release(*mDevice);
        delete set;
        image->SetTextureData(nullptr);
    }
    // The image leaves the tracked set even when it had no textures.
    mTextured.erase(image);
}

bool D3DInterface::ReadTextureBits(MemoryImage* image, uint32_t* bits) {
    const ImageTextureSet* set = image ? SetOf(image) : nullptr;
    // Reads back only when the textures match the image's current size.
    if (!set || !mDevice || set->width != image->mWidth || set->height != image->mHeight) return false;
    return set->ReadBack(*mDevice, bits);
}

// ---------------------------------------------------------------- drawing

void D3DInterface::Draw(Primitive primitive, const Vertices& vertices, const char* step) {
    CheckDXError(mDevice->Draw(primitive, vertices.data(), int(vertices.size())), step);
}

ImageTextureSet* D3DInterface::BeginTextured(MemoryImage* image, int drawMode, bool linear) {
    // Returns null when no frame can open or the textures cannot be prepared; the blend and filter
    // are set only on success.
    if (!OpenScene() || !PrepareImageTexture(image)) return nullptr;
    ApplyBlendMode(drawMode);
    SetLinearFilter(linear);
    return SetOf(image);
}

bool D3DInterface::BeginUntextured(int drawMode) {
    if (!OpenScene()) return false;
    ApplyBlendMode(drawMode);
    return !CheckDXError(mDevice->SetTexture(0), "SetTexture NULL");
}

void D3DInterface::DrawPieces(ImageTextureSet& set, const Rect& src, const Color& color, const Matrix3x3* matrix,
                              float originX, float originY, float x, float y, const Rect* clip) {
    // The source is first cut to the texture's size. Then only the pieces it covers are visited:
    // with pieceWidth 256 and x 200 width 100, columns 0 through (299/256)=1.
    const Rect inside = src.Intersection(Rect(0, 0, set.width, set.height));
    if (inside.width <= 0 || inside.height <= 0) return;
    const uint32_t argb = DeviceColor(color);
    const int j0 = inside.y / set.pieceHeight, j1 = (inside.y + inside.height - 1) / set.pieceHeight;
    const int i0 = inside.x / set.pieceWidth, i1 = (inside.x + inside.width - 1) / set.pieceWidth;
    Vertices quad(4);
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const ImageTextureSet::Piece& p = set.pieces[size_t(j) * size_t(set.piecesX) + size_t(i)];
            int px, py, pw, ph;
            set.PieceArea(i, j, px, py, pw, ph);
            const Rect part = inside.Intersection(Rect(px, py, pw, ph));
            if (part.width <= 0 || part.height <= 0) continue;
            // u and v are relative to the piece's texture, which can be wider than its area: x
            // from 0 to 100 in a 128-wide texture gives u1 = 0.78125.
            const float u0 = float(part.x - px) / float(p.textureWidth);
            const float u1 = float(part.x - px + part.width) / float(p.textureWidth);
            const float v0 = float(part.y - py) / float(p.textureHeight);
            const float v1 = float(part.y - py + part.height) / float(p.textureHeight);
            // Screen positions are taken from the source rectangle's corner, then moved by the
            // origin offset.
            const float sx0 = originX + float(part.x - src.x), sy0 = originY + float(part.y - src.y);
            const float sx1 = sx0 + float(part.width), sy1 = sy0 + float(part.height);
            // The corners in strip order are top-left, bottom-left, top-right, bottom-right, which
            // gives two triangles.
            quad[0] = Vertex(sx0, sy0, argb, u0, v0);
            quad[1] = Vertex(sx0, sy1, argb, u0, v1);
            quad[2] = Vertex(sx1, sy0, argb, u1, v0);
            quad[3] = Vertex(sx1, sy1, argb, u1, v1);
            if (CheckDXError(mDevice->SetTexture(p.texture), "SetTexture gTexture")) continue;
            if (!matrix) {
                // The half-pixel shift matches Direct3D's pixel centres at whole coordinates, as
                // in FillRect.
                for (RenderVertex& v : quad) v.x += x - 0.5f, v.y += y - 0.5f;
                Draw(Primitive::TriangleStrip, quad, "DrawPrimitive (Tri) 1");
                continue;
            }
            Vertices corners = quad;
            bool allInside = true;
            for (RenderVertex& v : corners) {
                const Matrix3x3::Point m = matrix->TransformPoint({v.x, v.y});
                v.x = m.x + x - 0.5f;
                v.y = m.y + y - 0.5f;
                // The clip test is half-open. A quad whose corners all fall inside is drawn as a
                // strip with no clipping.
                if (clip && !(v.x >= float(clip->x) && v.y >= float(clip->y) && v.x < float(clip->x + clip->width) &&
                              v.y < float(clip->y + clip->height)))
                    allInside = false;
            }
            if (!clip || allInside) {
                Draw(Primitive::TriangleStrip, corners, "DrawPrimitive (Tri) 3");
                continue;
            }
            Vertices polygon;
            polygon.reserve(kTriangleBatch);
            // The strip order is turned into ring order 0,1,3,2, so the clipper gets the quad's
            // outline, which is then drawn as a fan.
            polygon = {corners[0], corners[1], corners[3], corners[2]};
            PolygonClipper::ClipToRect(polygon, float(clip->x), float(clip->y), float(clip->x + clip->width),
                                       float(clip->y + clip->height));
            if (polygon.size() >= 3) Draw(Primitive::TriangleFan, polygon, "DrawPrimitive (Tri) 2");
        }
    }
}

void D3DInterface::DrawTexturedAt(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
                                  int drawMode, bool linear) {
    ImageTextureSet* set = BeginTextured(image, drawMode, linear);
    if (set) DrawPieces(*set, srcRect, color, nullptr, 0.0f, 0.0f, x, y, nullptr);
}

void D3DInterface::DrawTexturedMatrix(MemoryImage* image, const Rect& srcRect, const Color& color, int drawMode,
                                      const Rect* clip, const Matrix3x3& matrix, bool linear, float x, float y,
                                      bool centred) {
    ImageTextureSet* set = BeginTextured(image, drawMode, linear);
    if (!set) return;
    // A centred draw puts the source's middle at the matrix origin: width 10 gives ox = 0.5 - 5 =
    // -4.5.
    const float ox = centred ? 0.5f - float(srcRect.width) / 2.0f : 0.0f;
    const float oy = centred ? 0.5f - float(srcRect.height) / 2.0f : 0.0f;
    DrawPieces(*set, srcRect, color, &matrix, ox, oy, x, y, clip);
}

void D3DInterface::DrawTrianglePieces(ImageTextureSet& set, Vertices& triangle) {
    // The caller scales u and v by maxU and maxV, so their integer part counts pieces. The
    // bounding box picks the pieces: u from 1.3 to 2.6 covers columns 1 and 2.
    float minU = triangle[0].u, maxU = minU, minV = triangle[0].v, maxV = minV;
    for (const RenderVertex& v : triangle) {
        minU = std::min(minU, v.u), maxU = std::max(maxU, v.u);
        minV = std::min(minV, v.v), maxV = std::max(maxV, v.v);
    }
    const int i0 = std::max(0, int(std::floor(minU))), i1 = std::min(set.piecesX, int(std::ceil(maxU)));
    const int j0 = std::max(0, int(std::floor(minV))), j1 = std::min(set.piecesY, int(std::ceil(maxV)));
    const ImageTextureSet::Piece& first = set.pieces[0];
    for (int j = j0; j < j1; ++j) {
        for (int i = i0; i < i1; ++i) {
            const ImageTextureSet::Piece& p = set.pieces[size_t(j) * size_t(set.piecesX) + size_t(i)];
            // Each piece gets its own copy, shifted into that piece's 0..1 range and cut to the
            // unit square.
            Vertices piece = triangle;
            for (RenderVertex& v : piece) {
                v.u -= float(i);
                v.v -= float(j);
                // The last column and row may have narrower textures than the grid step.
                if (i == set.piecesX - 1) v.u *= float(first.textureWidth) / float(p.textureWidth);
                if (j == set.piecesY - 1) v.v *= float(first.textureHeight) / float(p.textureHeight);
            }
            PolygonClipper::ClipToUnitSquare(piece);
            if (piece.size() < 3) continue;
            if (CheckDXError(mDevice->SetTexture(p.texture), "SetTexture gTexture")) continue;
            Draw(Primitive::TriangleFan, piece, "DrawPrimitive (Tri) 4");
        }
    }
}

void D3DInterface::DrawTexturedTriangles(const TriVertex* records, int numTriangles, const Color& color,
                                         int drawMode, MemoryImage* image, float x, float y, bool linear,
                                         const Rect* clip) {
    // Records come three per triangle; a vertex colour of 0 means the call's colour.
    if (!records || numTriangles <= 0) return;
    ImageTextureSet* set = BeginTextured(image, drawMode, linear);
    if (!set || set->pieces.empty()) return;
    const uint32_t callColor = DeviceColor(color);
    // When the image fits one piece, its texture is bound once and triangles are batched.
    // Otherwise each triangle is split over the pieces and drawn alone.
    const bool onePiece = set->maxU <= 1.0f && set->maxV <= 1.0f;
    if (onePiece && CheckDXError(mDevice->SetTexture(set->pieces[0].texture), "SetTexture gTexture")) return;
    Vertices batch;
    batch.reserve(kTriangleBatch * 3);
    auto flush = [&] {
        if (!batch.empty()) Draw(Primitive::TriangleList, batch, "DrawPrimitive (TriList)");
        batch.clear();
    };
    for (int t = 0; t < numTriangles; ++t) {
        Vertices tri(3);
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            const TriVertex& r = records[t * 3 + k];
            tri[size_t(k)] = Vertex(x + r.x, y + r.y, r.color ? r.color : callColor, r.u * set->maxU, r.v * set->maxV);
            // Unlike DrawPieces, the bounds here are inclusive. Any vertex outside them sends the
            // triangle through the clipper.
            if (clip && !(tri[size_t(k)].x >= float(clip->x) && tri[size_t(k)].y >= float(clip->y) &&
                          tri[size_t(k)].x <= float(clip->x + clip->width) &&
                          tri[size_t(k)].y <= float(clip->y + clip->height)))
                inside = false;
        }
        if (!inside) {
            // Clipped like the software path: what lies outside the clip is cut off.
            PolygonClipper::ClipToRect(tri, float(clip->x), float(clip->y), float(clip->x + clip->width),
                                       float(clip->y + clip->height));
            if (tri.size() < 3) continue;
        }
        if (!onePiece) {
            DrawTrianglePieces(*set, tri);
            continue;
        }
        if (tri.size() == 3) {
            batch.insert(batch.end(), tri.begin(), tri.end());
            // Flushes at 100 triangles (300 vertices); fan splits can overshoot by a few.
            if (int(batch.size()) >= kTriangleBatch * 3) flush();
        } else {
            // A clipped polygon of n vertices becomes n-2 triangles around vertex 0: 5 vertices
            // give (0,1,2), (0,2,3) and (0,3,4).
            for (size_t k = 1; k + 1 < tri.size(); ++k) batch.insert(batch.end(), {tri[0], tri[k], tri[k + 1]});
            if (int(batch.size()) >= kTriangleBatch * 3) flush();
        }
    }
    // Draws the last, partial batch.
    flush();
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
    if (!BeginUntextured(drawMode)) return;
    const uint32_t argb = DeviceColor(color);
    // A third vertex, half a pixel past the end point, adds a short segment there.
    const Vertices line = {Vertex(float(x1), float(y1), argb, 0, 0), Vertex(float(x2), float(y2), argb, 0, 0),
                           Vertex(float(x2) + 0.5f, float(y2) + 0.5f, argb, 0, 0)};
    Draw(Primitive::LineStrip, line, "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, int drawMode) {
    if (rect.width <= 0 || rect.height <= 0 || !BeginUntextured(drawMode)) return;
    const uint32_t argb = DeviceColor(color);
    // Edges move half a pixel onto pixel boundaries: rect (10, 20, 5, 5) spans x 9.5 to 14.5.
    const float x0 = float(rect.x) - 0.5f, y0 = float(rect.y) - 0.5f;
    const float x1 = x0 + float(rect.width), y1 = y0 + float(rect.height);
    const Vertices quad = {Vertex(x0, y0, argb, 0, 0), Vertex(x0, y1, argb, 0, 0), Vertex(x1, y0, argb, 0, 0),
                           Vertex(x1, y1, argb, 0, 0)};
    Draw(Primitive::TriangleStrip, quad, "DrawPrimitive (Rect)");
}

void D3DInterface::FillPoly(const int* points, int numPoints, const Rect* clip, const Color& color, int drawMode,
                            int tx, int ty) {
    // Points come as x,y pairs and are moved by (tx, ty). A clipped result with fewer than 3
    // vertices draws nothing.
    if (!points || numPoints < 3 || !BeginUntextured(drawMode)) return;
    const uint32_t argb = DeviceColor(color);
    Vertices polygon;
    polygon.reserve(size_t(std::max(numPoints, kTriangleBatch)));
    for (int i = 0; i < numPoints; ++i)
        polygon.push_back(Vertex(float(tx + points[2 * i]), float(ty + points[2 * i + 1]), argb, 0, 0));
    if (clip)
        PolygonClipper::ClipToRect(polygon, float(clip->x), float(clip->y), float(clip->x + clip->width),
                                   float(clip->y + clip->height));
    if (polygon.size() >= 3) Draw(Primitive::TriangleFan, polygon, "DrawPrimitive (FillPoly)");
}

}  // namespace Brisk

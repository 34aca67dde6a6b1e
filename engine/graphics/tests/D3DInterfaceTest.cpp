// The 3D drawing path: the pure rules (texture sizes, pieces, formats, texel
// conversions, polygon clipping) as tables, and the drawing calls as a
// recording fake device sees them.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/ImageTextureSet.h"
#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/PolygonClipper.h"
#include "engine/graphics/tests/DisplayTestSupport.h"
#include "engine/graphics/tests/FakeImageRegistry.h"
#include "engine/rasterizer/Rasterizer.h"
#include "platform/testing/FakeRenderDevice.h"

namespace {

using namespace Brisk;
using platform::FakeRenderDevice;
using platform::Primitive;
using platform::RenderVertex;
namespace TF = platform::TextureFormats;

// Builds device limits with square maximum and minimum texture sides and a maximum aspect ratio,
// through the same FromCaps conversion the renderer applies to a device's report.
TextureLimits Device(int maxSide, int minSide, int aspect) {
    platform::RenderCaps caps;
    caps.maxTextureWidth = caps.maxTextureHeight = maxSide;
    caps.minTextureWidth = caps.minTextureHeight = minSide;
    caps.maxAspect = aspect;
    return TextureLimits::FromCaps(caps);
}

// TableEntry maps an image length to one texture side. Short lengths round up (100 to 128), while
// longer ones may round down and leave a remainder for another piece (300 to 256 leaves 44).
TEST(TextureSizesTest, TableEntries) {
    const struct { int length, entry; } rows[] = {
        {0, 1}, {1, 1}, {64, 64}, {100, 128}, {300, 256}, {320, 256}, {400, 128}, {1023, 1024}, {700, 128}};
    for (const auto& r : rows) EXPECT_EQ(TextureSizes::TableEntry(r.length), r.entry) << r.length;
    // Every entry wastes less than 65 texels or leaves a small remainder.
    for (int i = 1; i < 1024; ++i) {
        const int e = TextureSizes::TableEntry(i);
        // Either the entry covers the length and wastes under 65 texels, or it is shorter and the
        // remainder i % e is at most 63 or a power of two. x & (x - 1) is zero exactly for powers
        // of two and for 0.
        EXPECT_TRUE((e >= i && e - i < 65) || (e < i && (i % e <= 63 || ((i % e) & (i % e - 1)) == 0))) << i;
    }
}

// Get rewrites w and h in place. In the 2000x10 row the width stops at the 1024 maximum, and the
// height is raised until 1024 / h is within the aspect of 8, giving 128. With a maximum of 0 both
// sides become 64.
TEST(TextureSizesTest, SizeRules) {
    const TextureLimits wide = Device(1024, 1, 8);
    const struct {
        TextureLimits limits;
        int w, h;
        bool pow2;
        int flags;
        int outW, outH;
    } rows[] = {
        {wide, 300, 40, false, 0, 256, 64},     // table entries
        {wide, 300, 40, false, 1, 512, 64},     // "minsubdivide": powers of two
        {wide, 300, 40, true, 0, 512, 64},
        {wide, 2000, 10, false, 0, 1024, 128},  // at the maximum; aspect 8 doubles 16 to 128
        {Device(1024, 32, 0), 8, 8, false, 0, 32, 32},  // raised to the minimum
        {Device(0, 1, 8), 300, 40, false, 0, 64, 64},   // no maximum reported: 64 everywhere
    };
    for (const auto& r : rows) {
        int w = r.w, h = r.h;
        // With the fifth argument false, as below, the size is left as given.
        TextureSizes::Get(r.limits, w, h, r.pow2, true, r.flags);
        EXPECT_EQ(w, r.outW) << r.w << "x" << r.h;
        EXPECT_EQ(h, r.outH) << r.w << "x" << r.h;
    }
    int w = 300, h = 40;
    TextureSizes::Get(wide, w, h, false, false, 0);
    EXPECT_EQ(w, 300);  // without adjust the size stays
}

// CreatePieces cuts the image into a grid of equal pieces. For 300x40 on a 1024 device, pieces are
// 256x64, so there are 2 columns and the last 44 pixels sit in a 64-wide texture. With a 64
// maximum there are 5 columns (4 x 64 + 44).
TEST(ImageTextureSetTest, Pieces) {
    const struct {
        TextureLimits limits;
        int w, h;
        int flags;
        int piecesX, piecesY, pieceW, pieceH;
        int lastTexW, lastTexH;
    } rows[] = {
        {Device(1024, 1, 8), 300, 40, 0, 2, 1, 256, 64, 64, 64},
        {Device(1024, 1, 8), 256, 256, 0, 1, 1, 256, 256, 256, 256},
        {Device(1024, 1, 8), 1, 1, 0, 1, 1, 1, 1, 1, 1},
        {Device(1024, 1, 8), 2000, 10, 0, 2, 1, 1024, 128, 1024, 128},
        {Device(0, 1, 8), 300, 40, 0, 5, 1, 64, 64, 64, 64},
        {Device(1024, 1, 8), 300, 40, 1, 1, 1, 512, 64, 512, 64},
    };
    for (const auto& r : rows) {
        ImageTextureSet set;
        set.CreatePieces(r.limits, r.w, r.h, r.flags);
        EXPECT_EQ(set.piecesX, r.piecesX) << r.w;
        EXPECT_EQ(set.piecesY, r.piecesY) << r.w;
        EXPECT_EQ(set.pieceWidth, r.pieceW) << r.w;
        EXPECT_EQ(set.pieceHeight, r.pieceH) << r.w;
        // ASSERT rather than EXPECT, because back() below needs a non-empty vector.
        ASSERT_EQ(set.pieces.size(), size_t(r.piecesX * r.piecesY));
        EXPECT_EQ(set.pieces.back().textureWidth, r.lastTexW) << r.w;
        EXPECT_EQ(set.pieces.back().textureHeight, r.lastTexH) << r.w;
        // maxU is the image width in units of piece width, e.g. 300 / 256, so u runs past 1 across
        // several pieces.
        EXPECT_FLOAT_EQ(set.maxU, float(r.w) / float(r.pieceW));
    }
}

// ChooseFormat returns one format bit from the image's alpha, colour-key and palette needs, the
// flags and the device's offered formats. Opaque images get 16 bits, a colour key or alpha asks
// for A8R8G8B8, flag 8 forces A8R8G8B8 and flag 4 prefers A4R4G4B4. A palette format is chosen
// only when the device offers it.
TEST(TextureTexelsTest, FormatChoice) {
    const unsigned all = TF::kA8R8G8B8 | TF::kA4R4G4B4 | TF::kR5G6B5;
    const struct {
        bool alpha, trans, palette;
        int flags;
        unsigned device, format;
    } rows[] = {
        {false, false, false, 0, all, TF::kR5G6B5},    // opaque: 16 bits
        {false, true, false, 0, all, TF::kA8R8G8B8},   // colour key needs alpha
        {true, false, false, 0, all, TF::kA8R8G8B8},
        {false, false, false, 8, all, TF::kA8R8G8B8},  // "a8r8g8b8"
        {true, false, false, 4, all, TF::kA4R4G4B4},   // "a4r4g4b4"
        {true, false, false, 4, TF::kA8R8G8B8, TF::kA8R8G8B8},
        {true, false, false, 4, TF::kR5G6B5, TF::kA4R4G4B4},  // neither alpha format offered
        {true, false, false, 0, TF::kA4R4G4B4 | TF::kR5G6B5, TF::kA4R4G4B4},
        {false, false, false, 0, TF::kA8R8G8B8, TF::kA8R8G8B8},
        {false, false, true, 0, all | TF::kPalette, TF::kPalette},
        {false, false, true, 0, all, TF::kR5G6B5},
    };
    for (const auto& r : rows)
        EXPECT_EQ(TextureTexels::ChooseFormat(r.alpha, r.trans, r.palette, r.flags, r.device), r.format)
            << r.alpha << r.trans << r.palette << " flags " << r.flags << " device " << r.device;
}

// Round trip through each texel format. R5G6B5 keeps the top 5, 6 and 5 bits and reads back
// opaque: 0x80123456 gives red 0x10, green 0x34, blue 0x50 and alpha 0xFF. A4R4G4B4 keeps each top
// nibble, and colour nibbles return as n << 4.
TEST(TextureTexelsTest, ReadBackPerFormat) {
    const struct {
        unsigned format;
        uint32_t in, out;
    } rows[] = {
        {TF::kA8R8G8B8, 0x12345678, 0x12345678},
        {TF::kR5G6B5, 0x00FFFFFF, 0xFFF8FCF8},  // top bits kept, opaque
        {TF::kR5G6B5, 0x80123456, 0xFF103450},
        {TF::kA4R4G4B4, 0xFFFFFFFF, 0xFFF0F0F0},
        {TF::kA4R4G4B4, 0x00FFFFFF, 0x00F0F0F0},  // transparent stays transparent
        {TF::kA4R4G4B4, 0x80A0B0C0, 0x88A0B0C0},  // alpha nibble x 17
    };
    for (const auto& r : rows)
        EXPECT_EQ(TextureTexels::FromTexel(TextureTexels::ToTexel(r.in, r.format), r.format), r.out)
            << std::hex << r.in << " format " << r.format;
}

// Corners run clockwise from the top left with u and v from 0 to 1. The colour is black on the
// left and blue on the right, so a cut along x shows how colour and u are interpolated.
std::vector<RenderVertex> Quad(float x0, float y0, float x1, float y1) {
    return {{x0, y0, 0xFF000000, 0, 0}, {x1, y0, 0xFF0000FF, 1, 0}, {x1, y1, 0xFF0000FF, 1, 1}, {x0, y1, 0xFF000000, 0, 1}};
}

TEST(PolygonClipperTest, ClipsEachEdgeAndInterpolates) {
    const struct {
        float x0, y0, x1, y1;
        size_t count;
        float minX, maxX, minY, maxY;
    } rows[] = {
        {-10, 2, 10, 8, 4, 0, 10, 2, 8},    // half outside on the left
        {2, -10, 8, 10, 4, 2, 8, 0, 10},    // top
        {5, 2, 30, 8, 4, 5, 20, 2, 8},      // right
        {2, 5, 8, 30, 4, 2, 8, 5, 20},      // bottom
        {2, 2, 8, 8, 4, 2, 8, 2, 8},        // inside: unchanged
        {30, 30, 40, 40, 0, 0, 0, 0, 0},    // outside: nothing
    };
    for (const auto& r : rows) {
        std::vector<RenderVertex> poly = Quad(r.x0, r.y0, r.x1, r.y1);
        // Clips against the 20x20 square at the origin. Each row checks the resulting vertex count
        // and that every vertex lies in the expected box.
        PolygonClipper::ClipToRect(poly, 0, 0, 20, 20);
        ASSERT_EQ(poly.size(), r.count) << r.x0 << "," << r.y0;
        for (const RenderVertex& v : poly) {
            EXPECT_TRUE(v.x >= r.minX && v.x <= r.maxX && v.y >= r.minY && v.y <= r.maxY) << v.x << "," << v.y;
        }
    }
    // u and the colour follow x: the cut at x = 0 of -10..10 lies half way.
    std::vector<RenderVertex> poly = Quad(-10, 2, 10, 8);
    PolygonClipper::ClipToRect(poly, 0, 0, 20, 20);
    bool seen = false;
    for (const RenderVertex& v : poly)
        if (v.x == 0.0f) {
            EXPECT_FLOAT_EQ(v.u, 0.5f);
            // Half of blue 0xFF is 127.5, recorded as 0x80.
            EXPECT_EQ(v.color, 0xFF000080u);
            seen = true;
        }
    EXPECT_TRUE(seen);
    // A triangle over a corner becomes a pentagon.
    std::vector<RenderVertex> tri = {{-4, 6, 0xFFFFFFFF, 0, 0}, {6, -4, 0xFFFFFFFF, 0, 0}, {8, 8, 0xFFFFFFFF, 0, 0}};
    // Two corners lie outside, across x = 0 and y = 0, and each edge cut replaces one vertex by
    // two, giving 5.
    PolygonClipper::ClipToRect(tri, 0, 0, 20, 20);
    EXPECT_EQ(tri.size(), 5u);
    std::vector<RenderVertex> uv = {{0, 0, 0, -0.5f, 0.5f}, {1, 0, 0, 1.5f, 0.5f}, {1, 1, 0, 1.5f, 0.75f}};
    // Clipping here is in texture space: the u range from -0.5 to 1.5 is cut back to the 0..1
    // square.
    PolygonClipper::ClipToUnitSquare(uv);
    for (const RenderVertex& v : uv) EXPECT_TRUE(v.u >= 0.0f && v.u <= 1.0f);
}

// ---- drawing through the recording device

class D3DDrawTest : public ::testing::Test {
protected:
    // The device must report itself available before Init succeeds. The init calls are cleared so
    // each test sees only its own drawing.
    void SetUp() override {
        device.available = true;
        ASSERT_TRUE(d3d.Init(800, 600));
        device.calls.clear();
    }
    // A width x height opaque image whose pixel (x, y) is 0xFF000000 | x << 8 | y.
    MemoryImage* Picture(int w, int h, uint32_t alpha = 0xFF000000) {
        // Green holds x and blue holds y, so a texel read from the device tells which picture
        // pixel it came from.
        std::vector<uint32_t> bits(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) bits[size_t(y) * size_t(w) + size_t(x)] = alpha | uint32_t(x) << 8 | uint32_t(y);
        auto image = std::make_unique<MemoryImage>(nullptr);
        image->SetBits(bits.data(), w, h);
        // The fixture owns the images, so the pointers handed to d3d stay valid for the whole
        // test.
        images.push_back(std::move(image));
        return images.back().get();
    }

    FakeRenderDevice device;
    // Declared after device, so d3d is built after it and destroyed before it.
    D3DInterface d3d{&device, nullptr};
    std::vector<std::unique_ptr<MemoryImage>> images;
};

TEST_F(D3DDrawTest, DrawAtWalksPiecesWithHalfPixelShift) {
    // Lowering the maximum needs a fresh Init, because the limits are taken from the caps then.
    device.caps.maxTextureWidth = device.caps.maxTextureHeight = 64;
    ASSERT_TRUE(d3d.Init(800, 600));
    auto image = Picture(100, 100);
    d3d.DrawTexturedAt(image, 10, 20, Rect(0, 0, 100, 100), Color(255, 255, 255, 255), 0, false);
    // A 100x100 picture at (10, 20) with 64-texel pieces is drawn in 4 strips. Each corner is
    // shifted by -0.5, so x = 10 becomes 9.5 and the first piece ends at 10 + 64 - 0.5 = 73.5.
    const auto draws = device.Draws();
    ASSERT_EQ(draws.size(), 4u);  // 2 x 2 pieces of 64
    EXPECT_EQ(draws[0].primitive, Primitive::TriangleStrip);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 9.5f);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].y, 19.5f);
    EXPECT_FLOAT_EQ(draws[0].vertices[3].x, 73.5f);
    EXPECT_FLOAT_EQ(draws[1].vertices[0].x, 73.5f);  // second column
    // The last column's 36 pixels lie in a 64-texel texture.
    EXPECT_FLOAT_EQ(draws[1].vertices[3].u, 36.0f / 64.0f);
    EXPECT_NE(draws[0].texture, draws[1].texture);
    EXPECT_EQ(draws[0].vertices[0].color, 0xFFFFFFFFu);
    // The texels hold the picture: the second piece starts at column 64.
    const auto& texture = device.textures.at(draws[1].texture);
    // Each R5G6B5 texel takes two bytes, low byte first. The first texel of the second piece is
    // picture pixel (64, 0), 0xFF004000.
    const uint32_t texel = uint32_t(texture.texels[0]) | uint32_t(texture.texels[1]) << 8;
    EXPECT_EQ(texel, TextureTexels::ToTexel(0xFF004000, TF::kR5G6B5));  // pixel (64, 0), opaque: 16 bits
}

TEST_F(D3DDrawTest, MatrixDrawClipsOnlyWhenACornerIsOutside) {
    auto image = Picture(10, 10);
    Matrix3x3 m;
    m.Translate(50, 50);
    const Rect clip(0, 0, 100, 100);
    // At (50, 50) the 10x10 quad stays inside the 100x100 clip and is drawn as a strip. At (95,
    // 50) it crosses x = 100, so it is clipped and drawn as a fan. Draw mode 1 is recorded as
    // additive blending.
    d3d.DrawTexturedMatrix(image, Rect(0, 0, 10, 10), Color(255, 255, 255, 255), 0, &clip, m, true, 0, 0, false);
    Matrix3x3 edge;
    edge.Translate(95, 50);
    d3d.DrawTexturedMatrix(image, Rect(0, 0, 10, 10), Color(255, 255, 255, 255), 1, &clip, edge, true, 0, 0, false);
    const auto draws = device.Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].primitive, Primitive::TriangleStrip);
    EXPECT_TRUE(draws[0].linear);
    EXPECT_EQ(draws[1].primitive, Primitive::TriangleFan);
    EXPECT_EQ(draws[1].blend, platform::BlendMode::Add);
    for (const RenderVertex& v : draws[1].vertices) EXPECT_LE(v.x, 100.0f);
}

TEST_F(D3DDrawTest, TrianglesTakeTheCallColourForRecordsWithout) {
    auto image = Picture(16, 16);
    // The last field is the vertex colour. The first triangle leaves it 0 and so takes the call
    // colour, red 0xFFFF0000, while the second keeps its own green.
    const TriVertex tris[6] = {{0, 0, 0, 0, 0}, {10, 0, 1, 0, 0}, {0, 10, 0, 1, 0},
                               {0, 0, 0, 0, 0xFF00FF00}, {10, 0, 1, 0, 0xFF00FF00}, {0, 10, 0, 1, 0xFF00FF00}};
    d3d.DrawTexturedTriangles(tris, 2, Color(255, 0, 0, 255), 0, image, 5, 5, false, nullptr);
    const auto draws = device.Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitive, Primitive::TriangleList);
    ASSERT_EQ(draws[0].vertices.size(), 6u);
    EXPECT_EQ(draws[0].vertices[0].color, 0xFFFF0000u);
    EXPECT_EQ(draws[0].vertices[3].color, 0xFF00FF00u);
    // The offset (5, 5) moves x = 10 to 15 with no half-pixel shift.
    EXPECT_FLOAT_EQ(draws[0].vertices[1].x, 15.0f);  // no half-pixel shift
}

TEST_F(D3DDrawTest, TrianglesAcrossPiecesAndClipped) {
    device.caps.maxTextureWidth = device.caps.maxTextureHeight = 64;
    ASSERT_TRUE(d3d.Init(800, 600));
    device.calls.clear();
    // The triangle spans both 64-pixel columns, so it is drawn once per piece, with u remapped
    // into that piece's texture.
    auto image = Picture(100, 50);  // two columns: 64 and a 64-texel texture for 36
    const TriVertex tri[3] = {{0, 0, 0, 0, 0}, {100, 0, 1, 0, 0}, {0, 50, 0, 1, 0}};
    d3d.DrawTexturedTriangles(tri, 1, Color(255, 255, 255, 255), 0, image, 0, 0, false, nullptr);
    auto draws = device.Draws();
    ASSERT_EQ(draws.size(), 2u);
    for (const auto& d : draws)
        for (const RenderVertex& v : d.vertices) EXPECT_TRUE(v.u >= 0.0f && v.u <= 1.0f) << v.u;
    // Clipped like the software path: nothing right of x = 40.
    device.calls.clear();
    const Rect clip(0, 0, 40, 40);
    d3d.DrawTexturedTriangles(tri, 1, Color(255, 255, 255, 255), 0, image, 0, 0, false, &clip);
    draws = device.Draws();
    ASSERT_FALSE(draws.empty());
    for (const auto& d : draws)
        for (const RenderVertex& v : d.vertices) EXPECT_LE(v.x, 40.0f);
}

TEST_F(D3DDrawTest, UntexturedShapes) {
    // The rect's x runs from 10 to 15 and is drawn from 9.5 to 14.5, with no texture bound.
    d3d.FillRect(Rect(10, 10, 5, 5), Color(1, 2, 3, 255), 0);
    const int twoPoints[4] = {0, 0, 10, 10};
    d3d.FillPoly(twoPoints, 2, nullptr, Color(1, 2, 3, 255), 0, 0, 0);
    const int triangle[6] = {0, 0, 10, 0, 0, 10};
    // The polygon's offset (100, 100) moves x = 10 to 110.
    d3d.FillPoly(triangle, 3, nullptr, Color(1, 2, 3, 255), 1, 100, 100);
    d3d.DrawLine(1, 1, 5, 1, Color(255, 255, 255, 255), 0);
    const auto draws = device.Draws();
    ASSERT_EQ(draws.size(), 3u);  // the two-point polygon draws nothing
    EXPECT_FLOAT_EQ(draws[0].vertices[0].x, 9.5f);
    EXPECT_FLOAT_EQ(draws[0].vertices[3].x, 14.5f);
    EXPECT_EQ(draws[0].texture, 0u);
    EXPECT_EQ(draws[1].primitive, Primitive::TriangleFan);
    EXPECT_FLOAT_EQ(draws[1].vertices[1].x, 110.0f);
    EXPECT_EQ(draws[2].primitive, Primitive::LineStrip);
    EXPECT_FLOAT_EQ(draws[2].vertices[2].x, 5.5f);
}

// A texture is created once per image. Drawing unchanged bits uploads nothing, and BitsChanged
// makes the next draw upload into the same texture again.
TEST_F(D3DDrawTest, TexturesFollowChangesAndReadBack) {
    auto image = Picture(20, 10);
    d3d.DrawTexturedAt(image, 0, 0, Rect(0, 0, 20, 10), Color(255, 255, 255, 255), 0, false);
    EXPECT_EQ(device.Count("CreateTexture"), 1);
    d3d.DrawTexturedAt(image, 0, 0, Rect(0, 0, 20, 10), Color(255, 255, 255, 255), 0, false);
    EXPECT_EQ(device.Count("UploadTexture"), 1);  // unchanged: no upload
    image->Bits()[0] = 0xFF123456;
    image->BitsChanged();
    d3d.DrawTexturedAt(image, 0, 0, Rect(0, 0, 20, 10), Color(255, 255, 255, 255), 0, false);
    EXPECT_EQ(device.Count("UploadTexture"), 2);
    EXPECT_EQ(device.Count("CreateTexture"), 1);
    // Opaque pictures go up as R5G6B5 and come back with their top bits.
    std::vector<uint32_t> back(200);
    ASSERT_TRUE(d3d.ReadTextureBits(image, back.data()));
    EXPECT_EQ(back[0], 0xFF103450u);
    // Pixel (8, 5) is 0xFF000805. Under R5G6B5, blue 5 loses its low three bits and becomes 0,
    // while green 8 stays.
    EXPECT_EQ(back[5 * 20 + 8], 0xFF000800u);
    EXPECT_EQ(d3d.TexturedImageCount(), 1u);
    EXPECT_GT(d3d.TextureMemory(), 0);
    const platform::TextureId id = device.Draws()[0].texture;
    // Forgetting an image releases its device texture and clears the image's texture data.
    d3d.ForgetImageTexture(image);
    EXPECT_EQ(image->GetTextureData(), nullptr);
    EXPECT_EQ(device.released, std::vector<platform::TextureId>{id});
    EXPECT_EQ(d3d.TexturedImageCount(), 0u);
}

// Images whose registry does not drop their textures (none at all, or one that
// only records) may be deleted before the interface's clean-up, after it, or
// after the interface itself; ASan reports any read of a deleted image.
TEST(D3DImageLifetimeTest, ImagesAndTheInterfaceGoInAnyOrder) {
    FakeImageRegistry recorder;
    FakeRenderDevice device;
    device.available = true;
    // Builds a 16x8 opaque image with the given registry, or none.
    auto opaque = [](ImageRegistry* registry) {
        auto image = std::make_unique<MemoryImage>(registry);
        const std::vector<uint32_t> bits(16 * 8, 0xFF336699);
        image->SetBits(bits.data(), 16, 8);
        return image;
    };
    auto unregistered = opaque(nullptr), recorded = opaque(&recorder), late = opaque(nullptr);
    {
        D3DInterface d3d(&device, nullptr);
        ASSERT_TRUE(d3d.Init(800, 600));
        std::vector<platform::TextureId> early;
        for (MemoryImage* image : {unregistered.get(), recorded.get(), late.get()}) {
            d3d.DrawTexturedAt(image, 0, 0, Rect(0, 0, 16, 8), Color(255, 255, 255, 255), 0, false);
            early.push_back(device.Draws().back().texture);
        }
        // early keeps only the textures of the two images deleted before Cleanup. late's texture
        // is released later, by Cleanup.
        early.pop_back();
        ASSERT_EQ(d3d.TexturedImageCount(), 3u);
        unregistered.reset();
        recorded.reset();
        EXPECT_EQ(recorder.unregistered.size(), 1u);
        EXPECT_EQ(device.released, early);  // their textures went back with them
        EXPECT_EQ(d3d.TexturedImageCount(), 1u);

        // Cleanup releases the remaining texture and detaches it from late, making 3 releases in
        // all.
        d3d.Cleanup();
        EXPECT_EQ(late->GetTextureData(), nullptr);
        EXPECT_EQ(device.released.size(), 3u);
        // Drawn again, then the interface goes without an explicit clean-up.
        ASSERT_TRUE(d3d.StartDevice());
        d3d.DrawTexturedAt(late.get(), 0, 0, Rect(0, 0, 16, 8), Color(255, 255, 255, 255), 0, false);
        ASSERT_NE(late->GetTextureData(), nullptr);
    }
    // Destroying the interface released the texture made after Cleanup: the fourth release.
    EXPECT_EQ(late->GetTextureData(), nullptr);
    EXPECT_EQ(device.released.size(), 4u);
    late.reset();
}

// An image with no registry tells the interface itself when it is deleted,
// from whatever thread deletes it: its textures go under the display lock.
TEST(D3DImageLifetimeTest, AnImageWithoutRegistryDropsItsTexturesUnderTheDisplayLock) {
    platform::RecursiveLock lock;
    struct LockCheckingDevice : FakeRenderDevice {
        platform::RecursiveLock* lock = nullptr;
        std::vector<bool> heldAtRelease;
        // Probes the lock from another thread. try_lock there fails while any other thread holds
        // the recursive lock, so a failed probe means it was held at release time.
        void ReleaseTexture(platform::TextureId id) override {
            bool free = false;
            std::thread([&] {
                free = lock->try_lock();
                if (free) lock->unlock();
            }).join();
            heldAtRelease.push_back(!free);
            FakeRenderDevice::ReleaseTexture(id);
        }
    } device;
    device.available = true;
    device.lock = &lock;
    D3DInterface d3d(&device, nullptr);
    d3d.SetDisplayLock(&lock);
    ASSERT_TRUE(d3d.Init(800, 600));
    auto image = std::make_unique<MemoryImage>(nullptr);
    const std::vector<uint32_t> bits(16 * 8, 0xFF336699);
    image->SetBits(bits.data(), 16, 8);
    d3d.DrawTexturedAt(image.get(), 0, 0, Rect(0, 0, 16, 8), Color(255, 255, 255, 255), 0, false);
    // The image is deleted on a thread other than the test's own.
    std::thread([&] { image.reset(); }).join();
    EXPECT_EQ(device.heldAtRelease, std::vector<bool>{true});
    EXPECT_EQ(d3d.TexturedImageCount(), 0u);
}

// Records errors passed to the host and the last render-target-lost state.
class ErrorHost : public DisplayHost {
public:
    void StoreRuntimeError(const std::string& text) override { stored.push_back(text); }
    void SetRenderTargetLost(bool lost) override { this->lost = lost; }
    std::vector<std::string> stored;
    bool lost = false;
};

TEST(D3DErrorTest, FailuresAreRecordedOnceAndTextureFailureStopsTheImage) {
    FakeRenderDevice device;
    device.available = true;
    ErrorHost host;
    auto owned = std::make_unique<MemoryImage>(nullptr);
    MemoryImage* image = owned.get();
    D3DInterface d3d(&device, &host);
    ASSERT_TRUE(d3d.Init(64, 64));
    const uint32_t px[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    image->SetBits(px, 2, 2);
    // Every CreateTexture and Draw call on the device now fails.
    device.failing = {"CreateTexture", "Draw"};
    d3d.DrawTexturedAt(image, 0, 0, Rect(0, 0, 2, 2), Color(255, 255, 255, 255), 0, false);
    // ErrorText holds the latest failure, first the texture's and then the draw's.
    EXPECT_EQ(d3d.ErrorText(), "CreateSurface Texture: DSERR_GENERIC");
    d3d.FillRect(Rect(0, 0, 4, 4), Color(255, 255, 255, 255), 0);
    EXPECT_EQ(d3d.ErrorText(), "DrawPrimitive (Rect): DSERR_GENERIC");
    // The settings got the first error only.
    EXPECT_EQ(host.stored, std::vector<std::string>{"CreateSurface Texture: DSERR_GENERIC"});
    // A refused target: nothing drawn, the loss told to the host.
    d3d.EndScene();
    // Ending the scene makes the next drawing begin a frame, and that call now fails.
    device.failing = {"BeginFrame"};
    device.calls.clear();
    d3d.FillRect(Rect(0, 0, 4, 4), Color(255, 255, 255, 255), 0);
    EXPECT_TRUE(device.Draws().empty());
    EXPECT_TRUE(host.lost);
    EXPECT_TRUE(d3d.RenderTargetLost());
}

// A 3D frame is shown by the device itself; it is read back into the draw
// surface only when something reads it there: a caller that keeps the
// frames, the software cursor (drawn there), a screenshot (once per frame),
// or a device that cannot show its frames.
TEST(Display3D, FramesAreReadBackOnlyWhereTheDrawSurfaceIsRead) {
    platform::FakeDisplay fake;
    TestHost host;
    FakeRenderDevice device;
    device.available = true;
    device.canPresent = true;
    DDInterface display(&fake, &host, &device);
    display.Set3D(true);
    ASSERT_EQ(display.Init(true), RESULT_OK) << display.GetLastError();
    ASSERT_TRUE(display.Is3DActive());
    struct Counts {
        int readBacks, devicePresents, displayPresents;
        bool operator==(const Counts& o) const {
            return readBacks == o.readBacks && devicePresents == o.devicePresents && displayPresents == o.displayPresents;
        }
    };
    // One frame: draws on the screen image and redraws. It returns the device read-backs, device
    // presents and fake-display presents made during this frame.
    auto frame = [&] {
        device.calls.clear();
        const int shown = fake.Count("Present");
        display.GetScreenImage()->FillRect(Rect(0, 0, 8, 8), Color(200, 30, 30, 255), DRAWMODE_NORMAL);
        EXPECT_TRUE(display.Redraw()) << display.GetLastError();
        return Counts{device.Count("ReadPixels"), device.Count("Present"), fake.Count("Present") - shown};
    };
    // Normally the device shows the frame itself, with no read-back.
    EXPECT_EQ(frame(), (Counts{0, 1, 0}));
    device.calls.clear();
    // Two requests in the same frame read the pixels back only once.
    EXPECT_TRUE(display.FrameToDrawSurface());
    EXPECT_TRUE(display.FrameToDrawSurface());
    EXPECT_EQ(device.Count("ReadPixels"), 1);

    display.SetKeepFramesInDrawSurface(true);
    // Frames kept in the draw surface are read back and shown through the display instead of the
    // device.
    EXPECT_EQ(frame(), (Counts{1, 0, 1}));
    display.SetKeepFramesInDrawSurface(false);

    const std::vector<uint32_t> arrowBits(16 * 16, 0xFFFFFFFF);
    MemoryImage arrow(nullptr);
    arrow.SetBits(arrowBits.data(), 16, 16);
    display.SetSoftwareCursorImage(&arrow);
    EXPECT_EQ(frame(), (Counts{1, 0, 1}));
    display.SetSoftwareCursorImage(nullptr);
    EXPECT_EQ(frame(), (Counts{0, 1, 0}));

    // A device that cannot present forces the read-back path.
    device.canPresent = false;
    EXPECT_EQ(frame(), (Counts{1, 0, 1}));
}

// Without a device the self-test's outcome still passes the demo funnel, so
// that a demo recorded on a machine with a device plays on one without, and
// the reverse.
TEST(Display3D, WithoutADeviceTheSelfTestOutcomePassesTheDemoFunnel) {
    platform::FakeDisplay fake;
    TestHost host;
    host.auto3D = true;
    FakeRenderDevice device;  // not available
    DDInterface display(&fake, &host, &device);
    std::vector<std::string> seen;
    // The third callback receives each text the tester reports and the fourth whether the outcome
    // is fresh, both recorded in seen. The second returns false.
    display.UseDeviceTester(
        nullptr, [] { return false; }, [&](std::string& text) { seen.push_back(text); },
        [&](bool& fresh) { seen.push_back(fresh ? "fresh" : "cached"); });
    ASSERT_EQ(display.Init(true), RESULT_OK);
    EXPECT_EQ(seen, (std::vector<std::string>{"No 3D device available.", "", "fresh"}));
    EXPECT_FALSE(display.Is3D());
}

}  // namespace

// Benchmarks of the software triangle rasterizer:
//  - fill rate (pixels per second) of every key the entry forms, into 0x8888
//    and 0x565 destinations, on two triangles covering 512 x 512 pixels;
//  - set-up cost of tiny triangles (about 8 square pixels each);
//  - a frame of 200 rotated and scaled 64 x 64 sprites into 800 x 600, and the
//    same frame drawn by SDL2's software renderer with SDL_RenderGeometry;
//  - the bilinear frame beside pixman with an affine transform and its
//    bilinear filter (SDL's software renderer ignores the scale mode). pixman
//    gets the sprite premultiplied (made before timing), its own form, and
//    composites each sprite's bounding box with transparent texels outside.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/rasterizer/Rasterizer.h"

namespace {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;
constexpr int kSprites = 200;
constexpr int kSpriteSize = 64;

// A 64 x 64 sprite: a coloured disc with a soft alpha edge.
std::vector<uint32_t> MakeSprite() {
    // Each texel gets red x*4 and green y*4, at most 63*4 = 252 so each fits its byte, blue fixed
    // at 0x80, and an alpha from its centre's distance d to the disc's middle, measured in radii.
    std::vector<uint32_t> px(kSpriteSize * kSpriteSize);
    for (int y = 0; y < kSpriteSize; ++y)
        for (int x = 0; x < kSpriteSize; ++x) {
            const double dx = x + 0.5 - kSpriteSize / 2.0, dy = y + 0.5 - kSpriteSize / 2.0;
            const double d = std::sqrt(dx * dx + dy * dy) / (kSpriteSize / 2.0);
            // Alpha is 0 from the rim outward and reaches 255 once d <= 2/3; in between it ramps,
            // e.g. d = 0.9 gives 255 * 0.3, truncated to 76.
            const uint32_t a = d >= 1 ? 0 : uint32_t(255 * std::min(1.0, (1 - d) * 3));
            px[size_t(y * kSpriteSize + x)] = a << 24 | uint32_t(x * 4) << 16 | uint32_t(y * 4) << 8 | 0x80;
        }
    return px;
}

// The texture only points at the vector's data, so the vector must outlive every use of the
// texture.
RasterTexture TextureOf(const std::vector<uint32_t>& px, int w, int h, bool alpha) {
    RasterTexture t;
    t.pixels = px.data();
    t.width = w;
    t.height = h;
    t.hasAlpha = alpha;
    return t;
}

// ---------------------------------------------------------------------------
// Fill rate per key.

struct KeySetup {
    bool textured;
    bool alpha;
    bool smooth;
    bool modulate;
};

// Odd keys are the modulated form of the even key below them, and any key not listed falls to the
// 29 setup.
KeySetup SetupOf(int key) {
    switch (key) {
        case 2: return {false, false, false, false};
        case 3: return {false, false, false, true};
        case 8: return {true, false, false, false};
        case 9: return {true, false, false, true};
        case 12: return {true, true, false, false};
        case 13: return {true, true, false, true};
        case 28: return {true, true, true, false};
        default: return {true, true, true, true};  // 29
    }
}

template <class Pixel>
void BM_FillRate(benchmark::State& state, int format) {
    const int key = int(state.range(0));
    const KeySetup s = SetupOf(key);
    constexpr int kSize = 512;
    // For the 16-bit form the initial value keeps only its low 16 bits (0x6080), by ordinary
    // integer conversion.
    std::vector<Pixel> dest(size_t(kSize) * kSize, Pixel(0x80406080u));
    const std::vector<uint32_t> sprite = MakeSprite();
    const RasterTexture tex = TextureOf(sprite, kSpriteSize, kSpriteSize, s.alpha);
    // The corners sit at -0.5 and kSize - 0.5, the same half-pixel shift Corners applies.
    const float e = kSize - 0.5f;
    // Vertex alphas vary so that the gouraud keys blend.
    const StripVertex quad[4] = {{-0.5f, -0.5f, 0, 0, 0xFFFF0000}, {e, -0.5f, 4, 0, 0x8000FF00},
                                 {-0.5f, e, 0, 4, 0x400000FF}, {e, e, 4, 4, 0xC0FFFFFF}};
    // Unmodulated keys draw with opaque white.
    const Brisk::Color color = s.modulate ? Brisk::Color(200, 180, 160, 170) : Brisk::Color(255, 255, 255, 255);
    for (auto _ : state) {
        // The pitch is in bytes: 2048 for 0x8888 and 1024 for 0x565. Untextured keys pass no
        // texture.
        RasterizeTriangleStrip(quad, 4, s.textured ? &tex : nullptr, color, 0, {0, 0, kSize, kSize}, dest.data(),
                               int(kSize * sizeof(Pixel)), kSize, kSize, format, s.smooth);
        // Makes the benchmark treat memory as read, so the writes into dest cannot be optimised
        // away.
        benchmark::ClobberMemory();
    }
    // Each iteration covers 512 * 512 = 262144 destination pixels, so the items/s figure is the
    // pixel rate.
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
    state.SetLabel("key " + std::to_string(key) + " Mpixels/s = items/s");
}

void BM_Fill8888(benchmark::State& state) { BM_FillRate<uint32_t>(state, 0x8888); }
void BM_Fill565(benchmark::State& state) { BM_FillRate<uint16_t>(state, 0x565); }
BENCHMARK(BM_Fill8888)->Arg(2)->Arg(3)->Arg(8)->Arg(9)->Arg(12)->Arg(13)->Arg(28)->Arg(29);
BENCHMARK(BM_Fill565)->Arg(2)->Arg(3)->Arg(8)->Arg(9)->Arg(12)->Arg(13)->Arg(28)->Arg(29);

// ---------------------------------------------------------------------------
// Tiny triangles: the set-up (clipping, conversion, four divisions) dominates.

void BM_TinyTriangles(benchmark::State& state) {
    constexpr int kCount = 10000;
    std::vector<uint32_t> dest(size_t(kFrameWidth) * kFrameHeight, 0xFF000000u);
    const std::vector<uint32_t> sprite = MakeSprite();
    const RasterTexture tex = TextureOf(sprite, kSpriteSize, kSpriteSize, true);
    std::vector<StripVertex> tris(size_t(kCount) * 3);
    uint32_t seed = 12345;
    // A fixed-seed linear congruential generator returning bits 8..23 of its state (0..65535), so
    // every run places the same triangles.
    auto rnd = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8 & 0xFFFF; };
    for (int i = 0; i < kCount; ++i) {
        // Positions stop 8 short of the right and bottom edges, so each triangle, which reaches at
        // most 4.6 past (x, y), lies wholly inside the frame.
        const float x = float(rnd() % (kFrameWidth - 8)), y = float(rnd() % (kFrameHeight - 8));
        // The three vertices span about 8.8 square pixels: half of |4.1 * 4.4 - 0.5 * 0.8|.
        tris[size_t(i) * 3 + 0] = {x + 0.3f, y + 0.2f, 0.1f, 0.1f, 0};
        tris[size_t(i) * 3 + 1] = {x + 4.4f, y + 0.7f, 0.5f, 0.1f, 0};
        tris[size_t(i) * 3 + 2] = {x + 1.1f, y + 4.6f, 0.1f, 0.5f, 0};
    }
    for (auto _ : state) {
        // Each triangle is its own three-vertex strip call, so per-call set-up is paid 10000 times
        // per iteration.
        for (int i = 0; i < kCount; ++i)
            RasterizeTriangleStrip(&tris[size_t(i) * 3], 3, &tex, Brisk::Color(255, 255, 255, 255), 0,
                                   {0, 0, kFrameWidth, kFrameHeight}, dest.data(), kFrameWidth * 4, kFrameWidth,
                                   kFrameHeight, 0x8888, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    state.SetLabel("triangles/s = items/s");
}
BENCHMARK(BM_TinyTriangles);

// ---------------------------------------------------------------------------
// A frame of 200 rotated, scaled sprites.

constexpr uint32_t kBackground = 0xFF203040u;

// Pixels that differ from the background: both renderers must cover about
// the same area for the comparison to mean anything.
double ChangedPixels(const uint32_t* px, int pitchPixels) {
    double n = 0;
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) n += px[size_t(y) * size_t(pitchPixels) + size_t(x)] != kBackground;
    return n;
}

struct Sprite {
    float x, y, angle, scale;
};

std::vector<Sprite> FrameSprites() {
    std::vector<Sprite> s;
    uint32_t seed = 777;
    // Bits 8..31 of the state divided by 2^24 give a float in [0, 1). Angles cover a full turn,
    // and scales run from 0.5 to 2.
    auto rnd = [&seed] { return float((seed = seed * 1664525u + 1013904223u) >> 8) / float(1 << 24); };
    for (int i = 0; i < kSprites; ++i)
        s.push_back({rnd() * kFrameWidth, rnd() * kFrameHeight, rnd() * 6.2832f, 0.5f + rnd() * 1.5f});
    return s;
}

// The four corners of a sprite, in strip order (top-left, top-right,
// bottom-left, bottom-right), shifted by -0.5 as the matrix blit does.
void Corners(const Sprite& s, float out[4][2]) {
    // c and n are the cosine and sine of the angle, each times the scale. For angle 0, scale 1 and
    // a sprite at (100, 100), the top-left corner (-32, -32) maps to (67.5, 67.5).
    const float c = std::cos(s.angle) * s.scale, n = std::sin(s.angle) * s.scale;
    const float h = kSpriteSize / 2.0f;
    const float local[4][2] = {{-h, -h}, {h, -h}, {-h, h}, {h, h}};
    for (int k = 0; k < 4; ++k) {
        out[k][0] = s.x + local[k][0] * c - local[k][1] * n - 0.5f;
        out[k][1] = s.y + local[k][0] * n + local[k][1] * c - 0.5f;
    }
}

void BM_SpriteFrameOurs(benchmark::State& state) {
    const int format = int(state.range(0));
    const bool smooth = state.range(1) != 0;
    std::vector<uint32_t> dest(size_t(kFrameWidth) * kFrameHeight);
    const std::vector<uint32_t> sprite = MakeSprite();
    const RasterTexture tex = TextureOf(sprite, kSpriteSize, kSpriteSize, true);
    const std::vector<Sprite> sprites = FrameSprites();
    for (auto _ : state) {
        // The frame is cleared each iteration, so the clear is timed too and sprites do not pile
        // up across iterations.
        std::fill(dest.begin(), dest.end(), kBackground);
        for (const Sprite& s : sprites) {
            float c[4][2];
            Corners(s, c);
            // Texture coordinates run 0..1 over the whole sprite, and vertex colours are 0.
            const StripVertex quad[4] = {{c[0][0], c[0][1], 0, 0, 0}, {c[1][0], c[1][1], 1, 0, 0},
                                         {c[2][0], c[2][1], 0, 1, 0}, {c[3][0], c[3][1], 1, 1, 0}};
            RasterizeTriangleStrip(quad, 4, &tex, Brisk::Color(255, 255, 255, 255), 0,
                                   {0, 0, kFrameWidth, kFrameHeight}, dest.data(), kFrameWidth * 4, kFrameWidth,
                                   kFrameHeight, format, smooth);
        }
        benchmark::ClobberMemory();
    }
    // Counted once, on the last frame drawn, outside the timed loop.
    state.counters["changed_pixels"] = ChangedPixels(dest.data(), kFrameWidth);
    // A smooth run uses the key 28 setup and a point run the key 12 setup, both textured with
    // alpha.
    state.SetLabel(std::string(format == 0x8888 ? "0x8888" : "0x888") +
                   (smooth ? " bilinear (key 28)" : " point blend (key 12)"));
}
// Each pair is (destination format, smooth flag). Both formats draw into the same 32-bit buffer.
BENCHMARK(BM_SpriteFrameOurs)->Args({0x8888, 0})->Args({0x888, 0})->Args({0x8888, 1})->Args({0x888, 1})
    ->Unit(benchmark::kMicrosecond);

void BM_SpriteFrameSdlSoftware(benchmark::State& state) {
    // The dummy video driver lets SDL initialise video without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    const bool linear = state.range(0) != 0;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kFrameWidth, kFrameHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    std::vector<uint32_t> spritePixels = MakeSprite();
    // This surface wraps spritePixels without copying, so the vector must outlive it. The texture
    // is made from it before the loop.
    SDL_Surface* spriteSurface = SDL_CreateRGBSurfaceWithFormatFrom(
        spritePixels.data(), kSpriteSize, kSpriteSize, 32, kSpriteSize * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, spriteSurface);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const std::vector<Sprite> sprites = FrameSprites();
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (const Sprite& s : sprites) {
        float c[4][2];
        Corners(s, c);
        const int base = int(vertices.size());
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        for (int k = 0; k < 4; ++k)
            vertices.push_back(
                SDL_Vertex{{c[k][0] + 0.5f, c[k][1] + 0.5f}, {255, 255, 255, 255}, {uv[k][0], uv[k][1]}});
        // Two triangles, (0, 1, 2) and (1, 3, 2), cover each quad. Vertices and indices are built
        // once, outside the timed loop.
        for (int i : {0, 1, 2, 1, 3, 2}) indices.push_back(base + i);
    }
    for (auto _ : state) {
        SDL_FillRect(target, nullptr, kBackground);
        SDL_RenderGeometry(renderer, texture, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
        // Flushing runs the batched geometry before the iteration ends, so the drawing falls
        // inside the timed region.
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    // The pitch is in bytes; dividing by 4 gives 32-bit pixels per row.
    state.counters["changed_pixels"] = ChangedPixels(static_cast<const uint32_t*>(target->pixels), target->pitch / 4);
    state.SetLabel(linear ? "ARGB8888, linear scale mode" : "ARGB8888, nearest");
    SDL_DestroyTexture(texture);
    SDL_FreeSurface(spriteSurface);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
    SDL_Quit();
}
BENCHMARK(BM_SpriteFrameSdlSoftware)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_SpriteFramePixmanBilinear(benchmark::State& state) {
    std::vector<uint32_t> dest(size_t(kFrameWidth) * kFrameHeight);
    std::vector<uint32_t> sprite = MakeSprite();
    // Premultiplies each colour channel by alpha/255, truncating: a channel of 128 with alpha 76
    // becomes 38.
    for (uint32_t& p : sprite) {
        const uint32_t a = p >> 24;
        auto c = [&](int sh) { return (((p >> sh) & 0xFF) * a / 255) << sh; };
        p = a << 24 | c(16) | c(8) | c(0);
    }
    pixman_image_t* src =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteSize, kSpriteSize, sprite.data(), kSpriteSize * 4);
    pixman_image_t* dst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrameWidth, kFrameHeight, dest.data(), kFrameWidth * 4);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    // With no repeat, texels outside the sprite read as transparent, so OVER leaves the rest of
    // each bounding box unchanged.
    pixman_image_set_repeat(src, PIXMAN_REPEAT_NONE);
    // Per sprite: the transform from frame to sprite coordinates (the inverse
    // of Corners' mapping) and the bounding box of its corners in the frame.
    struct Placed {
        pixman_transform_t transform;
        int x0, y0, x1, y1;
    };
    std::vector<Placed> placed;
    for (const Sprite& s : FrameSprites()) {
        // det is scale squared. M = [c -n; n c] has the inverse [c n; -n c] / det.
        const double c = std::cos(s.angle) * s.scale, n = std::sin(s.angle) * s.scale, det = c * c + n * n;
        const double h = kSpriteSize / 2.0, ox = s.x - 0.5, oy = s.y - 0.5;
        // sprite = M^-1 (frame - o) + h, with M = [c -n; n c].
        const double a = c / det, b = n / det, tx = h - (a * ox + b * oy), ty = h - (-b * ox + a * oy);
        Placed p;
        pixman_transform_init_identity(&p.transform);
        // pixman's transform maps destination points to source points in 16.16 fixed point. Row 2
        // stays identity.
        p.transform.matrix[0][0] = pixman_double_to_fixed(a);
        p.transform.matrix[0][1] = pixman_double_to_fixed(b);
        p.transform.matrix[0][2] = pixman_double_to_fixed(tx);
        p.transform.matrix[1][0] = pixman_double_to_fixed(-b);
        p.transform.matrix[1][1] = pixman_double_to_fixed(a);
        p.transform.matrix[1][2] = pixman_double_to_fixed(ty);
        float k[4][2];
        Corners(s, k);
        float minX = k[0][0], maxX = k[0][0], minY = k[0][1], maxY = k[0][1];
        for (auto& corner : k) {
            minX = std::min(minX, corner[0]);
            maxX = std::max(maxX, corner[0]);
            minY = std::min(minY, corner[1]);
            maxY = std::max(maxY, corner[1]);
        }
        p.x0 = std::max(0, int(std::floor(minX)));
        p.y0 = std::max(0, int(std::floor(minY)));
        // The +1 keeps a pixel the far edge only partly covers. Both ends are clamped to the
        // frame.
        p.x1 = std::min(kFrameWidth, int(std::ceil(maxX)) + 1);
        p.y1 = std::min(kFrameHeight, int(std::ceil(maxY)) + 1);
        // A sprite lying wholly off the frame leaves an empty box and is not drawn.
        if (p.x0 < p.x1 && p.y0 < p.y1) placed.push_back(p);
    }
    for (auto _ : state) {
        std::fill(dest.begin(), dest.end(), kBackground);
        for (const Placed& p : placed) {
            // The transform is set just before each sprite's composite because all sprites share
            // one source image.
            pixman_image_set_transform(src, &p.transform);
            // Source coordinates equal the destination box's origin, so the transform receives
            // frame coordinates.
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, p.x0, p.y0, 0, 0, p.x0, p.y0, p.x1 - p.x0,
                                     p.y1 - p.y0);
        }
        benchmark::ClobberMemory();
    }
    state.counters["changed_pixels"] = ChangedPixels(dest.data(), kFrameWidth);
    state.SetLabel("a8r8g8b8, premultiplied sprite, affine, bilinear");
    // The pixel buffers belong to the vectors; unref only releases the images.
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_SpriteFramePixmanBilinear)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

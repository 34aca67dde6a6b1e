// The vector run blends into 32-bit surfaces against the one-pixel formulas:
// every (source, alpha, destination) triple for white, a tint at full alpha
// and a translucent tint, then whole copies (clipped, mirrored, tinted)
// against the one-pixel loops; the same for 16-bit 565 and 555 surfaces, with
// the direct blend of pictures without caches.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/DDInterface.h"
#include "engine/graphics/tests/SurfaceRunSweep.h"
#include "platform/Surface.h"

using namespace Brisk;
using namespace Brisk::surface_ops;

namespace {

using namespace surface_run_sweep;

TEST(SurfaceRuns888, EveryTripleMatchesTheOnePixelFormulas) {
    for (const Color& c : {Color(255, 255, 255, 255), Color(200, 100, 37, 255), Color(255, 90, 3, 131)})
        EXPECT_EQ(SweepRuns(c), "");
}

// Whole copies through RunBlend, RunAdditive and DirectBlend: random
// pictures (opaque, transparent and translucent stretches, so runs of every
// kind), sizes, source rectangles, places, colours and mirroring, drawn with
// the vector layout on each level (and under a Scalar cap) and with the
// one-pixel loops (`scalarLayout`).
template <typename T>
void RandomCopiesMatchTheOnePixelLoops(const Layout& vectorLayout, const Layout& scalarLayout,
                                       const PixelFormat& format) {
    std::mt19937 rng(29);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    constexpr int kDestW = 64, kDestH = 40, kPitch = (kDestW + 3) * int(sizeof(T));
    for (int round = 0; round < 300; ++round) {
        const int w = pick(1, 60), h = pick(1, 12);
        std::vector<uint32_t> bits(size_t(w * h));
        uint32_t alpha = 255;
        for (uint32_t& p : bits) {
            if (pick(0, 5) == 0) alpha = std::vector<uint32_t>{0, 255, uint32_t(pick(1, 254))}[size_t(pick(0, 2))];
            p = alpha << 24 | (uint32_t(rng()) & 0xFFFFFF);
        }
        MemoryImage src(nullptr);
        ASSERT_TRUE(src.SetBits(bits.data(), w, h));
        const uint32_t* native = src.GetNativeAlphaData(format);
        const Rect sr(pick(0, w - 1), pick(0, h - 1), 0, 0);
        const Rect clipped(sr.x, sr.y, pick(1, w - sr.x), pick(1, h - sr.y));
        const int x = pick(0, kDestW - clipped.width), y = pick(0, kDestH - clipped.height);
        const Color colour = pick(0, 2) == 0 ? Color(255, 255, 255, 255)
                                             : Color(pick(0, 255), pick(0, 255), pick(0, 255), pick(0, 255));
        const bool mirrored = pick(0, 1) == 1, additive = pick(0, 1) == 1;
        // White, straight, normal copies are also drawn as pictures without
        // caches are.
        const bool direct = !additive && !mirrored && colour == Color(255, 255, 255, 255) && pick(0, 1) == 1;

        std::vector<uint8_t> destVector(size_t(kPitch * kDestH));
        for (uint8_t& b : destVector) b = uint8_t(rng());
        std::vector<uint8_t> destScalar = destVector;
        auto draw = [&](std::vector<uint8_t>& dest, const Layout& L) {
            const Pixels<T> px{dest.data(), kPitch};
            if (direct)
                DirectBlend(px, L, src, x, y, clipped);
            else if (additive)
                RunAdditive(px, L, src, native, src.GetRLAdditiveData(format), x, y, clipped, colour, mirrored);
            else
                RunBlend(px, L, src, native, src.GetRLAlphaData(), x, y, clipped, colour, mirrored);
        };
        draw(destScalar, scalarLayout);
        for (int level = int(SimdLevel::Scalar); level <= int(DetectedSimdLevel()); ++level) {
            ScopedSimdCap cap{SimdLevel(level)};
            std::vector<uint8_t> got = destVector;
            draw(got, vectorLayout);
            ASSERT_EQ(got, destScalar) << "round " << round
                                       << (direct ? " direct" : additive ? " additive" : " normal")
                                       << (mirrored ? " mirrored" : "") << " level " << level;
        }
    }
}

TEST(SurfaceRuns888, RandomCopiesMatchTheOnePixelLoops) {
    Layout scalarLayout = Layout888();
    scalarLayout.bytes888 = false;
    RandomCopiesMatchTheOnePixelLoops<uint32_t>(Layout888(), scalarLayout, PixelFormat::X8R8G8B8());
}

// The layout a 16-bit surface of `format` gets, with no display layout yet.
Layout Layout16(const PixelFormat& format) {
    static const DDInterface display(nullptr, nullptr);
    platform::SurfaceFormat f;
    f.bits = 16;
    f.red = format.red.mask;
    f.green = format.green.mask;
    f.blue = format.blue.mask;
    return MakeLayout(display, f);
}

TEST(SurfaceRuns16, LayoutsTakeTheVectorFormsOnlyWhereTheChannelsAreTheirs) {
    EXPECT_EQ(Layout16(PixelFormat::R5G6B5()).words16, Words16::R5G6B5);
    EXPECT_EQ(Layout16(PixelFormat::X1R5G5B5()).words16, Words16::X1R5G5B5);
    EXPECT_EQ(Layout16(PixelFormat::FromMasks(0x001F, 0x07E0, 0xF800)).words16, Words16::None);
    EXPECT_EQ(Layout16(PixelFormat::X8R8G8B8()).words16, Words16::None);
}

// For each 16-bit layout and colour, every source alpha and source green
// value meets every destination green value (red every pair of the 32
// values, blue other mixes), straight and mirrored, normal (first alpha
// opaque or not) and additive, as runs of 61 and 3 pixels so both end in a
// partial step (of eight with SSE2, sixteen with AVX2), on each level the
// processor has. The unused top bit of 555 words is set in sources and
// destinations, and the source words carry bits between colour and alpha.
TEST(SurfaceRuns16, EveryTripleMatchesTheOnePixelFormulas) {
    for (const PixelFormat& format : {PixelFormat::R5G6B5(), PixelFormat::X1R5G5B5()}) {
        const Layout L = Layout16(format);
        const int rs = format.red.shift, gs = format.green.shift;
        const uint32_t gMax = (1u << format.green.bits) - 1;
        auto word = [&](uint32_t r, uint32_t g, uint32_t b) { return (r & 31) << rs | (g & gMax) << gs | (b & 31); };
        const uint32_t spare = format.green.bits == 5 ? 0x8000 : 0;
        for (const Color& colour : {Color(255, 255, 255, 255), Color(200, 100, 37, 255), Color(255, 90, 3, 131)}) {
            const RunColour rc = MakeRunColour(colour);
            std::vector<uint32_t> v(64);
            std::vector<uint16_t> d(64), want(64), out(64);
            for (int mode = 0; mode < 3; ++mode)
                for (uint32_t a = 0; a < 256; ++a)
                    for (uint32_t sc = 0; sc < 64; ++sc) {
                        const bool mirrored = (sc & 1) != 0;
                        const uint32_t a0 = mode == 0 ? 255 : a;
                        for (uint32_t dc = 0; dc < 64; ++dc) {
                            v[dc] = a << 24 | (sc * 37 & 0xFF) << 16 | (dc & 1 ? spare : 0) | word(sc, sc, sc + dc);
                            d[dc] = uint16_t((dc & 2 ? spare : 0) | word(dc, dc, 31 - dc));
                        }
                        for (uint32_t j = 0; j < 64; ++j) {
                            const uint32_t at = mirrored ? 63 - j : j;
                            want[at] = mode < 2 ? BlendRunPixel<uint16_t>(L, d[at], v[j], a0, rc)
                                                : AddRunPixel<uint16_t>(L, d[at], v[j], rc);
                        }
                        for (int level = 0; level <= int(DetectedSimdLevel()); ++level) {
                            ScopedSimdCap cap{SimdLevel(level)};
                            out = d;
                            for (int piece : {0, 61}) {
                                const int n = piece == 0 ? 61 : 3;
                                uint16_t* first = mirrored ? &out[size_t(63 - piece)] : &out[size_t(piece)];
                                if (mode < 2)
                                    BlendRun16(L.words16, first, v.data() + piece, n, mirrored, a0, rc);
                                else
                                    AddRun16(L.words16, first, v.data() + piece, n, mirrored, rc);
                            }
                            for (uint32_t at = 0; at < 64; ++at)
                                ASSERT_EQ(out[at], want[at])
                                    << Describe(mode < 2 ? "blend" : "add", colour, v[mirrored ? 63 - at : at], d[at],
                                                out[at], want[at])
                                    << " green bits " << format.green.bits << " level " << level;
                        }
                    }
        }
    }
}

// The direct blend of pictures without caches: for each 16-bit layout, every
// source alpha and source value meets every destination value of each
// channel (red and blue take the source value, green its complement), in
// rows of 67 pixels so that both vector widths end in a partial step; on
// each level against the one-pixel loop.
TEST(SurfaceRuns16, DirectRowsMatchTheOnePixelFormula) {
    for (const PixelFormat& format : {PixelFormat::R5G6B5(), PixelFormat::X1R5G5B5()}) {
        const Layout L = Layout16(format);
        Layout scalar = L;
        scalar.words16 = Words16::None;
        const int rs = format.red.shift, gs = format.green.shift;
        const uint32_t gMax = (1u << format.green.bits) - 1;
        constexpr int kW = 67, kPitch = kW * 2;
        std::vector<uint32_t> bits(size_t(kW * 256));
        std::vector<uint16_t> dest(size_t(kW * 256));
        for (int c = 0; c < 256; ++c)
            for (int dc = 0; dc < kW; ++dc)
                dest[size_t(c * kW + dc)] =
                    uint16_t((dc & 1 ? 0x8000 & ~L.rgb : 0) | (dc & 31) << rs | (dc & gMax) << gs | (31 - (dc & 31)));
        for (uint32_t a = 0; a < 256; ++a) {
            for (uint32_t c = 0; c < 256; ++c)
                for (int dc = 0; dc < kW; ++dc) bits[size_t(c * kW + dc)] = a << 24 | c << 16 | (255 - c) << 8 | c;
            MemoryImage src(nullptr);
            ASSERT_TRUE(src.SetBits(bits.data(), kW, 256));
            std::vector<uint16_t> want = dest;
            DirectBlend(Pixels<uint16_t>{reinterpret_cast<uint8_t*>(want.data()), kPitch}, scalar, src, 0, 0,
                        Rect(0, 0, kW, 256));
            for (int level = 0; level <= int(DetectedSimdLevel()); ++level) {
                ScopedSimdCap cap{SimdLevel(level)};
                std::vector<uint16_t> got = dest;
                DirectBlend(Pixels<uint16_t>{reinterpret_cast<uint8_t*>(got.data()), kPitch}, L, src, 0, 0,
                            Rect(0, 0, kW, 256));
                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(got[i], want[i]) << "alpha " << a << " source " << bits[i] << " destination " << dest[i]
                                               << " green bits " << format.green.bits << " level " << level;
            }
        }
    }
}

TEST(SurfaceRuns16, RandomCopiesMatchTheOnePixelLoops) {
    for (const PixelFormat& format : {PixelFormat::R5G6B5(), PixelFormat::X1R5G5B5()}) {
        Layout scalarLayout = Layout16(format);
        scalarLayout.words16 = Words16::None;
        RandomCopiesMatchTheOnePixelLoops<uint16_t>(Layout16(format), scalarLayout, format);
    }
}

}  // namespace

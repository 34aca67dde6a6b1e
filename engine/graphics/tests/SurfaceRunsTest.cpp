// The vector run blends into 32-bit surfaces against the one-pixel formulas:
// every (source, alpha, destination) triple for white, a tint at full alpha
// and a translucent tint, then whole copies (clipped, mirrored, tinted)
// against the one-pixel loops.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/graphics/tests/SurfaceRunSweep.h"

using namespace Brisk;
using namespace Brisk::surface_ops;

namespace {

using namespace surface_run_sweep;

TEST(SurfaceRuns888, EveryTripleMatchesTheOnePixelFormulas) {
    for (const Color& c : {Color(255, 255, 255, 255), Color(200, 100, 37, 255), Color(255, 90, 3, 131)})
        EXPECT_EQ(SweepRuns(c), "");
}

// Whole copies through RunBlend and RunAdditive: random pictures (opaque,
// transparent and translucent stretches, so runs of every kind), sizes,
// source rectangles, places, colours and mirroring, drawn with the vector
// runs on each level and with the one-pixel loops.
TEST(SurfaceRuns888, RandomCopiesMatchTheOnePixelLoops) {
    std::mt19937 rng(29);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const Layout vectorLayout = Layout888();
    Layout scalarLayout = Layout888();
    scalarLayout.bytes888 = false;
    const PixelFormat format = PixelFormat::X8R8G8B8();
    constexpr int kDestW = 64, kDestH = 40, kPitch = (kDestW + 3) * 4;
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

        std::vector<uint8_t> destVector(size_t(kPitch * kDestH));
        for (uint8_t& b : destVector) b = uint8_t(rng());
        std::vector<uint8_t> destScalar = destVector;
        auto draw = [&](std::vector<uint8_t>& dest, const Layout& L) {
            const Pixels<uint32_t> px{dest.data(), kPitch};
            if (additive)
                RunAdditive(px, L, src, native, src.GetRLAdditiveData(format), x, y, clipped, colour, mirrored);
            else
                RunBlend(px, L, src, native, src.GetRLAlphaData(), x, y, clipped, colour, mirrored);
        };
        draw(destScalar, scalarLayout);
        for (int level = 0; level <= int(DetectedSimdLevel()); ++level) {
            ScopedSimdCap cap{SimdLevel(level)};
            std::vector<uint8_t> got = destVector;
            draw(got, vectorLayout);
            ASSERT_EQ(got, destScalar) << "round " << round << (additive ? " additive" : " normal")
                                       << (mirrored ? " mirrored" : "") << " level " << level;
        }
    }
}

}  // namespace

// The full sweeps: the row kernels over translucent destinations, every
// (source, alpha, destination) triple for every destination alpha, on each
// vector level the processor has; the surface run blends for more colours. Too long for the test build; run it from
// the release build (build/release/bench/sweep_blend).
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/graphics/tests/BlendSweep.h"
#include "engine/graphics/tests/SurfaceRunSweep.h"

TEST(BlendSweep, OverRowMatchesTheFormulaForEveryDestinationAlpha) {
    std::vector<uint32_t> all(256);
    std::iota(all.begin(), all.end(), 0u);
    EXPECT_EQ(blend_sweep::Sweep(blend_sweep::Kernel::Over, all), "");
}

// The surface run blends for tints and colour alphas beyond the test build's.
TEST(SurfaceRunSweep, RunsMatchTheFormulasForMoreColours) {
    for (int alpha : {0, 1, 2, 77, 127, 128, 200, 254, 255})
        for (const Brisk::Color& tint : {Brisk::Color(255, 255, 255), Brisk::Color(0, 0, 0), Brisk::Color(255, 90, 3),
                                         Brisk::Color(1, 128, 254)})
            EXPECT_EQ(surface_run_sweep::SweepRuns(Brisk::Color(tint.red, tint.green, tint.blue, alpha)), "");
}

// The full sweep of the row kernels over translucent destinations: every
// (source, alpha, destination) triple for every destination alpha, on each
// vector level the processor has. Too long for the test build; run it from
// the release build (build/release/bench/sweep_blend).
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "engine/graphics/tests/BlendSweep.h"

TEST(BlendSweep, OverRowMatchesTheFormulaForEveryDestinationAlpha) {
    std::vector<uint32_t> all(256);
    std::iota(all.begin(), all.end(), 0u);
    EXPECT_EQ(blend_sweep::Sweep(blend_sweep::Kernel::Over, all), "");
}

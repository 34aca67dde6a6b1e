// The vector level caps: each level keeps the kernels of the levels below it
// (the AVX2 kernels run at the AVX-512 level), and a cap never rises above
// what the processor has.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/base/SimdLevel.h"

using namespace Brisk;

TEST(SimdLevel, EachCapKeepsTheKernelsBelowIt) {
    const SimdLevel detected = DetectedSimdLevel();
    for (int level = int(SimdLevel::Scalar); level <= int(SimdLevel::Avx512); ++level) {
        ScopedSimdCap cap{SimdLevel(level)};
        const int active = std::min(level, int(detected));
        EXPECT_EQ(int(ActiveSimdLevel()), active) << level;
        EXPECT_EQ(UseVectors(), active >= int(SimdLevel::Sse2)) << level;
        EXPECT_EQ(UseAvx2(), active >= int(SimdLevel::Avx2)) << level;
        EXPECT_EQ(UseAvx512(), active == int(SimdLevel::Avx512)) << level;
    }
    EXPECT_EQ(ActiveSimdLevel(), detected);
}

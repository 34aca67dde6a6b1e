/*
 * Detects once which vector instruction set the processor supports and keeps the level the pixel
 * kernels use in a plain global int, which ActiveSimdLevel reads without locking. CapSimdLevel
 * records the requested cap and sets that level to the lower of the cap and the detected level.
 */
#include "engine/base/SimdLevel.h"

#include <algorithm>
#include <atomic>

namespace Brisk {

namespace {

SimdLevel Detect() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    // The checks include the system's saving of the registers (XCR0).
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vl"))
        return SimdLevel::Avx512;
    if (__builtin_cpu_supports("avx2")) return SimdLevel::Avx2;
#endif
    return SimdLevel::Sse2;
}

std::atomic<int> gCap{int(SimdLevel::Avx512)};

}  // namespace

namespace detail {
// Starts at the detected level, since the cap starts at the highest. DetectedSimdLevel's
// function-local static lets this run in any order of static initialisation.
int gActiveSimdLevel = int(DetectedSimdLevel());
}  // namespace detail

SimdLevel DetectedSimdLevel() {
    static const SimdLevel detected = Detect();
    return detected;
}

SimdLevel CapSimdLevel(SimdLevel level) {
    const SimdLevel previous = SimdLevel(gCap.exchange(int(level)));
    // The cap itself is stored as asked, so ScopedSimdCap restores it exactly. Capping at Avx512
    // on an AVX2 machine gives Avx2; Scalar (-1) is below every detected level.
    detail::gActiveSimdLevel = std::min(int(level), int(DetectedSimdLevel()));
    return previous;
}

}  // namespace Brisk

#pragma once
// The vector instruction set that the pixel kernels use: SSE2 always (every
// x86-64 has it), AVX2 when the processor has it, and AVX-512 (its
// foundation, byte/word and 256-bit forms, with the system saving the wide
// registers) where that is there too; kernels without an AVX-512 form run
// their AVX2 one at that level. Tests and benchmarks can
// hold the kernels to a lower level to compare both paths on one machine;
// Scalar, for them only, sends every kernel down its one-pixel formulas.
namespace Brisk {

enum class SimdLevel : int { Scalar = -1, Sse2 = 0, Avx2 = 1, Avx512 = 2 };

// What the processor supports.
SimdLevel DetectedSimdLevel();

namespace detail {
// The active level, kept up to date by CapSimdLevel.
extern int gActiveSimdLevel;
}  // namespace detail

// The level the kernels use now: the detected one, or the cap set by
// CapSimdLevel if that is lower. Cheap enough to ask on every span.
inline SimdLevel ActiveSimdLevel() { return SimdLevel(detail::gActiveSimdLevel); }

// Limits the kernels to at most `level` (never above what was detected) and
// returns the previous cap. Not meant to change while other threads draw.
SimdLevel CapSimdLevel(SimdLevel level);

inline bool UseAvx2() { return ActiveSimdLevel() >= SimdLevel::Avx2; }

inline bool UseAvx512() { return ActiveSimdLevel() == SimdLevel::Avx512; }

// Whether the vector kernels run at all (false only under a Scalar cap).
inline bool UseVectors() { return ActiveSimdLevel() != SimdLevel::Scalar; }

// Holds the cap at `level` for its lifetime.
class ScopedSimdCap {
public:
    explicit ScopedSimdCap(SimdLevel level) : mPrevious(CapSimdLevel(level)) {}
    ~ScopedSimdCap() { CapSimdLevel(mPrevious); }
    ScopedSimdCap(const ScopedSimdCap&) = delete;
    ScopedSimdCap& operator=(const ScopedSimdCap&) = delete;

private:
    SimdLevel mPrevious;
};

}  // namespace Brisk

#pragma once
// Sweeps of the row kernels against the one-pixel formulas: for every source
// alpha and every source channel value, a row of 256 pixels whose
// destination channel takes every value, so each channel meets every
// (source, alpha, destination) triple. Run on each vector level the
// processor has. The translucent destination adds a fourth value, the
// destination alpha: the test build sweeps a fixed set of them, the release
// sweep (bench/sweep_blend) all 256.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/SimdLevel.h"
#include "engine/graphics/PixelBlend.h"

namespace blend_sweep {

using namespace Brisk::blend;

enum class Kernel { OpaqueDestClass, Over, AddScaled, Add, AddSkipTransparent };

inline const char* Name(Kernel k) {
    switch (k) {
        case Kernel::OpaqueDestClass: return "OpaqueDestClassRow";
        case Kernel::Over: return "OverRow";
        case Kernel::AddScaled: return "AddScaledRow";
        case Kernel::Add: return "AddRow";
        default: return "AddRow skipping transparent";
    }
}

// The formula for one pixel, as the copies wrote it before the kernels.
inline uint32_t Expected(Kernel k, uint32_t s, uint32_t d) {
    const uint32_t a = Alpha(s);
    switch (k) {
        case Kernel::OpaqueDestClass: return a == 255 ? s : a == 0 ? d : OpaqueDest(s, d, a);
        case Kernel::Over: return a == 0 ? d : Over(s, d, a, GetOverTables());
        case Kernel::AddScaled: return Add(d, Red(s) * a >> 8, Green(s) * a >> 8, Blue(s) * a >> 8);
        case Kernel::Add: return Add(d, Red(s), Green(s), Blue(s));
        default: return a == 0 ? d : Add(d, Red(s), Green(s), Blue(s));
    }
}

inline void Run(Kernel k, uint32_t* d, const uint32_t* s, int n) {
    switch (k) {
        case Kernel::OpaqueDestClass: OpaqueDestClassRow(d, s, n); break;
        case Kernel::Over: OverRow(d, s, n); break;
        case Kernel::AddScaled: AddScaledRow(d, s, n); break;
        case Kernel::Add: AddRow(d, s, n, false); break;
        default: AddRow(d, s, n, true); break;
    }
}

// Sweeps kernel `k` with destination alphas `destAlphas`; returns the first
// mismatch as text, empty when every pixel agrees. Each row and its expected
// pixels are made once and run on every level, on a fresh copy.
inline std::string Sweep(Kernel k, const std::vector<uint32_t>& destAlphas) {
    std::vector<uint32_t> s(256), d0(256), d(256), want(256);
    for (uint32_t da : destAlphas)
        for (uint32_t a = 0; a < 256; ++a)
            for (uint32_t sc = 0; sc < 256; ++sc) {
                for (uint32_t dc = 0; dc < 256; ++dc) {
                    // Red meets every triple; green and blue other mixes.
                    s[dc] = a << 24 | sc << 16 | (255 - sc) << 8 | ((sc + dc) & 0xFF);
                    d0[dc] = da << 24 | dc << 16 | dc << 8 | (255 - dc);
                    want[dc] = Expected(k, s[dc], d0[dc]);
                }
                for (int level = 0; level <= int(Brisk::DetectedSimdLevel()); ++level) {
                    Brisk::ScopedSimdCap cap{Brisk::SimdLevel(level)};
                    // memcpy: the sanitizers' memmove, which vector assignment uses, is slow.
                    std::memcpy(d.data(), d0.data(), d.size() * sizeof(uint32_t));
                    Run(k, d.data(), s.data(), 256);
                    for (uint32_t dc = 0; dc < 256; ++dc)
                        if (d[dc] != want[dc])
                            return std::string(Name(k)) + " level " + std::to_string(level) + ": source " +
                                   std::to_string(s[dc]) + " destination alpha " + std::to_string(da) +
                                   " channel " + std::to_string(dc) + " gives " + std::to_string(d[dc]) +
                                   ", expected " + std::to_string(want[dc]);
                }
            }
    return {};
}

}  // namespace blend_sweep

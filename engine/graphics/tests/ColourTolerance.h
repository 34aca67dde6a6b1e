#pragma once
// The 3D self-test's tolerance for comparing two pictures (0xXXRRGGBB words):
// a pixel differs when the sum of its squared channel differences exceeds 768.
#include <algorithm>
#include <cstdint>
#include <vector>

// The number of pixels that differ; `worst` gets the largest sum.
inline int PixelsBeyondTolerance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int& worst) {
    int differing = 0;
    worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        int sum = 0;
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF);
            sum += d * d;
        }
        worst = std::max(worst, sum);
        differing += sum > 768;
    }
    return differing;
}

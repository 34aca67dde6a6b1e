#pragma once
// Vector forms of the run-length blends into a 32-bit surface whose channels
// are whole bytes (red 0xFF0000, green 0xFF00, blue 0xFF): four pixels a
// step in 16-bit lanes, giving each pixel the value of the channel-by-channel
// formulas of RunBlend and RunAdditive (DDImageSurfaceOps.h). The words
// written hold only the colour bits, as those loops write them. Runs of
// eight pixels or more take eight a step where the processor has AVX2.
#include <cstdint>

namespace Brisk {
namespace surface_ops {

// The drawing colour as the run loops use it: white (opaque white, no
// tint), its alpha A and k = A x channel / 255 for red, green, blue.
struct RunColour {
    bool white = true;
    uint32_t A = 255;
    uint32_t k[3] = {255, 255, 255};
};

// One normal run of n source words `src` (display-format, premultiplied,
// alpha in the top byte) whose first word has alpha a0. The destination of
// src[j] is d[j], or d[-j] when mirrored.
void BlendRun888(uint32_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0, const RunColour& c);

// One additive run, laid out as above.
void AddRun888(uint32_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c);

// Both as above take four pixels a step with SSE2, or eight with AVX2 where
// the processor has it (engine/base/SimdLevel.h); these are the AVX2 forms.
namespace avx2 {
void BlendRun888(uint32_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0, const RunColour& c);
void AddRun888(uint32_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c);
}  // namespace avx2

}  // namespace surface_ops
}  // namespace Brisk

#pragma once
// Vector forms of the run-length blends into a 16-bit surface laid out as
// red 0xF800, green 0x07E0, blue 0x001F (565) or red 0x7C00, green 0x03E0,
// blue 0x001F (555): eight pixels a step in 16-bit lanes, each pixel given
// the value of the channel-by-channel formulas of RunBlend and RunAdditive
// (DDImageSurfaceOps.h) on that layout. Runs of sixteen pixels or more take
// sixteen a step where the processor has AVX2.
#include <cstdint>

#include "engine/graphics/SurfaceRuns888.h"

namespace Brisk {
namespace surface_ops {

// The two 16-bit layouts the vector forms cover.
enum class Words16 { None, R5G6B5, X1R5G5B5 };

// One normal run of n source words `src` (display-format, premultiplied,
// colour bits in the low 16 bits, alpha in the top byte) whose first word
// has alpha a0. The destination of src[j] is d[j], or d[-j] when mirrored.
void BlendRun16(Words16 layout, uint16_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0,
                const RunColour& c);

// One additive run, laid out as above.
void AddRun16(Words16 layout, uint16_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c);

// One row of the direct blend (DirectBlend in DDImageSurfaceOps.h): n
// straight-alpha ARGB source words onto d[0 .. n - 1].
void DirectRow16(Words16 layout, uint16_t* d, const uint32_t* src, int n);

// The AVX2 forms of the three above, called by them.
namespace avx2 {
void BlendRun16(Words16 layout, uint16_t* d, const uint32_t* src, int n, bool mirrored, uint32_t a0,
                const RunColour& c);
void AddRun16(Words16 layout, uint16_t* d, const uint32_t* src, int n, bool mirrored, const RunColour& c);
void DirectRow16(Words16 layout, uint16_t* d, const uint32_t* src, int n);
}  // namespace avx2

}  // namespace surface_ops
}  // namespace Brisk

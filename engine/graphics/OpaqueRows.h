#pragma once
// The rows of an opaque copy onto a surface: each display-format word of the
// source (alpha in the top byte) written with its colour bits only, as the
// surface keeps them. Every screen copies its background this way every
// frame, so the rows go at the speed of a memcpy: eight or sixteen pixels a
// step with AVX2 where the processor has it, else what the compiler makes
// of a plain loop.
#include <cstdint>

namespace Brisk {
namespace surface_ops {

// n words `s` into a 32-bit row `d`, each masked with `rgb`.
void OpaqueRow32(uint32_t* d, const uint32_t* s, int n, uint32_t rgb);
// n words `s` into a 16-bit row `d`, each masked with `rgb` (at most 16 bits).
void OpaqueRow16(uint16_t* d, const uint32_t* s, int n, uint32_t rgb);

// The AVX2 forms, called only on processors that have it.
namespace avx2 {
void OpaqueRow32(uint32_t* d, const uint32_t* s, int n, uint32_t rgb);
void OpaqueRow16(uint16_t* d, const uint32_t* s, int n, uint32_t rgb);
}  // namespace avx2

}  // namespace surface_ops
}  // namespace Brisk

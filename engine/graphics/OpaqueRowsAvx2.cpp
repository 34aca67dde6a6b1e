// The AVX2 forms of the opaque rows (OpaqueRows.h), compiled for AVX2 and
// called only on processors that have it: sixteen pixels a step.
#include <immintrin.h>

#include "engine/graphics/OpaqueRows.h"

#define ROWS_AVX2 __attribute__((target("avx2")))

namespace Brisk {
namespace surface_ops {
namespace avx2 {

ROWS_AVX2 void OpaqueRow32(uint32_t* d, const uint32_t* s, int n, uint32_t rgb) {
    const __m256i mask = _mm256_set1_epi32(int(rgb));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_and_si256(a, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), _mm256_and_si256(b, mask));
    }
    for (; i < n; ++i) d[i] = s[i] & rgb;
}

ROWS_AVX2 void OpaqueRow16(uint16_t* d, const uint32_t* s, int n, uint32_t rgb) {
    // Masked words are at most 16 bits: the saturating pack keeps them as
    // they are. It packs within 128-bit halves, so the quarters are put back
    // in order after it.
    const __m256i mask = _mm256_set1_epi32(int(rgb & 0xFFFFu));
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i a = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)), mask);
        const __m256i b = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + 8)), mask);
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(a, b), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), packed);
    }
    for (; i < n; ++i) d[i] = uint16_t(s[i] & rgb);
}

}  // namespace avx2
}  // namespace surface_ops
}  // namespace Brisk

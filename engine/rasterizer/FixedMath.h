#pragma once
// 16.16 fixed-point helpers of the triangle frame. Sums wrap in 32 bits;
// products and reciprocals are 64-bit, formed without signed overflow.
#include <cstdint>

namespace raster {

// Smallest whole number not below q / 65536.
inline int64_t Ceil16(int32_t q) { return (int64_t(q) + 0xFFFF) >> 16; }

// Difference of two 32-bit fields taken in 32 bits, widened with its sign.
inline int32_t Diff32(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// Low 64 bits of a product, without signed overflow.
inline int64_t MulWrap64(int64_t a, int64_t b) { return int64_t(uint64_t(a) * uint64_t(b)); }

// 32.32 reciprocal of a non-zero 16.16 distance: 2^48 / d, truncated.
inline int64_t Recip48(int32_t d) { return (int64_t(1) << 48) / d; }

// Bits 32..63 of delta x recip: the 16.16 slope of a quantity along an edge.
// Where the exact product leaves 64 bits (an edge far flatter than one row
// per 32768 pixels) the slope saturates and `saturated` is set, so the frame
// can keep that edge between its end points.
inline int32_t Slope(int64_t delta, int64_t recip, bool* saturated = nullptr) {
    __int128 p = __int128(delta) * recip;
    if (p > __int128(INT64_MAX) || p < __int128(INT64_MIN)) {
        if (saturated) *saturated = true;
        return p > 0 ? INT32_MAX : INT32_MIN;
    }
    return int32_t(int64_t(p) >> 32);
}

// (a x b) >> 16 of a 64-bit product, low 32 bits kept.
inline uint32_t MulShift16(int64_t a, int64_t b) { return uint32_t(MulWrap64(a, b) >> 16); }

}  // namespace raster

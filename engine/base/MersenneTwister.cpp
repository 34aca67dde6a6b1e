/*
 * Seeds and draws from the generator. Seed fills the state and marks it used up. Next regenerates
 * all 624 words when the index runs out, then tempers each word it hands out.
 */
#include "engine/base/MersenneTwister.h"

namespace Brisk {
namespace {
constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;
}  // namespace

void MersenneTwister::Seed(uint32_t seed) {
    // A seed of 0 becomes 4357, the default.
    mState[0] = seed == 0 ? 4357u : seed;
    for (int i = 1; i < kStateSize; ++i) mState[i] = mState[i - 1] * 69069u;
    mIndex = kStateSize;
}

void MersenneTwister::Generate() {
    for (int i = 0; i < kStateSize; ++i) {
        const uint32_t y = (mState[i] & kUpperMask) | (mState[(i + 1) % kStateSize] & kLowerMask);
        // Indices wrap, so from i = 227 the word 397 ahead has already been regenerated in this
        // pass.
        mState[i] = mState[(i + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    }
    mIndex = 0;
}

uint32_t MersenneTwister::Next() {
    if (mIndex >= kStateSize) Generate();
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

MersenneTwister& EngineRandom() {
    static MersenneTwister instance;
    return instance;
}

}  // namespace Brisk

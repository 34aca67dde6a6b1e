#pragma once
#include <array>
#include <cstdint>

namespace Brisk {

// The engine's seeded random generator: 624 state words seeded by repeated
// multiplication with 69069; draws follow the MT19937 generation and tempering.
class MersenneTwister {
public:
    static constexpr int kStateSize = 624;

    MersenneTwister() { Seed(4357); }
    explicit MersenneTwister(uint32_t seed) { Seed(seed); }

    // Word 0 = seed (4357 for 0), word i = word i-1 x 69069 (mod 2^32); the next
    // draw regenerates the whole state.
    void Seed(uint32_t seed);
    // The next 32-bit value.
    uint32_t Next();

    const std::array<uint32_t, kStateSize>& State() const { return mState; }
    int Index() const { return mIndex; }

private:
    void Generate();

    std::array<uint32_t, kStateSize> mState{};
    int mIndex = kStateSize;
};

// The process-wide instance, seeded at start-up and from demo files.
MersenneTwister& EngineRandom();

}  // namespace Brisk

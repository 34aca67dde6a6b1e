#pragma once
#include <cstdint>

namespace contentgen {

// A 32-bit hash of two lattice coordinates and a seed; the same inputs give
// the same value on every machine.
uint32_t Hash(int32_t x, int32_t y, uint32_t seed);

// A small seeded generator (splitmix64): every sequence of draws is fixed by
// the seed, so generated content never changes between runs.
class Rng {
public:
    explicit Rng(uint64_t seed) : mState(seed) {}
    uint32_t Next();
    // 0 <= value < 1.
    float Uniform();
    float Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
    // 0 <= value < n.
    int Below(int n) { return int(Next() % uint32_t(n)); }

private:
    uint64_t mState;
};

// Smoothly interpolated random values on an integer lattice, 0..1. With a
// period the lattice wraps, so that a texture of that many cells tiles.
class ValueNoise {
public:
    explicit ValueNoise(uint32_t seed, int period = 0) : mSeed(seed), mPeriod(period) {}
    float At(float x, float y) const;
    // Octaves of At, each twice as fine and `gain` times as strong,
    // normalised back to 0..1. A period doubles with each octave.
    float Fractal(float x, float y, int octaves, float gain = 0.5f) const;

private:
    float Lattice(int x, int y, uint32_t seed, int period) const;
    float AtOctave(float x, float y, uint32_t seed, int period) const;

    uint32_t mSeed;
    int mPeriod;
};

}  // namespace contentgen

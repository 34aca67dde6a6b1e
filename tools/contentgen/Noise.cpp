/*
 * Deterministic randomness for generated content. Hash mixes two lattice coordinates and a seed,
 * and Rng advances a 64-bit state by splitmix64 steps. ValueNoise hashes the four lattice corners
 * around a point and blends them with a quintic fade. Fractal sums finer, weaker octaves of that
 * blend.
 */
#include "tools/contentgen/Noise.h"

#include <cmath>

namespace contentgen {

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

uint32_t Rng::Next() {
    uint64_t z = (mState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return uint32_t((z ^ (z >> 31)) >> 32);
}

// The top 24 bits are divided by 2^24, so the value stays below 1.
float Rng::Uniform() { return float(Next() >> 8) / 16777216.0f; }

float ValueNoise::Lattice(int x, int y, uint32_t seed, int period) const {
    if (period > 0) {
        // Double modulo keeps negative coordinates in range: -1 with period 4 wraps to 3.
        x = ((x % period) + period) % period;
        y = ((y % period) + period) % period;
    }
    // Dividing by 2^24-1 means both 0 and 1 can occur.
    return float(Hash(x, y, seed) >> 8) / 16777215.0f;
}

float ValueNoise::AtOctave(float x, float y, uint32_t seed, int period) const {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int ix = int(fx);
    const int iy = int(fy);
    float tx = x - fx;
    float ty = y - fy;
    // Quintic fade: no creases at the lattice lines.
    tx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    ty = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    const float a = Lattice(ix, iy, seed, period);
    const float b = Lattice(ix + 1, iy, seed, period);
    const float c = Lattice(ix, iy + 1, seed, period);
    const float d = Lattice(ix + 1, iy + 1, seed, period);
    return (a + (b - a) * tx) * (1 - ty) + (c + (d - c) * tx) * ty;
}

float ValueNoise::At(float x, float y) const { return AtOctave(x, y, mSeed, mPeriod); }

float ValueNoise::Fractal(float x, float y, int octaves, float gain) const {
    float sum = 0, weight = 1, total = 0, scale = 1;
    int period = mPeriod;
    for (int i = 0; i < octaves; ++i) {
        // Each octave gets its own seed, so octaves do not repeat one another. The period doubles
        // with the scale, so every octave wraps at the same texture size.
        sum += weight * AtOctave(x * scale, y * scale, mSeed + uint32_t(i) * 1013u, period);
        total += weight;
        weight *= gain;
        scale *= 2;
        period *= 2;
    }
    return sum / total;
}

}  // namespace contentgen

#pragma once
#include <cstdint>
#include <vector>

#include "tools/contentgen/Noise.h"

namespace contentgen {

// Mono samples, nominally -1..1.
using Signal = std::vector<float>;

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Attack, decay to the sustain level, hold there, release to silence; times
// in seconds. Attack and decay curves are shaped so that sounds start crisp
// and fade naturally.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.0f;
    float hold = 0.0f;
    float release = 0.05f;

    float Length() const { return attack + decay + hold + release; }
    float At(float t) const;
};

// One oscillator voice: a wave whose pitch slides exponentially from start to
// end over `sweep` seconds (0: over the whole sound), with optional vibrato.
struct Tone {
    Wave wave = Wave::Sine;
    float startHz = 440.0f;
    float endHz = 440.0f;
    float sweep = 0.0f;
    float vibratoHz = 0.0f;
    float vibratoCents = 0.0f;
    Envelope envelope;
    float gain = 1.0f;
};

enum class FilterKind { LowPass, HighPass, BandPass };

// Sound building blocks at one sample rate. Noise comes from a seeded
// generator, so every sound is the same on every run.
class Synth {
public:
    explicit Synth(int rate, uint64_t seed = 1) : mRate(rate), mRng(seed) {}
    int Rate() const { return mRate; }
    int Samples(float seconds) const { return int(seconds * float(mRate) + 0.5f); }

    Signal Render(const Tone& tone);
    // White noise shaped by the envelope, then filtered (cutoff sliding from
    // `startHz` to `endHz`).
    Signal Noise(const Envelope& envelope, FilterKind kind, float startHz, float endHz, float q = 0.707f,
                 float gain = 1.0f);
    // A plucked string (Karplus-Strong): `brightness` 0..1 sets how much of
    // the noise burst's top survives, `decay` the seconds to fall by 60 dB.
    Signal Pluck(float hz, float seconds, float brightness, float decay);
    // Struck metal: inharmonic partials (ratios to `hz`) decaying over `decay`.
    Signal Bell(float hz, float seconds, const std::vector<float>& ratios, float decay);

    // A resonant filter (biquad) whose cutoff slides exponentially from
    // `startHz` to `endHz` over the signal.
    void Filter(Signal& s, FilterKind kind, float startHz, float endHz, float q = 0.707f) const;
    // A small room: parallel damped combs into all-passes; `size` 0..1,
    // `wet` the reverb's share. The signal grows by `tail` seconds.
    void Reverb(Signal& s, float size, float wet, float tail) const;

    // Adds `s` times `gain` into `into` from `at` seconds on, growing it.
    void Mix(Signal& into, const Signal& s, float at, float gain = 1.0f) const;
    // Scales so that the loudest sample is `peak`.
    static void Normalize(Signal& s, float peak);
    // Soft saturation: warmer, louder transients without clipping.
    static void Saturate(Signal& s, float drive);

private:
    float Oscillator(Wave wave, double phase);

    int mRate;
    Rng mRng;
};

}  // namespace contentgen

/*
 * Makes and processes the float Signals that the sound effects are built from. Render steps
 * Oscillator sample by sample along an envelope, with an exponential glide and optional vibrato.
 * Noise, Pluck and Bell build other sources, and Filter, Reverb, Mix, Normalize and Saturate
 * change Signals in place. mRng feeds both the noise and the pluck bursts, so the order of calls
 * on one Synth decides its random content.
 */
#include "tools/contentgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;

}  // namespace

// The stages follow one another: attack, decay to sustain, hold, release, then silence. A
// zero-length stage is skipped, because t < 0 is never true once t ≥ 0, so no division by zero
// occurs.
float Envelope::At(float t) const {
    if (t < 0) return 0;
    if (t < attack) {
        const float u = t / attack;
        return u * (2 - u);  // fast rise, soft landing
    }
    t -= attack;
    if (t < decay) {
        const float u = t / decay;
        return sustain + (1 - sustain) * (1 - u) * (1 - u);
    }
    t -= decay;
    if (t < hold) return sustain;
    t -= hold;
    if (t < release) {
        const float u = 1 - t / release;
        return sustain * u * u;
    }
    return 0;
}

float Synth::Oscillator(Wave wave, double phase) {
    const double p = phase - std::floor(phase);
    switch (wave) {
    case Wave::Sine: return float(std::sin(kTwoPi * p));
    case Wave::Triangle: return float(p < 0.5 ? 4 * p - 1 : 3 - 4 * p);
    case Wave::Square: return p < 0.5 ? 1.0f : -1.0f;
    case Wave::Saw: return float(2 * p - 1);
    case Wave::Noise: return mRng.Uniform() * 2 - 1;
    }
    return 0;
}

Signal Synth::Render(const Tone& tone) {
    const float length = tone.envelope.Length();
    const int n = Samples(length);
    // Without a positive `sweep`, the glide spans the whole envelope.
    const float sweep = tone.sweep > 0 ? tone.sweep : length;
    const float ratio = std::log(tone.endHz / tone.startHz);
    Signal out(size_t(std::max(n, 0)));
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const float t = float(i) / float(mRate);
        // This is an exponential glide: 440 to 110 Hz passes 220 Hz halfway through the sweep
        // time, then holds the end pitch. Both pitches must be positive for the log.
        float hz = tone.startHz * std::exp(ratio * std::min(t / sweep, 1.0f));
        if (tone.vibratoHz > 0)
            hz *= std::pow(2.0f, tone.vibratoCents / 1200.0f * std::sin(float(kTwoPi) * tone.vibratoHz * t));
        out[size_t(i)] = Oscillator(tone.wave, phase) * tone.envelope.At(t) * tone.gain;
        // Advancing the phase by hz / rate integrates the frequency, so the glide and the vibrato
        // never jump in phase.
        phase += double(hz) / mRate;
    }
    // Square and saw steps alias less after a gentle top cut.
    if (tone.wave == Wave::Square || tone.wave == Wave::Saw) Filter(out, FilterKind::LowPass, 9000, 9000);
    return out;
}

Signal Synth::Noise(const Envelope& envelope, FilterKind kind, float startHz, float endHz, float q, float gain) {
    Tone t;
    t.wave = Wave::Noise;
    t.envelope = envelope;
    t.gain = gain;
    Signal out = Render(t);
    Filter(out, kind, startHz, endHz, q);
    return out;
}

Signal Synth::Pluck(float hz, float seconds, float brightness, float decay) {
    const int n = Samples(seconds);
    const double period = double(mRate) / hz;
    // The loop delays by its length, half a sample in the averaging, and the
    // rest (0.1 .. 1.1 samples) in a first-order all-pass that tunes it.
    const int length = std::max(2, int(period - 0.6));
    // For example, 587.33 Hz at 44100 Hz gives a period of about 75.09, length 74, frac about 0.59
    // and apCoef about 0.26.
    const double frac = period - 0.5 - length;
    const double apCoef = (1 - frac) / (1 + frac);
    std::vector<float> line(static_cast<size_t>(length));
    float previous = 0;
    for (float& v : line) {
        const float noise = mRng.Uniform() * 2 - 1;
        // A one-pole smoothing of the burst: brightness 1 keeps the raw noise, while 0 passes only
        // 15% of each step, giving a darker string.
        previous += (noise - previous) * (0.15f + 0.85f * brightness);
        v = previous;
    }
    // Feedback gain for a 60 dB fall over `decay` seconds.
    const double gain = std::pow(0.001, 1.0 / (decay * hz));
    Signal out(size_t(std::max(n, 0)));
    size_t pos = 0;
    double apState = 0, apIn = 0;
    for (int i = 0; i < n; ++i) {
        const float current = line[pos];
        const float next = line[(pos + 1) % line.size()];
        const double averaged = 0.5 * (current + next) * gain;
        const double tuned = apCoef * averaged + apIn - apCoef * apState;
        apIn = averaged;
        apState = tuned;
        // The output is the line's value before it is replaced by the averaged, tuned sample.
        out[size_t(i)] = current;
        line[pos] = float(tuned);
        pos = (pos + 1) % line.size();
    }
    // Remove the offset a random burst leaves.
    Filter(out, FilterKind::HighPass, 30, 30);
    return out;
}

Signal Synth::Bell(float hz, float seconds, const std::vector<float>& ratios, float decay) {
    const int n = Samples(seconds);
    Signal out(size_t(std::max(n, 0)));
    for (size_t k = 0; k < ratios.size(); ++k) {
        const double f = double(hz) * ratios[k];
        if (f >= mRate / 2.0) continue;
        // Higher partials are quieter and die sooner.
        const double amp = 1.0 / (1.0 + 0.8 * double(k));
        const double tau = decay / (1.0 + 0.6 * double(k));
        for (int i = 0; i < n; ++i) {
            const double t = double(i) / mRate;
            const double attack = std::min(1.0, t / 0.002);
            out[size_t(i)] += float(amp * attack * std::exp(-t / tau) * std::sin(kTwoPi * f * t));
        }
    }
    return out;
}

void Synth::Filter(Signal& s, FilterKind kind, float startHz, float endHz, float q) const {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    const double ratio = std::log(double(endHz) / startHz);
    for (size_t i = 0; i < s.size(); ++i) {
        // Coefficients are recomputed every 32 samples as the cutoff sweeps exponentially from
        // startHz to endHz over the whole signal, capped at 0.45 of the rate. The filter state
        // carries over between updates, so the sweep stays smooth.
        if (i % 32 == 0) {
            const double t = s.size() > 1 ? double(i) / double(s.size() - 1) : 0.0;
            const double hz = std::min(double(startHz) * std::exp(ratio * t), mRate * 0.45);
            const double w = kTwoPi * hz / mRate;
            const double alpha = std::sin(w) / (2 * q);
            const double c = std::cos(w);
            const double a0 = 1 + alpha;
            switch (kind) {
            case FilterKind::LowPass:
                b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
                break;
            case FilterKind::HighPass:
                b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
                break;
            case FilterKind::BandPass:
                b0 = alpha, b1 = 0, b2 = -alpha;
                break;
            }
            b0 /= a0, b1 /= a0, b2 /= a0;
            a1 = -2 * c / a0;
            a2 = (1 - alpha) / a0;
        }
        const double x = s[i];
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        s[i] = float(y);
    }
}

void Synth::Reverb(Signal& s, float size, float wet, float tail) const {
    // The signal first grows by `tail` seconds of silence, so the reverb can ring out.
    s.resize(s.size() + size_t(Samples(tail)), 0.0f);
    const double scale = mRate / 44100.0;
    const int combDelays[] = {1116, 1188, 1277, 1356, 1422, 1491};
    const int allpassDelays[] = {556, 441};
    // A `size` of 0 .. 1 gives comb feedback of 0.70 .. 0.98. Each comb's `store` is a one-pole
    // low-pass inside the loop that dulls the repeats.
    const double feedback = 0.70 + 0.28 * size;
    const double damping = 0.25;
    Signal sum(s.size(), 0.0f);
    for (int delay : combDelays) {
        std::vector<double> buffer(size_t(std::max(1.0, delay * scale)), 0.0);
        double store = 0;
        size_t pos = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            const double out = buffer[pos];
            store = out * (1 - damping) + store * damping;
            buffer[pos] = s[i] + store * feedback;
            sum[i] += float(out);
            pos = (pos + 1) % buffer.size();
        }
    }
    for (int delay : allpassDelays) {
        std::vector<double> buffer(size_t(std::max(1.0, delay * scale)), 0.0);
        size_t pos = 0;
        for (float& v : sum) {
            const double delayed = buffer[pos];
            const double out = -v + delayed;
            buffer[pos] = v + delayed * 0.5;
            v = float(out);
            pos = (pos + 1) % buffer.size();
        }
    }
    const float level = wet / float(std::size(combDelays));
    // For example, wet 0.3 keeps the dry signal at 0.85 and adds each of the six combs at 0.05.
    for (size_t i = 0; i < s.size(); ++i) s[i] = s[i] * (1 - wet * 0.5f) + sum[i] * level;
}

void Synth::Mix(Signal& into, const Signal& s, float at, float gain) const {
    // `at` in seconds becomes a start sample, with negative times clamped to 0. `into` grows with
    // zeros as needed, so it may start empty.
    const size_t start = size_t(std::max(0, Samples(at)));
    if (into.size() < start + s.size()) into.resize(start + s.size(), 0.0f);
    for (size_t i = 0; i < s.size(); ++i) into[start + i] += s[i] * gain;
}

void Synth::Normalize(Signal& s, float peak) {
    float loudest = 0;
    for (float v : s) loudest = std::max(loudest, std::fabs(v));
    if (loudest <= 0) return;
    for (float& v : s) v *= peak / loudest;
}

void Synth::Saturate(Signal& s, float drive) {
    // Dividing by tanh(drive) maps ±1 to ±1; for example, drive 2 turns 0.5 into about 0.79.
    const float norm = std::tanh(drive);
    for (float& v : s) v = std::tanh(v * drive) / norm;
}

}  // namespace contentgen

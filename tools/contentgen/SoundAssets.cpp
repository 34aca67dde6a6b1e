/*
 * Builds every sound effect of the game from a Synth. Small helpers make an envelope (Env), one
 * gliding tone (Sweep) and a landing thud (Thud). Each effect layers such signals with Synth::Mix
 * at offsets given in seconds and ends in Finish, which adds optional reverb, normalizes to a
 * peak, trims the quiet tail and fades out. SoundEffects lists each effect's file, use and maker.
 * MakeSounds gives every effect its own Synth seeded by its position in that list, so moving an
 * entry changes the random noise of every effect whose position shifts.
 */
#include "tools/contentgen/SoundAssets.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

// Pitches used by the effects (equal temperament, A4 = 440 Hz).
constexpr float kD4 = 293.66f, kA4 = 440.0f, kD5 = 587.33f, kFs5 = 739.99f, kA5 = 880.0f, kB5 = 987.77f,
                kD6 = 1174.66f, kE6 = 1318.51f, kA6 = 1760.0f;

// With the default sustain of 0 the level falls to zero at the end of decay. The release stage
// fades from sustain, so it stays silent; only effects that pass a sustain get a held note.
Envelope Env(float attack, float decay, float sustain = 0, float hold = 0, float release = 0.02f) {
    return {attack, decay, sustain, hold, release};
}

Signal Sweep(Synth& s, Wave wave, float from, float to, const Envelope& e, float gain = 1) {
    Tone t;
    t.wave = wave;
    t.startHz = from;
    t.endHz = to;
    t.envelope = e;
    t.gain = gain;
    return s.Render(t);
}

// A stone block landing: a falling low tone and a dull knock.
Signal Thud(Synth& s, float pitch) {
    // The low tone falls to 45% of `pitch`, so Drop's 190 Hz ends near 86 Hz. Thud returns an
    // unnormalized mix, and each caller passes it on to Finish.
    Signal out = Sweep(s, Wave::Sine, pitch, pitch * 0.45f, Env(0.002f, 0.22f));
    Signal knock = s.Noise(Env(0.001f, 0.09f), FilterKind::LowPass, 500, 200, 0.9f, 0.8f);
    s.Mix(out, knock, 0);
    return out;
}

// `reverbSize` sets both the reverb's size and its added tail, 0.25 s plus the size. With `wet` 0
// no reverb runs and the size is ignored.
Signal Finish(Synth& s, Signal out, float peak, float reverbSize = 0, float wet = 0) {
    if (wet > 0) s.Reverb(out, reverbSize, wet, 0.25f + reverbSize);
    // Normalizing first makes the trim threshold relative to the final peak. A silent signal is
    // left as it is by Normalize and is then trimmed to empty.
    Synth::Normalize(out, peak);
    // The reverb's inaudible tail (below -54 dB) is cut off; a few
    // milliseconds of fade then end the sound without a click.
    size_t end = out.size();
    while (end > 0 && std::fabs(out[end - 1]) < 0.002f * peak) --end;
    out.resize(end);
    const size_t fade = std::min(out.size(), size_t(s.Samples(0.005f)));
    // The ramp runs backwards from the end: the last sample is scaled by 0, and the one `fade`
    // samples back by nearly 1. The `min` above keeps the ramp inside a signal shorter than 5 ms.
    for (size_t i = 0; i < fade; ++i) out[out.size() - 1 - i] *= float(i) / float(fade);
    return out;
}

Signal Click(Synth& s) {
    Signal out = Sweep(s, Wave::Sine, 1900, 1300, Env(0.001f, 0.045f), 0.7f);
    Signal tick = s.Noise(Env(0.0005f, 0.012f), FilterKind::BandPass, 3500, 3500, 2.0f);
    s.Mix(out, tick, 0, 1.2f);
    return Finish(s, out, 0.6f);
}

Signal Pickup(Synth& s) {
    Signal out = Sweep(s, Wave::Sine, 420, 860, Env(0.004f, 0.14f));
    s.Mix(out, Sweep(s, Wave::Triangle, 840, 1720, Env(0.004f, 0.1f)), 0, 0.2f);
    return Finish(s, out, 0.65f, 0.2f, 0.15f);
}

Signal Drop(Synth& s) {
    Signal out = Thud(s, 190);
    Signal clack = s.Noise(Env(0.0005f, 0.03f), FilterKind::BandPass, 1800, 1800, 1.5f);
    s.Mix(out, clack, 0, 0.9f);
    s.Mix(out, s.Bell(kE6, 0.5f, {1.0f, 2.0f, 3.0f, 4.2f}, 0.3f), 0.01f, 0.3f);
    return Finish(s, out, 0.8f, 0.3f, 0.18f);
}

// The four plucks of the arpeggio start 70 ms apart (0, 0.07, 0.14, 0.21 s), and the bell enters
// at 0.28 s, one step after the last.
Signal Fill(Synth& s) {
    Signal out;
    const float notes[] = {kD5, kFs5, kA5, kD6};
    for (int i = 0; i < 4; ++i) s.Mix(out, s.Pluck(notes[i], 1.0f, 0.7f, 0.9f), 0.07f * float(i), 0.8f);
    s.Mix(out, s.Bell(kD6, 0.8f, {1.0f, 2.0f, 3.0f}, 0.4f), 0.28f, 0.35f);
    return Finish(s, out, 0.8f, 0.6f, 0.3f);
}

Signal LevelUp(Synth& s) {
    Signal out;
    const float run[] = {kD4, kA4, kD5, kFs5, kA5, kD6};
    for (int i = 0; i < 6; ++i) s.Mix(out, s.Pluck(run[i], 0.8f, 0.8f, 0.7f), 0.06f * float(i), 0.7f);
    for (float pitch : {kD5, kFs5, kA5}) {
        Tone t;
        t.wave = Wave::Saw;
        t.startHz = t.endHz = pitch;
        t.vibratoHz = 5.5f;
        t.vibratoCents = 12;
        t.envelope = Env(0.05f, 0.2f, 0.6f, 0.5f, 0.5f);
        Signal pad = s.Render(t);
        s.Filter(pad, FilterKind::LowPass, 3000, 1200, 0.8f);
        s.Mix(out, pad, 0.36f, 0.22f);
    }
    s.Mix(out, s.Bell(kD6, 1.2f, {1.0f, 2.0f, 3.0f, 4.0f}, 0.6f), 0.36f, 0.3f);
    return Finish(s, out, 0.85f, 0.7f, 0.3f);
}

Signal Discard(Synth& s) {
    Signal whoosh = s.Noise(Env(0.05f, 0.3f), FilterKind::BandPass, 2500, 400, 1.2f);
    Signal out = whoosh;
    s.Mix(out, Thud(s, 110), 0.3f, 0.9f);
    return Finish(s, out, 0.8f, 0.3f, 0.15f);
}

Signal Coin(Synth& s) {
    Signal out;
    s.Mix(out, Sweep(s, Wave::Triangle, kB5, kB5, Env(0.002f, 0.12f)), 0, 0.6f);
    s.Mix(out, s.Bell(kE6, 0.45f, {1.0f, 2.0f, 3.0f}, 0.2f), 0.07f, 0.8f);
    s.Mix(out, Sweep(s, Wave::Triangle, kE6, kE6, Env(0.002f, 0.25f)), 0.07f, 0.4f);
    return Finish(s, out, 0.7f, 0.3f, 0.15f);
}

Signal Wrong(Synth& s) {
    Signal out = Sweep(s, Wave::Saw, 180, 170, Env(0.005f, 0.12f, 0.4f, 0.0f, 0.03f));
    s.Mix(out, Sweep(s, Wave::Saw, 150, 140, Env(0.005f, 0.16f, 0.4f, 0.0f, 0.05f)), 0.13f);
    s.Filter(out, FilterKind::LowPass, 1400, 900, 0.8f);
    return Finish(s, out, 0.55f);
}

Signal DiscardOver(Synth& s) {
    Signal out = s.Bell(kA6, 0.35f, {1.0f, 2.4f, 3.9f}, 0.18f);
    Signal air = s.Noise(Env(0.02f, 0.15f), FilterKind::HighPass, 5000, 5000, 0.707f, 0.3f);
    s.Mix(out, air, 0);
    return Finish(s, out, 0.4f, 0.4f, 0.25f);
}

Signal StripeArrive(Synth& s) {
    Signal out = s.Noise(Env(0.05f, 0.05f, 0.7f, 0.15f, 0.08f), FilterKind::LowPass, 900, 400, 0.8f);
    s.Mix(out, Thud(s, 120), 0.28f, 1.2f);
    return Finish(s, out, 0.8f, 0.3f, 0.12f);
}

Signal StripeDeploy(Synth& s) {
    // With both ends at 20 Hz this high-pass only takes out the lowest rumble; the colour of the
    // sound comes from the later low-pass.
    Signal out = s.Noise(Env(0.1f, 0.1f, 0.8f, 0.35f, 0.2f), FilterKind::HighPass, 20, 20);
    // Grinding: the stone catches and slips, about 18 times a second.
    Rng grain(77);
    // The grain Rng has its own fixed seed, so the grinding pattern does not depend on the Synth's
    // random stream. The amplitude swings between 0.2 and 1.0, with up to 0.3 rad of phase jitter
    // per sample.
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = float(i) / float(s.Rate());
        out[i] *= 0.6f + 0.4f * std::sin(t * 6.2832f * 18.0f + grain.Uniform() * 0.3f);
    }
    s.Filter(out, FilterKind::LowPass, 300, 900, 1.1f);
    return Finish(s, out, 0.6f, 0.2f, 0.1f);
}

Signal StripeGray(Synth& s) {
    Tone t;
    t.wave = Wave::Triangle;
    t.startHz = 440;
    t.endHz = 110;
    t.vibratoHz = 7;
    t.vibratoCents = 25;
    t.envelope = Env(0.01f, 0.9f);
    Signal out = s.Render(t);
    // Crackle of stone setting.
    Rng rng(404);
    // The fixed seed places the 14 crackles the same way on every run: each is 10 to 30 ms long,
    // centred between 1200 and 3200 Hz, and starts between 0.05 and 0.85 s.
    for (int i = 0; i < 14; ++i) {
        const float length = 0.01f + rng.Uniform() * 0.02f;
        const float pitch = 1200 + rng.Uniform() * 2000;
        const float at = 0.05f + rng.Uniform() * 0.8f;
        s.Mix(out, s.Noise(Env(0.0005f, length), FilterKind::BandPass, pitch, 1000, 2.0f, 0.5f), at);
    }
    return Finish(s, out, 0.7f, 0.5f, 0.25f);
}

Signal Danger(Synth& s) {
    Signal out;
    const float pitches[] = {392, 392, 330};
    for (int i = 0; i < 3; ++i)
        s.Mix(out, Sweep(s, Wave::Square, pitches[i], pitches[i], Env(0.005f, 0.05f, 0.7f, 0.1f, 0.04f)), 0.22f * float(i));
    s.Filter(out, FilterKind::LowPass, 2000, 2000, 0.8f);
    return Finish(s, out, 0.55f, 0.3f, 0.15f);
}

Signal SceneMove(Synth& s) {
    Signal out = s.Noise(Env(0.25f, 0.35f), FilterKind::BandPass, 500, 2000, 1.0f);
    return Finish(s, out, 0.5f, 0.4f, 0.2f);
}

Signal SceneMelt(Synth& s) {
    // A falling run in the harmonic minor of D, over a swirl of air.
    const float steps[] = {1174.66f, 1108.73f, 932.33f, 880.0f, 783.99f, 698.46f, 659.26f, 587.33f};
    Signal out;
    for (int i = 0; i < 8; ++i) s.Mix(out, s.Pluck(steps[i], 0.8f, 0.6f, 0.6f), 0.09f * float(i), 0.6f);
    Signal air = s.Noise(Env(0.3f, 0.7f), FilterKind::BandPass, 3000, 600, 1.5f, 0.3f);
    s.Mix(out, air, 0);
    return Finish(s, out, 0.7f, 0.8f, 0.35f);
}

Signal SceneStop(Synth& s) {
    Signal out = s.Bell(220, 1.6f, {1.0f, 1.48f, 2.0f, 2.76f, 3.4f, 4.1f}, 1.0f);
    s.Filter(out, FilterKind::LowPass, 3000, 1500, 0.7f);
    return Finish(s, out, 0.7f, 0.6f, 0.25f);
}

}  // namespace

const std::vector<SoundEffect>& SoundEffects() {
    // Built once on the first call. The order of the entries is the order in which MakeSounds
    // seeds them.
    static const std::vector<SoundEffect> kEffects = {
        {"click.wav", "buttons", Click},
        {"pickup.wav", "a shape picked from the conveyor", Pickup},
        {"drop.wav", "a shape set into its hole", Drop},
        {"fill.wav", "a stripe filled", Fill},
        {"level_up.wav", "next level", LevelUp},
        {"discard.wav", "a shape thrown away", Discard},
        {"coin.wav", "a bonus taken", Coin},
        {"wrong.wav", "a shape that does not fit", Wrong},
        {"discard_over.wav", "sound_discard_over", DiscardOver},
        {"stripe_arrive.wav", "sound_stripe_arrive", StripeArrive},
        {"stripe_deploy.wav", "sound_stripe_deploy", StripeDeploy},
        {"stripe_gray.wav", "sound_stripe_gray", StripeGray},
        {"danger.wav", "sound_danger", Danger},
        {"scene_move.wav", "sound_scene_move", SceneMove},
        {"scene_melt.wav", "sound_scene_melt", SceneMelt},
        {"scene_stop.wav", "sound_scene_stop", SceneStop},
    };
    return kEffects;
}

void MakeSounds(AssetSet& set) {
    uint64_t seed = 1;
    for (const SoundEffect& effect : SoundEffects()) {
        // A fresh Synth for each effect, seeded 1, 2, 3 … in list order, so each sound comes out
        // the same on every run, whatever was made before it.
        Synth synth(kSoundRate, seed++);
        set.AddSound("sounds/" + effect.file, effect.make(synth), kSoundRate, effect.use);
    }
}

}  // namespace contentgen

#include "tools/contentgen/MusicAssets.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace contentgen {

namespace {

constexpr int kRate = 22050;
constexpr float kMiddleC = 261.6256f;
constexpr int kRows = 64;     // one pattern: four bars of four beats
constexpr int kBarRows = 16;  // four rows a beat

// Instrument numbers (1-based, as the patterns name them).
enum Instrument { kHarp = 1, kPad, kBass, kFlute, kDoum, kTek, kShaker, kBell, kInstrumentCount = kBell };

// ------------------------------------------------------------ instruments

xm::Instrument Harp() {
    Synth s(kRate, 11);
    xm::Instrument in{"harp", {}, {}, 0, 0, 0, 0};
    in.sample.Set(s.Pluck(kMiddleC, 2.0f, 0.55f, 1.6f), kRate, kMiddleC);
    in.sample.volume = 48;
    return in;
}

// A looped tone made of whole periods of `period` samples: seamless. The
// loop is rendered three times and filtered, and the middle copy kept, so
// that the filter has settled and the loop's ends meet.
Signal Periodic(int period, int periods, float (*wave)(double phase, int harmonic), int harmonics, float cutoff) {
    const int n = period * periods;
    Signal three(size_t(n) * 3);
    for (size_t i = 0; i < three.size(); ++i) {
        const double phase = double(i % size_t(period)) / period;
        float v = 0;
        for (int h = 1; h <= harmonics; ++h) v += wave(phase, h);
        three[i] = v;
    }
    Synth s(kRate);
    s.Filter(three, FilterKind::LowPass, cutoff, cutoff, 0.7f);
    return Signal(three.begin() + n, three.begin() + 2 * n);
}

float SawHarmonic(double phase, int h) { return float(std::sin(6.283185307 * phase * h) / h); }

xm::Instrument Pad() {
    // Two saws a period apart (84 and 85 samples) beat slowly against each
    // other; the loop holds whole periods of both.
    const Signal a = Periodic(84, 85, SawHarmonic, 40, 1800);
    const Signal b = Periodic(85, 84, SawHarmonic, 40, 1800);
    Signal mix(a.size());
    for (size_t i = 0; i < mix.size(); ++i) mix[i] = (a[i] + b[i]) * 0.35f;
    xm::Instrument in{"pad", {}, {}, 0, 0, 0, 0};
    in.sample.Set(mix, kRate, float(kRate) / 84.0f);
    in.sample.loopStart = 0;
    in.sample.loopLength = int(mix.size());
    in.sample.volume = 40;
    in.volume = {{{0, 0}, {24, 64}, {60, 52}}, 2};
    in.fadeout = 600;
    in.vibratoDepth = 2;
    in.vibratoRate = 8;
    return in;
}

xm::Instrument Bass() {
    Synth s(kRate, 13);
    const float hz = kMiddleC / 2;
    Tone fundamental;
    fundamental.startHz = fundamental.endHz = hz;
    fundamental.envelope = {0.004f, 1.2f, 0.0f, 0.0f, 0.05f};
    Signal out = s.Render(fundamental);
    Tone second = fundamental;
    second.wave = Wave::Triangle;
    second.startHz = second.endHz = hz * 2;
    second.envelope.decay = 0.4f;
    s.Mix(out, s.Render(second), 0, 0.3f);
    Synth::Saturate(out, 1.5f);
    xm::Instrument in{"bass", {}, {}, 0, 0, 0, 0};
    in.sample.Set(out, kRate, hz);
    in.sample.volume = 56;
    return in;
}

float FluteHarmonic(double phase, int h) {
    static const float kLevels[] = {1.0f, 0.16f, 0.06f, 0.02f};
    return h <= 4 ? kLevels[h - 1] * float(std::sin(6.283185307 * phase * h)) : 0.0f;
}

xm::Instrument Flute() {
    // A breathy reed flute: a short chiff, then a loop of a pure tone with a
    // little air.
    const int period = 84;
    Signal tone = Periodic(period, 100, FluteHarmonic, 4, 6000);
    Synth s(kRate, 17);
    Signal air(tone.size() * 3);
    Rng rng(17);
    for (float& v : air) v = rng.Uniform() * 2 - 1;
    s.Filter(air, FilterKind::BandPass, 1500, 1500, 0.8f);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] += air[tone.size() + i] * 0.05f;
    Signal attack(size_t(period) * 26);
    for (size_t i = 0; i < attack.size(); ++i) {
        attack[i] = tone[i % tone.size()];
        const float t = float(i) / float(attack.size());
        attack[i] += air[i] * 0.35f * (1 - t) * (1 - t);
    }
    Signal sample = attack;
    sample.insert(sample.end(), tone.begin(), tone.end());
    xm::Instrument in{"flute", {}, {}, 0, 0, 0, 0};
    in.sample.Set(sample, kRate, float(kRate) / period);
    in.sample.loopStart = int(attack.size());
    in.sample.loopLength = int(tone.size());
    in.sample.volume = 44;
    in.volume = {{{0, 0}, {4, 64}, {20, 54}, {40, 50}}, 3};
    in.fadeout = 1200;
    in.vibratoDepth = 3;
    in.vibratoRate = 14;
    in.vibratoSweep = 60;
    return in;
}

// A drum at its own pitch: note C4 plays it as rendered.
xm::Instrument Drum(const char* name, Signal sound, int volume) {
    Synth::Normalize(sound, 0.95f);
    xm::Instrument in{name, {}, {}, 0, 0, 0, 0};
    in.sample.Set(sound, kRate, kMiddleC);
    in.sample.volume = volume;
    return in;
}

xm::Instrument Doum() {
    Synth s(kRate, 19);
    Tone body;
    body.startHz = 95;
    body.endHz = 52;
    body.sweep = 0.12f;
    body.envelope = {0.002f, 0.38f, 0, 0, 0.02f};
    Signal out = s.Render(body);
    s.Mix(out, s.Noise({0.001f, 0.05f, 0, 0, 0.01f}, FilterKind::LowPass, 700, 250, 0.8f), 0, 0.5f);
    return Drum("doum", out, 60);
}

xm::Instrument Tek() {
    Synth s(kRate, 23);
    Signal out = s.Noise({0.0005f, 0.06f, 0, 0, 0.01f}, FilterKind::BandPass, 3200, 2600, 2.5f);
    Tone blip;
    blip.startHz = 900;
    blip.endHz = 700;
    blip.envelope = {0.0005f, 0.03f, 0, 0, 0.01f};
    s.Mix(out, s.Render(blip), 0, 0.4f);
    return Drum("tek", out, 44);
}

xm::Instrument Shaker() {
    Synth s(kRate, 29);
    return Drum("shaker", s.Noise({0.012f, 0.06f, 0, 0, 0.01f}, FilterKind::HighPass, 6000, 6000, 0.7f), 28);
}

xm::Instrument Bell() {
    Synth s(kRate, 31);
    const float hz = kMiddleC * 4;
    xm::Instrument in{"bell", {}, {}, 0, 0, 0, 0};
    Signal out = s.Bell(hz, 1.6f, {1.0f, 2.76f, 5.4f, 8.9f}, 0.7f);
    Synth::Normalize(out, 0.9f);
    in.sample.Set(out, kRate, hz);
    in.sample.volume = 36;
    return in;
}

std::vector<xm::Instrument> Instruments() {
    std::vector<xm::Instrument> list = {Harp(), Pad(), Bass(), Flute(), Doum(), Tek(), Shaker(), Bell()};
    if (int(list.size()) != kInstrumentCount) throw std::logic_error("instrument list out of step");
    return list;
}

// ------------------------------------------------------------ writing notes

// A chord by name ("Dm", "Bb", "A", "C", "Gm"...): its root's pitch class
// (semitones above C) and whether it is minor.
struct Chord {
    int root = 0;
    bool minor = false;
};

Chord ChordNamed(const std::string& name) {
    const int base = xm::NoteNumber(name.substr(0, name.size() > 1 && (name[1] == '#' || name[1] == 'b') ? 2 : 1) + "0");
    return {base - 1, name.back() == 'm'};
}

// The chord's `index`-th tone counting up from its root in `octave`
// (0, 1, 2 = root, third, fifth; 3 = root an octave up, ...).
int ChordTone(const Chord& c, int index, int octave) {
    const int steps[3] = {0, c.minor ? 3 : 4, 7};
    const int note = 1 + c.root + 12 * octave + steps[index % 3] + 12 * (index / 3);
    return note;
}

void Put(xm::Pattern& p, int row, int channel, int note, int instrument, int volume) {
    xm::Cell& cell = p.At(row, channel);
    cell.note = uint8_t(note);
    cell.instrument = uint8_t(note == xm::kKeyOff ? 0 : instrument);
    cell.volume = uint8_t(0x10 + std::clamp(volume, 0, 64));
}

// A line of notes: "D5:4" plays D5 and holds four rows, ".:2" rests two
// rows (the note before rings on), "^:2" releases the note and rests.
// Without ":n" a token lasts one row. The line must fill the pattern.
void Line(xm::Pattern& p, int channel, int instrument, int volume, const std::string& text) {
    std::istringstream in(text);
    std::string token;
    int row = 0;
    while (in >> token) {
        const size_t colon = token.find(':');
        const std::string what = token.substr(0, colon);
        const int rows = colon == std::string::npos ? 1 : std::stoi(token.substr(colon + 1));
        if (row + rows > p.Rows()) throw std::logic_error("a line runs past its pattern: " + text);
        if (what == "^") Put(p, row, channel, xm::kKeyOff, 0, volume);
        else if (what != ".") Put(p, row, channel, xm::NoteNumber(what), instrument, volume);
        row += rows;
    }
    if (row != p.Rows()) throw std::logic_error("a line does not fill its pattern: " + text);
}

// Broken chords: one chord per bar, `figure` (chord-tone indices, one every
// `step` rows) repeated through the bar.
void Arpeggio(xm::Pattern& p, int channel, const std::vector<std::string>& chords, const std::vector<int>& figure,
              int step, int octave, int volume) {
    for (int bar = 0; bar < int(chords.size()); ++bar) {
        const Chord c = ChordNamed(chords[size_t(bar)]);
        for (int i = 0; i * step < kBarRows; ++i) {
            // Accent on the beat.
            const int v = (i * step) % 4 == 0 ? volume : volume * 3 / 4;
            Put(p, bar * kBarRows + i * step, channel, ChordTone(c, figure[size_t(i) % figure.size()], octave), kHarp, v);
        }
    }
}

// Held chords on consecutive channels, one chord per bar, voiced close
// around `octave`.
void Pads(xm::Pattern& p, int firstChannel, int voices, const std::vector<std::string>& chords, int octave, int volume) {
    for (int bar = 0; bar < int(chords.size()); ++bar) {
        const Chord c = ChordNamed(chords[size_t(bar)]);
        for (int v = 0; v < voices; ++v) {
            // Keep the voices near the octave's middle: tones above A drop.
            int note = ChordTone(c, v, octave);
            if ((note - 1) % 12 >= 9 && v > 0) note -= 12;
            Put(p, bar * kBarRows, firstChannel + v, note, kPad, volume);
        }
    }
}

// A bass line: for each bar, hits at the given rows, each a chord tone.
void BassLine(xm::Pattern& p, int channel, const std::vector<std::string>& chords,
              const std::vector<std::pair<int, int>>& hits, int volume) {
    for (int bar = 0; bar < int(chords.size()); ++bar) {
        const Chord c = ChordNamed(chords[size_t(bar)]);
        for (const auto& hit : hits)
            Put(p, bar * kBarRows + hit.first, channel, ChordTone(c, hit.second, 2), kBass, hit.first == 0 ? volume : volume * 4 / 5);
    }
}

// A drum part: one character a row, repeated to fill the pattern: 'x' loud,
// 'o' medium, '-' soft, '.' nothing.
void Drums(xm::Pattern& p, int channel, int instrument, const std::string& bar, int volume) {
    for (int row = 0; row < p.Rows(); ++row) {
        const char c = bar[size_t(row) % bar.size()];
        const int v = c == 'x' ? volume : c == 'o' ? volume * 2 / 3 : c == '-' ? volume / 3 : 0;
        if (v > 0) Put(p, row, channel, xm::NoteNumber("C4"), instrument, v);
    }
}

// ------------------------------------------------------------ the pieces

constexpr int kChannels = 10;

// An empty piece with every instrument, six ticks a row (four rows a beat).
xm::Module Piece(const std::string& name, int bpm) {
    xm::Module m;
    m.name = name;
    m.channels = kChannels;
    m.speed = 6;
    m.bpm = bpm;
    m.instruments = Instruments();
    return m;
}

}  // namespace

double ModuleSeconds(const xm::Module& m) {
    int rows = 0;
    for (int index : m.order) rows += m.patterns[size_t(index)].Rows();
    // A row lasts `speed` ticks of 2.5 / bpm seconds.
    return rows * m.speed * 2.5 / m.bpm;
}

xm::Module MenuMusic() {
    xm::Module m = Piece("Dusk over the Temple", 76);
    // Channels: 0 flute, 1 harp, 2-4 pad, 5 bass, 6 bell, 7 drum.
    const std::vector<std::string> home = {"Dm", "Bb", "Gm", "A"};
    const std::vector<std::string> away = {"Dm", "C", "Bb", "A"};
    const std::vector<int> figure = {0, 2, 3, 4, 5, 4, 3, 2};
    const char* melodies[] = {
        nullptr,
        "A4:4 D5:4 F5:6 E5:2  D5:6 C5:2 Bb4:8  G4:4 Bb4:4 D5:6 C#5:2  E5:10 ^:6",
        "F5:4 A5:4 G5:2 F5:2 E5:2 F5:2  E5:4 G5:4 E5:4 C5:4  D5:6 F5:2 D5:4 Bb4:4  C#5:4 E5:4 A5:8",
        "A5:6 G5:2 F5:4 E5:4  D5:4 F5:4 D5:8  Bb4:4 D5:4 G5:6 F5:2  E5:4 C#5:4 A4:6 ^:2",
    };
    for (int i = 0; i < 4; ++i) {
        xm::Pattern p(kRows, kChannels);
        const auto& chords = i == 2 ? away : home;
        if (melodies[i]) Line(p, 0, kFlute, 50, melodies[i]);
        Arpeggio(p, 1, chords, figure, 2, 3, i == 0 ? 40 : 30);
        Pads(p, 2, 3, chords, 4, 22);
        BassLine(p, 5, chords, {{0, 0}, {8, 2}}, 44);
        Put(p, 0, 6, xm::NoteNumber("D6"), kBell, 30);
        if (i == 3) Put(p, 48, 6, xm::NoteNumber("A5"), kBell, 24);
        Drums(p, 7, kDoum, "x.........o.....", 36);
        m.patterns.push_back(std::move(p));
    }
    m.order = {0, 1, 2, 3};
    m.restart = 0;
    return m;
}

xm::Module GameMusic() {
    xm::Module m = Piece("Along the River", 112);
    // Channels: 0 flute, 1 harp, 2-3 pad, 4 bass, 5 doum, 6 tek, 7 shaker, 8 bell.
    struct Part {
        std::vector<std::string> chords;
        const char* melody;
    };
    const Part parts[] = {
        {{"Dm", "Dm", "Bb", "A"}, nullptr},
        {{"Dm", "C", "Bb", "A"},
         "D5:2 F5:2 A5:4 G5:2 F5:2 E5:2 F5:2  E5:2 G5:2 C6:4 Bb5:2 A5:2 G5:4  "
         "F5:2 D5:2 Bb4:4 D5:2 F5:2 Bb5:4  A5:6 G5:2 F5:2 E5:2 C#5:4"},
        {{"Gm", "Dm", "Bb", "A"},
         "G5:4 Bb5:4 A5:2 G5:2 F5:4  F5:4 A5:4 D5:8  D5:2 Bb4:2 D5:2 F5:2 E5:4 D5:4  C#5:4 E5:4 A5:6 ^:2"},
        {{"Dm", "C", "Bb", "A"},
         "A5:2 A5 G5 F5:2 E5:2 D5:4 A4:4  G4:2 C5:2 E5:2 G5:2 E5:4 C5:4  "
         "D5:4 F5:2 E5:2 D5:4 Bb4:4  A4:2 C#5:2 E5:2 A5:2 G5:2 F5:2 E5:4"},
        {{"Bb", "C", "Dm", "Dm"}, "F5:8 D5:8  G5:8 E5:8  A5:12 ^:4  .:16"},
    };
    int index = 0;
    for (const Part& part : parts) {
        xm::Pattern p(kRows, kChannels);
        if (part.melody) Line(p, 0, kFlute, 52, part.melody);
        const bool busy = index > 0;
        Arpeggio(p, 1, part.chords, busy ? std::vector<int>{3, 4, 5, 4} : std::vector<int>{0, 2, 3, 2}, busy ? 1 : 2, 3,
                 busy ? 22 : 30);
        if (index >= 3) Pads(p, 2, 2, part.chords, 4, 18);
        BassLine(p, 4, part.chords, {{0, 0}, {3, 0}, {6, 3}, {8, 0}, {11, 2}, {14, 3}}, 46);
        Drums(p, 5, kDoum, "x.....o.x.......", 50);
        Drums(p, 6, kTek, "..x...x.....x.-.", 40);
        Drums(p, 7, kShaker, index == 0 ? "..-...-...-...-." : "-.o.-.o.-.o.-.o.", 40);
        if (index == 4) Put(p, 32, 8, xm::NoteNumber("D6"), kBell, 34);
        m.patterns.push_back(std::move(p));
        ++index;
    }
    m.order = {0, 1, 2, 3, 4};
    m.restart = 1;
    return m;
}

void MakeMusic(AssetSet& set) {
    const xm::Module menu = MenuMusic();
    set.AddMusic("music/menu.xm", xm::Encode(menu), ModuleSeconds(menu), "main menu, " + menu.name);
    const xm::Module game = GameMusic();
    set.AddMusic("music/game.xm", xm::Encode(game), ModuleSeconds(game), "levels, " + game.name + "; loops from the 2nd pattern");
}

}  // namespace contentgen

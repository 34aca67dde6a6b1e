/*
 * Turns an xm::Module into the bytes of an XM file. Encode first checks every limit the format
 * imposes, then writes the header and a 256-entry order table. Each pattern follows, packed by
 * PackPattern behind its own header, and then each instrument through PutInstrument, carrying a
 * single 16-bit sample. All numbers go through Put8, Put16 and Put32, which write little-endian.
 * NoteNumber and Sample::Set are the helpers callers use to pick notes and to tune samples.
 */
#include "tools/contentgen/ModuleWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <stdexcept>

namespace contentgen {
namespace xm {

namespace {

void Put8(std::string& out, int v) { out += char(v & 0xFF); }
// Little-endian: the low byte goes first, so 0x0104 is written as the bytes 04 01.
void Put16(std::string& out, int v) {
    Put8(out, v);
    Put8(out, v >> 8);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, int(v & 0xFFFF));
    Put16(out, int(v >> 16));
}
// A fixed-length text field, padded with zeros (`pad` for the header's).
void PutText(std::string& out, const std::string& text, size_t length, char pad = '\0') {
    // Longer text is cut to `length`; shorter text is padded, so the field always takes exactly
    // `length` bytes.
    std::string field = text.substr(0, length);
    field.resize(length, pad);
    out += field;
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::invalid_argument(std::string("module cannot be written: ") + what);
}

std::string PackPattern(const Pattern& p) {
    std::string out;
    for (int row = 0; row < p.Rows(); ++row)
        for (int ch = 0; ch < p.Channels(); ++ch) {
            const Cell& c = p.At(row, ch);
            // A packed cell: a flag byte says which of the five fields follow.
            int flags = 0x80;
            if (c.note) flags |= 1;
            if (c.instrument) flags |= 2;
            if (c.volume) flags |= 4;
            if (c.effect) flags |= 8;
            if (c.param) flags |= 16;
            Put8(out, flags);
            if (c.note) Put8(out, c.note);
            if (c.instrument) Put8(out, c.instrument);
            if (c.volume) Put8(out, c.volume);
            if (c.effect) Put8(out, c.effect);
            if (c.param) Put8(out, c.param);
        }
    return out;
}

void PutInstrument(std::string& out, const Instrument& in) {
    const Sample& s = in.sample;
    // The envelope table below has exactly 12 slots.
    Check(in.volume.points.size() <= 12, "an envelope has more than 12 points");
    Put32(out, 263);  // header size
    PutText(out, in.name, 22);
    Put8(out, 0);
    Put16(out, 1);   // one sample
    Put32(out, 40);  // sample header size
    out.append(96, '\0');  // every key plays sample 0
    for (int i = 0; i < 12; ++i) {
        const bool used = size_t(i) < in.volume.points.size();
        Put16(out, used ? in.volume.points[size_t(i)].first : 0);
        Put16(out, used ? in.volume.points[size_t(i)].second : 0);
    }
    out.append(48, '\0');  // no panning envelope
    Put8(out, int(in.volume.points.size()));
    Put8(out, 0);
    // A sustain of -1 is written as 0; it is ignored because the type byte gets its sustain bit
    // only when sustain is at least 0.
    Put8(out, std::max(in.volume.sustain, 0));
    Put8(out, 0);
    Put8(out, 0);
    out.append(3, '\0');
    // Bit 1 switches the envelope on and bit 2 adds sustain.
    int type = in.volume.points.empty() ? 0 : 1;
    if (type && in.volume.sustain >= 0) type |= 2;
    Put8(out, type);
    Put8(out, 0);
    Put8(out, 0);  // sine vibrato
    Put8(out, in.vibratoSweep);
    Put8(out, in.vibratoDepth);
    Put8(out, in.vibratoRate);
    Put16(out, in.fadeout);
    out.append(22, '\0');

    // Lengths and loop points are counted in bytes, so sample counts are doubled for 16-bit data.
    const uint32_t bytes = uint32_t(s.data.size()) * 2;
    Put32(out, bytes);
    Put32(out, uint32_t(s.loopStart) * 2);
    Put32(out, uint32_t(s.loopLength) * 2);
    Put8(out, s.volume);
    Put8(out, s.finetune);
    Put8(out, 0x10 | (s.loopLength > 0 ? 1 : 0));  // 16-bit, forward loop
    Put8(out, s.panning);
    Put8(out, s.relativeNote);
    Put8(out, 0);
    PutText(out, in.name, 22);
    // Sample data is stored as differences from the previous sample.
    int16_t previous = 0;
    for (int16_t v : s.data) {
        // Samples 100, 150, 120 become 100, 50, -30. The cast to uint16_t wraps, and a reader that
        // adds the differences back with the same wrap recovers the original values.
        Put16(out, uint16_t(v - previous));
        previous = v;
    }
}

}  // namespace

int NoteNumber(const std::string& name) {
    // Indexed by letter - 'A', so it gives each letter's semitone above C.
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G from C
    const auto bad = [&name]() { return std::invalid_argument("not a note name: \"" + name + "\""); };
    if (name.size() < 2) throw bad();
    const char letter = char(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') throw bad();
    int semitone = kSemitone[letter - 'A'];
    size_t pos = 1;
    if (name[pos] == '#') semitone += 1, ++pos;
    else if (name[pos] == 'b') semitone -= 1, ++pos;
    // Exactly one octave digit must end the name.
    if (pos + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[pos]))) throw bad();
    // "C4" gives 4*12+0+1 = 49 and "Bb5" gives 60+10+1 = 71. "Cb0" gives 0 and "C8" gives 97; the
    // next check rejects both.
    const int note = (name[pos] - '0') * 12 + semitone + 1;
    if (note < 1 || note > 96) throw bad();
    return note;
}

void Sample::Set(const Signal& samples, int rate, float hz) {
    data.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float v = std::clamp(samples[i], -1.0f, 1.0f);
        data[i] = int16_t(std::lround(v * 32767.0f));
    }
    // Note C4 plays a sample at 8363 Hz; middle C is 261.6256 Hz.
    const double semitones = 12.0 * std::log2(double(rate) * 261.6256 / (double(hz) * 8363.0));
    relativeNote = int(std::lround(semitones));
    finetune = std::clamp(int(std::lround((semitones - relativeNote) * 128.0)), -128, 127);
}

std::string Encode(const Module& m) {
    // The format holds at most 32 channels, 256 order entries, 256 patterns, 128 instruments and
    // 256 rows per pattern.
    Check(m.channels >= 2 && m.channels <= 32 && m.channels % 2 == 0, "channels must be an even 2..32");
    Check(!m.order.empty() && m.order.size() <= 256, "the order needs 1..256 entries");
    Check(m.patterns.size() <= 256 && m.instruments.size() <= 128, "too many patterns or instruments");
    for (int index : m.order) Check(index >= 0 && size_t(index) < m.patterns.size(), "the order names no pattern");
    for (const Pattern& p : m.patterns)
        Check(p.Channels() == m.channels && p.Rows() >= 1 && p.Rows() <= 256, "a pattern has the wrong shape");

    std::string out;
    out += "Extended Module: ";
    PutText(out, m.name, 20, ' ');
    Put8(out, 0x1A);
    PutText(out, "contentgen", 20, ' ');
    Put16(out, 0x0104);
    // Counts this field itself (4 bytes), the eight 16-bit fields (16 bytes) and the 256-byte
    // order table: 276.
    Put32(out, 276);  // header size from here on
    Put16(out, int(m.order.size()));
    Put16(out, m.restart);
    Put16(out, m.channels);
    Put16(out, int(m.patterns.size()));
    Put16(out, int(m.instruments.size()));
    Put16(out, 1);  // linear frequencies
    Put16(out, m.speed);
    Put16(out, m.bpm);
    // The order table is always 256 bytes, with zeros after the song's entries.
    for (int i = 0; i < 256; ++i) Put8(out, size_t(i) < m.order.size() ? m.order[size_t(i)] : 0);

    for (const Pattern& p : m.patterns) {
        const std::string packed = PackPattern(p);
        Check(packed.size() <= 0xFFFF, "a pattern is too large");
        // Pattern header length: 4 + 1 + 2 + 2 = 9 bytes.
        Put32(out, 9);
        Put8(out, 0);
        Put16(out, p.Rows());
        Put16(out, int(packed.size()));
        out += packed;
    }
    for (const Instrument& in : m.instruments) PutInstrument(out, in);
    return out;
}

}  // namespace xm
}  // namespace contentgen

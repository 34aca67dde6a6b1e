#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/contentgen/Synth.h"

namespace contentgen {

// A tracker module in the XM layout: a song of patterns (rows of notes on
// every channel) played in an order that loops, with instruments that each
// carry one synthesised 16-bit sample.
namespace xm {

constexpr int kKeyOff = 97;

// The note number for a name such as "C4", "F#3" or "Bb5" (C4 is middle C,
// 261.63 Hz, note 49); throws std::invalid_argument for anything else.
int NoteNumber(const std::string& name);

struct Sample {
    std::vector<int16_t> data;
    int loopStart = 0;   // in samples
    int loopLength = 0;  // 0: plays once
    int volume = 64;     // 0..64
    int panning = 128;   // 0..255
    int relativeNote = 0;
    int finetune = 0;  // 1/128 semitone

    // Takes the samples (clipped to -1..1) and tunes the sample so that note
    // C4 plays it at middle C, given the pitch `hz` it was rendered at.
    void Set(const Signal& samples, int rate, float hz);
};

struct Envelope {
    // (tick, level 0..64) pairs, at most 12, ticks rising.
    std::vector<std::pair<int, int>> points;
    int sustain = -1;  // point held until the key is released; -1: none
};

struct Instrument {
    std::string name;
    Sample sample;
    Envelope volume;   // empty: the sample plays at full volume until cut
    int fadeout = 0;   // volume fall per tick after key off, in 1/32768
    int vibratoDepth = 0;
    int vibratoRate = 0;
    int vibratoSweep = 0;
};

struct Cell {
    uint8_t note = 0;        // 1..96, kKeyOff, 0 for none
    uint8_t instrument = 0;  // 1-based, 0 for none
    uint8_t volume = 0;      // volume column: 0x10 + 0..64 sets the volume
    uint8_t effect = 0;
    uint8_t param = 0;
};

class Pattern {
public:
    Pattern(int rows, int channels) : mRows(rows), mChannels(channels), mCells(size_t(rows) * channels) {}
    int Rows() const { return mRows; }
    int Channels() const { return mChannels; }
    Cell& At(int row, int channel) { return mCells[size_t(row) * mChannels + channel]; }
    const Cell& At(int row, int channel) const { return mCells[size_t(row) * mChannels + channel]; }

private:
    int mRows;
    int mChannels;
    std::vector<Cell> mCells;
};

struct Module {
    std::string name;
    int channels = 8;  // even, at most 32
    int speed = 6;     // ticks per row
    int bpm = 125;     // with speed 6, four rows per beat at this tempo
    std::vector<int> order;
    int restart = 0;  // order position the song loops back to
    std::vector<Pattern> patterns;
    std::vector<Instrument> instruments;
};

// The module file's bytes. Throws std::invalid_argument for a module the
// format cannot hold (too many channels, patterns, orders or rows).
std::string Encode(const Module& module);

}  // namespace xm
}  // namespace contentgen

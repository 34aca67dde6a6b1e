#pragma once
#include <cstdint>
#include <string>

#include "platform/AudioMixer.h"

namespace Brisk {

// Readers and the writer of sound files. Each reader fills a PCM block (the
// format and the sample bytes) and returns false with a reason in `error`
// when the file is absent, of another kind, or damaged. Paths are data paths
// ("sounds\click.wav"): they go through the data-path funnel.

// Any RIFF/WAVE PCM file, the cached ones included. A "dep " chunk names a
// source file and its last-write time; when the source's time differs now,
// the file is stale and rejected.
bool ReadWavFile(const std::string& path, platform::PcmBlock& out, std::string& error);

// An Ogg Vorbis file, decoded completely to 16-bit samples.
bool DecodeOggFile(const std::string& path, platform::PcmBlock& out, std::string& error);

// An AU file (".snd"): mu-law (encoding 1) and signed 8-bit linear (encoding
// 2) samples, both expanded to 16-bit samples; other encodings fail.
bool ReadAuFile(const std::string& path, platform::PcmBlock& out, std::string& error);

// Writes a cached WAV: "fmt ", then "dep " with the source path as given and
// the source's current last-write time, then "data"; chunks are not padded.
// The file is written atomically (platform::WriteFileAtomically).
bool WriteCachedWavFile(const std::string& cachePath, const std::string& sourcePath, const platform::PcmBlock& pcm);

// The bytes WriteCachedWavFile writes.
std::string CachedWavBytes(const std::string& sourcePath, uint64_t sourceTime, const platform::PcmBlock& pcm);

// Last-write time of a file as a count of 100 ns steps since 1601-01-01
// (the time stored in "dep " chunks); 0 when the file cannot be read.
uint64_t SourceFileTime(const std::string& path);

// Creates every folder along the folder part of a data path; false when one cannot be made.
bool CreateFoldersFor(const std::string& path);

// One mu-law byte expanded to a 16-bit sample.
int16_t MuLawToSample(uint8_t byte);

}  // namespace Brisk

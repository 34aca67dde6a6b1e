/*
 * Turns a mono float signal into a WAVE file: a 44-byte header, then one 16-bit sample per value.
 * Put16 and Put32 write the low byte first, as RIFF requires. The RIFF size is 36 plus the data
 * bytes.
 */
#include "tools/contentgen/WavWriter.h"

#include <cmath>
#include <cstdint>

namespace contentgen {

namespace {

void Put16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::string EncodeWav(const Signal& samples, int rate) {
    const uint32_t channels = 1;
    const uint32_t bytesPerSample = 2;
    const uint32_t dataBytes = uint32_t(samples.size()) * bytesPerSample;
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, channels);
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate) * channels * bytesPerSample);
    Put16(out, channels * bytesPerSample);
    Put16(out, bytesPerSample * 8);
    out += "data";
    Put32(out, dataBytes);
    for (float v : samples) {
        const float clipped = v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
        // For example, 0.5 rounds to 16384 and -1 gives -32767. The casts through int16_t and
        // uint16_t keep the two's-complement bits that Put16 writes.
        Put16(out, uint32_t(uint16_t(int16_t(std::lround(clipped * 32767.0f)))));
    }
    return out;
}

}  // namespace contentgen

#pragma once
#include <string>

#include "tools/contentgen/Synth.h"

namespace contentgen {

// A RIFF/WAVE file: 16-bit signed PCM, one channel, at `rate`; samples are
// clipped to -1..1 and rounded.
std::string EncodeWav(const Signal& samples, int rate);

}  // namespace contentgen

// libFuzzer target: the PNG decoder on arbitrary bytes.
#include "engine/graphics/fuzz/FuzzImageDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImageDecoder(ImageLib::DecodePng, data, size);
}

// libFuzzer target: the PNG decoder on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/graphics/ImageFiles.h"

// Kept so that the pixel reads below are not optimised away.
volatile uint32_t gPixelSum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<ImageLib::Image> image(ImageLib::DecodePng(data, size));
    if (image) {
        // Touch every pixel so that a short allocation shows.
        uint32_t sum = 0;
        const size_t count = size_t(image->mWidth) * size_t(image->mHeight);
        for (size_t i = 0; i < count; ++i) sum += image->mBits[i];
        gPixelSum = sum;
    }
    return 0;
}

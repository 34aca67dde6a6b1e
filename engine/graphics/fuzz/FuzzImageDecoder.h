#pragma once
// The body every picture-decoder fuzz target shares: decode the bytes, then
// read every pixel of the result so that a short allocation shows.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/graphics/ImageFiles.h"

// Kept so that the pixel reads are not optimised away.
inline volatile uint32_t gPixelSum;

inline int FuzzImageDecoder(ImageLib::Image* (*decode)(const uint8_t*, size_t), const uint8_t* data, size_t size) {
    std::unique_ptr<ImageLib::Image> image(decode(data, size));
    if (image) {
        uint32_t sum = 0;
        const size_t count = size_t(image->mWidth) * size_t(image->mHeight);
        for (size_t i = 0; i < count; ++i) sum += image->mBits[i];
        gPixelSum = sum;
    }
    return 0;
}

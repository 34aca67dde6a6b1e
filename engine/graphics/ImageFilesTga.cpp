// TGA reading: only 32-bit pictures with 8 alpha bits and the top-left
// origin (descriptor 0x28), stored raw (type 2) or run-length coded (type 10).
#include <cstring>
#include <memory>

#include "engine/graphics/ImageFiles.h"

namespace ImageLib {
namespace {

constexpr size_t kHeaderSize = 18;

unsigned Word(const uint8_t* p) { return p[0] | (unsigned(p[1]) << 8); }

uint32_t Pixel(const uint8_t* p) {
    // File order blue, green, red, alpha.
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

Image* DecodeTga(const uint8_t* data, size_t size) {
    if (size < kHeaderSize) return nullptr;
    const unsigned idLength = data[0];
    const unsigned colorMapType = data[1];
    const unsigned imageType = data[2];
    const unsigned colorMapLength = Word(data + 5);
    const unsigned colorMapEntryBits = data[7];
    const unsigned width = Word(data + 12);
    const unsigned height = Word(data + 14);
    const unsigned depth = data[16];
    const unsigned descriptor = data[17];
    if (depth != 32 || descriptor != 0x28) return nullptr;
    if (imageType != 2 && imageType != 10) return nullptr;
    // A header of width or height 0 holds no picture: it is refused like a
    // damaged file, so that a look-up without extension goes on to the other
    // formats, and no image of 0 pixels reaches the drawing code.
    if (!SizeAllowed(width, height)) return nullptr;

    // The pixels follow the ID field and any colour map.
    size_t pos = kHeaderSize + idLength;
    if (colorMapType == 1) pos += size_t(colorMapLength) * ((colorMapEntryBits + 7) / 8);
    if (pos > size) return nullptr;

    const size_t count = size_t(width) * height;
    const size_t remaining = size - pos;
    const uint8_t* src = data + pos;
    // Raw pixels must all be there before anything is allocated; run-length
    // data needs at least one header and one pixel per 128 pixels.
    if (imageType == 2 && remaining / 4 < count) return nullptr;
    if (imageType == 10 && remaining / 5 < (count + 127) / 128) return nullptr;

    std::unique_ptr<Image> image(new Image);
    if (!image->Allocate(int(width), int(height))) return nullptr;
    uint32_t* out = image->mBits;

    if (imageType == 2) {
        for (size_t i = 0; i < count; ++i) out[i] = Pixel(src + 4 * i);
        return image.release();
    }

    size_t done = 0;
    size_t at = 0;
    while (done < count) {
        if (at >= remaining) return nullptr;
        const unsigned header = src[at++];
        size_t run = (header & 0x7F) + 1;
        if (run > count - done) run = count - done;
        if (header & 0x80) {
            if (remaining - at < 4) return nullptr;
            const uint32_t value = Pixel(src + at);
            at += 4;
            for (size_t i = 0; i < run; ++i) out[done++] = value;
        } else {
            if ((remaining - at) / 4 < run) return nullptr;
            for (size_t i = 0; i < run; ++i, at += 4) out[done++] = Pixel(src + at);
        }
    }
    return image.release();
}

}  // namespace ImageLib

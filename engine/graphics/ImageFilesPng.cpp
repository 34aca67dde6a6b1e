// PNG reading and writing through libpng.
//
// libpng reports errors by longjmp back to the setjmp in the functions below.
// A longjmp must never pass over a C++ object with a destructor, so the
// functions holding a setjmp frame are plain C-style code: only plain locals,
// and memory that must survive an error is kept in volatile pointers and
// freed on both paths.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/graphics/ImageFiles.h"
#include "platform/DataPath.h"

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "pixel words are read and written as little-endian B, G, R, A bytes"
#endif

namespace ImageLib {
namespace {

struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    MemorySource* src = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > src->size - src->pos) png_error(png, "unexpected end of data");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Deflate codes at most 258 bytes in two bits, so a zlib stream inflates to
// at most about 1032 times its size; a little more is allowed.
constexpr uint64_t kMaxInflateRatio = 1040;

// Walks the chunks as the file holds them, before libpng sees any: false when
// a chunk claims more bytes (data and CRC) than are left in the file. libpng
// allocates some chunks whole before it reads them, so a length the file
// cannot back would cost that much memory first. `idatBytes` gets the size
// of the image data, which bounds the picture the file can hold.
bool ChunksFitFile(const uint8_t* data, size_t size, uint64_t& idatBytes) {
    idatBytes = 0;
    size_t pos = 8;
    while (size - pos >= 8) {
        const uint32_t length = BigEndian32(data + pos);
        const size_t left = size - pos - 8;
        if (length > PNG_UINT_31_MAX || left < 4 || length > left - 4) return false;
        const uint8_t* type = data + pos + 4;
        if (std::memcmp(type, "IDAT", 4) == 0) idatBytes += length;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        pos += 12 + size_t(length);
    }
    // A stub of fewer than 8 bytes is left to libpng, which reports it when it needs it.
    return true;
}

// Errors end the decoding silently: the readers report failure by null.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Decodes into a new[] array of width x height pixels; null on any failure.
uint32_t* DecodePngPixels(const uint8_t* data, size_t size, int* outWidth, int* outHeight) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
    uint64_t idatBytes = 0;
    if (!ChunksFitFile(data, size, idatBytes)) return nullptr;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    MemorySource source = {data, size, 0};
    uint32_t* volatile bits = nullptr;

    if (setjmp(png_jmpbuf(png))) {
        delete[] bits;
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }

    png_set_read_fn(png, &source, ReadFromMemory);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // Lets mutated headers and data reach the decoder when fuzzing.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
#ifdef PNG_IGNORE_ADLER32
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
#endif
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    // Compressed text and profiles inflate no further than the file could.
    png_set_chunk_malloc_max(png, png_alloc_size_t(std::min<uint64_t>(size * kMaxInflateRatio, 8u << 20)));
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (!SizeAllowed(width, height)) png_error(png, "picture too large");
    // The pixels, without the rows' filter bytes, must fit in what the image
    // data can inflate to: a few bytes claiming a large picture are refused
    // before its pixels are allocated.
    const uint64_t pixelBits = uint64_t(width) * height * png_get_channels(png, info) * uint64_t(bitDepth);
    if ((pixelBits + 7) / 8 > idatBytes * kMaxInflateRatio) png_error(png, "image data too short for the picture");

    // Every colour type and depth arrives as 8-bit B, G, R, A.
    if (bitDepth == 16) png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

    bits = new (std::nothrow) uint32_t[size_t(width) * height]();
    if (!bits) png_error(png, "out of memory");
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(bits + size_t(y) * width), nullptr);

    png_destroy_read_struct(&png, &info, nullptr);
    *outWidth = int(width);
    *outHeight = int(height);
    return bits;
}

// Writes the image to an open file; false on any libpng error.
bool EncodePng(FILE* file, const uint32_t* bits, int width, int height) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_8 sig;
    sig.red = sig.green = sig.blue = sig.alpha = 8;
    sig.gray = 0;
    png_set_sBIT(png, info, &sig);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < height; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(bits + size_t(y) * width));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool ReadPngFileSize(const std::string& fileName, int& width, int& height) {
    // The signature and the header chunk's length and type, then its first
    // fields: the width and the height, big-endian.
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    uint8_t header[24];
    FILE* file = platform::OpenFile(fileName, "rb");
    if (!file) return false;
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    if (!read || std::memcmp(header, kSignature, sizeof kSignature) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    const uint32_t w = BigEndian32(header + 16), h = BigEndian32(header + 20);
    if (w == 0 || h == 0 || w > PNG_UINT_31_MAX || h > PNG_UINT_31_MAX) return false;
    width = int(w);
    height = int(h);
    return true;
}

Image* DecodePng(const uint8_t* data, size_t size) {
    int width = 0, height = 0;
    uint32_t* bits = DecodePngPixels(data, size, &width, &height);
    return bits ? Image::Adopt(bits, width, height) : nullptr;
}

bool WritePngFile(const std::string& fileName, const Image* image) {
    if (!image || !image->mBits || image->mWidth <= 0 || image->mHeight <= 0) return false;
    FILE* file = platform::OpenFile(fileName, "wb");
    if (!file) return false;
    bool ok = EncodePng(file, image->mBits, image->mWidth, image->mHeight);
    if (std::fclose(file) != 0) ok = false;
    if (!ok) std::remove(platform::FilePath(fileName).c_str());
    return ok;
}

}  // namespace ImageLib

#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Picture files to plain 32-bit pixel arrays and back: ".tga", ".jpg", ".png"
// and ".gif" are read, PNG and JPEG written. Every pixel is 0xAARRGGBB (in
// memory: blue, green, red, alpha), rows top to bottom without padding.
//
// Files come from outside the program: a damaged, truncated or hostile file
// gives null, never a read or write outside a buffer and never an allocation
// beyond the limits below.
namespace ImageLib {

// Largest picture any reader accepts. The fuzz build lowers the pixel count
// so that hostile headers cost less time there; the checks stay the same.
#ifndef BRISK_IMAGE_MAX_PIXELS
#define BRISK_IMAGE_MAX_PIXELS (size_t(8192) * 4096)
#endif
constexpr int kMaxImageSide = 16384;
constexpr size_t kMaxImagePixels = BRISK_IMAGE_MAX_PIXELS;
// Largest file any reader loads into memory.
constexpr size_t kMaxImageFileBytes = size_t(256) << 20;

class Image {
public:
    Image() = default;
    virtual ~Image();

    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    // Allocates width x height zeroed pixels, dropping any earlier ones.
    // False (and an empty image) when the size is outside the limits above
    // or memory is short.
    bool Allocate(int width, int height);
    // Wraps pixels a decoder made with new[]; the image owns them from then on.
    static Image* Adopt(uint32_t* bits, int width, int height);

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() { return mBits; }
    const uint32_t* GetBits() const { return mBits; }

    // Hands the pixel array (allocated with new[]) to a new owner and leaves
    // this image empty. A memory image takes its pixels from here.
    uint32_t* ReleaseBits();

    int mWidth = 0;
    int mHeight = 0;
    uint32_t* mBits = nullptr;  // owned, width x height values
};

// True when width and height are both positive and within the limits.
bool SizeAllowed(long long width, long long height);

// Reads a picture by data path. Without an extension the formats are tried
// as ".tga", ".jpg", ".png", ".gif"; an extension names the one format to try
// (ignoring case), and any other extension gives null. With lookForAlpha an
// alpha companion is searched: first "_" before the file part of the name,
// then "_" after the whole name (extension included, so "ball.png" looks for
// "ball.png_", which never loads). Its low byte becomes the alpha of the
// colour picture when both have the same size; alone it gives a white
// picture with that alpha. The caller owns the result.
Image* LoadImageFile(const std::string& name, bool lookForAlpha);

// The size a PNG file's header gives (the signature, then the header chunk),
// read without the rest of the file: false when the file cannot be read or
// does not begin as a PNG picture does, or a side is 0 or beyond the
// format's 2^31 - 1. The size is what the file claims; decoding it may
// still fail or be refused.
bool ReadPngFileSize(const std::string& fileName, int& width, int& height);

Image* ReadTgaFile(const std::string& fileName);
Image* ReadJpegFile(const std::string& fileName);
Image* ReadPngFile(const std::string& fileName);
Image* ReadGifFile(const std::string& fileName);

// PNG as 8-bit RGBA; JPEG as RGB at quality 80 (alpha dropped). False on any
// failure, in which case no partial file is left behind.
bool WritePngFile(const std::string& fileName, const Image* image);
bool WriteJpegFile(const std::string& fileName, const Image* image);

// The decoders behind the readers, on a file's bytes held in memory.
Image* DecodeTga(const uint8_t* data, size_t size);
Image* DecodeJpeg(const uint8_t* data, size_t size);
Image* DecodePng(const uint8_t* data, size_t size);
Image* DecodeGif(const uint8_t* data, size_t size);

}  // namespace ImageLib

/*
 * Owns plain 32-bit pixel arrays and loads picture files into them. Each reader first pulls the
 * whole file into memory, refusing files past kMaxImageFileBytes, and then hands the bytes to that
 * format's decoder. LoadImageFile chooses the readers from the name's extension and, when asked,
 * merges an alpha companion picture into the result's top byte.
 */
#include "engine/graphics/ImageFiles.h"

#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/DataPath.h"

namespace ImageLib {

Image::~Image() { delete[] mBits; }

// Sides are taken as long long so values from a file are checked before any narrowing. With each
// side at most 16384, the size_t product cannot overflow.
bool SizeAllowed(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           static_cast<size_t>(width) * static_cast<size_t>(height) <= kMaxImagePixels;
}

Image* Image::Adopt(uint32_t* bits, int width, int height) {
    Image* image = new Image;
    image->mWidth = width;
    image->mHeight = height;
    image->mBits = bits;
    return image;
}

bool Image::Allocate(int width, int height) {
    // Clearing first means a refused size or a failed allocation leaves an empty image rather than
    // stale pixels.
    delete[] mBits;
    mBits = nullptr;
    mWidth = mHeight = 0;
    if (!SizeAllowed(width, height)) return false;
    mBits = new (std::nothrow) uint32_t[static_cast<size_t>(width) * height]();
    if (!mBits) return false;
    mWidth = width;
    mHeight = height;
    return true;
}

uint32_t* Image::ReleaseBits() {
    uint32_t* bits = mBits;
    mBits = nullptr;
    mWidth = mHeight = 0;
    return bits;
}

namespace {

// The whole file, or false when it cannot be opened, cannot be read or is
// larger than any picture we accept.
bool ReadFileBytes(const std::string& fileName, std::vector<uint8_t>& bytes) {
    FILE* file = platform::OpenFile(fileName, "rb");
    if (!file) return false;
    bytes.clear();
    bool ok = true;
    uint8_t chunk[65536];
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, file);
        if (got > 0) {
            // Checked before inserting, so the vector never grows past the limit.
            if (bytes.size() + got > kMaxImageFileBytes) {
                ok = false;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        // A short read means end of file or an error, and ferror tells them apart. An empty file
        // succeeds, and its decoder receives size 0.
        if (got < sizeof chunk) {
            ok = !std::ferror(file);
            break;
        }
    }
    std::fclose(file);
    return ok;
}

using Decoder = Image* (*)(const uint8_t*, size_t);

Image* ReadWith(const std::string& fileName, Decoder decode) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(fileName, bytes)) return nullptr;
    return decode(bytes.data(), bytes.size());
}

}  // namespace

Image* ReadTgaFile(const std::string& fileName) { return ReadWith(fileName, DecodeTga); }
Image* ReadJpegFile(const std::string& fileName) { return ReadWith(fileName, DecodeJpeg); }
Image* ReadPngFile(const std::string& fileName) { return ReadWith(fileName, DecodePng); }
Image* ReadGifFile(const std::string& fileName) { return ReadWith(fileName, DecodeGif); }

Image* LoadImageFile(const std::string& name, bool lookForAlpha) {
    // Split into base and extension: the extension starts at the last '.'
    // that stands after the last path separator.
    const size_t sep = name.find_last_of("\\/");
    const size_t dot = name.rfind('.');
    std::string base = name;
    std::string ext;
    // For "dir.v2/ball" the dot comes before the separator, so there is no extension and every
    // format is tried.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
        base = name.substr(0, dot);
        ext = name.substr(dot);
    }

    struct Format {
        const char* ext;
        Image* (*read)(const std::string&);
    };
    static const Format kFormats[] = {
        {".tga", ReadTgaFile},
        {".jpg", ReadJpegFile},
        {".png", ReadPngFile},
        {".gif", ReadGifFile},
    };

    std::unique_ptr<Image> image;
    for (const Format& f : kFormats) {
        if (!ext.empty() && !platform::EqualsNoCaseAscii(ext, f.ext)) continue;
        // The name is rebuilt with the table's lowercase extension, so "ball.PNG" is read as
        // "ball.png". Without an extension, the first format that loads wins.
        image.reset(f.read(base + f.ext));
        if (image) break;
    }
    if (!lookForAlpha) return image.release();

    // Alpha companion: "_" before the file part, then "_" after the full name.
    const size_t filePart = sep == std::string::npos ? 0 : sep + 1;
    std::string prefixed = name;
    prefixed.insert(filePart, "_");
    // Companions load with lookForAlpha false, so the search does not recurse. For "art/ball" the
    // first try is "art/_ball".
    std::unique_ptr<Image> alpha(LoadImageFile(prefixed, false));
    if (!alpha) alpha.reset(LoadImageFile(name + "_", false));
    if (!alpha) return image.release();

    const size_t count = static_cast<size_t>(alpha->mWidth) * alpha->mHeight;
    if (!image) {
        // The companion's low byte becomes alpha over white: 0xFF336699 gives 0x99FFFFFF.
        for (size_t i = 0; i < count; ++i)
            alpha->mBits[i] = ((alpha->mBits[i] & 0xFFu) << 24) | 0xFFFFFFu;
        return alpha.release();
    }
    // On a size mismatch the colour picture is returned with its own alpha untouched.
    if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
        for (size_t i = 0; i < count; ++i)
            image->mBits[i] = (image->mBits[i] & 0xFFFFFFu) | ((alpha->mBits[i] & 0xFFu) << 24);
    }
    return image.release();
}

}  // namespace ImageLib

// GIF reading with our own LZW decoder: the first image of the file.
#include <cstring>
#include <memory>

#include "engine/graphics/ImageFiles.h"

namespace ImageLib {
namespace {

constexpr int kMaxCodes = 4096;

// Bounded reading of the file's bytes.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    // -1 at the end of the data.
    int Byte() { return mPos < mSize ? mData[mPos++] : -1; }
    bool Bytes(uint8_t* out, size_t n) {
        if (mSize - mPos < n) return false;
        std::memcpy(out, mData + mPos, n);
        mPos += n;
        return true;
    }
    size_t Remaining() const { return mSize - mPos; }
    // Skips sub-blocks up to and including the empty one; false at the end.
    bool SkipSubBlocks() {
        for (;;) {
            const int length = Byte();
            if (length < 0) return false;
            if (length == 0) return true;
            if (mSize - mPos < size_t(length)) return false;
            mPos += size_t(length);
        }
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// 256 entries, zero beyond the entries the file gives, so any index is safe.
struct ColorTable {
    uint32_t entry[256];
};

bool ReadColorTable(ByteReader& in, unsigned flags, ColorTable& table) {
    std::memset(table.entry, 0, sizeof table.entry);
    const int count = 1 << ((flags & 7) + 1);
    for (int i = 0; i < count; ++i) {
        uint8_t rgb[3];
        if (!in.Bytes(rgb, 3)) return false;
        table.entry[i] = 0xFF000000u | (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
    }
    return true;
}

// Puts decoded indices into the picture row by row, in the four passes of
// an interlaced picture where asked.
class PixelSink {
public:
    PixelSink(Image& image, const ColorTable& table, int transparent, bool interlaced)
        : mBits(image.mBits), mWidth(image.mWidth), mHeight(image.mHeight), mTable(table),
          mTransparent(transparent), mInterlaced(interlaced) {}

    bool Full() const { return mFull; }

    void Put(uint8_t index) {
        if (mFull) return;
        mBits[size_t(mY) * mWidth + mX] = index == mTransparent ? 0u : mTable.entry[index];
        if (++mX < mWidth) return;
        mX = 0;
        if (!mInterlaced) {
            if (++mY >= mHeight) mFull = true;
            return;
        }
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        mY += kStep[mPass];
        while (mY >= mHeight) {
            if (++mPass >= 4) {
                mFull = true;
                return;
            }
            mY = kStart[mPass];
        }
    }

private:
    uint32_t* mBits;
    int mWidth;
    int mHeight;
    const ColorTable& mTable;
    int mTransparent;
    bool mInterlaced;
    int mX = 0;
    int mY = 0;
    int mPass = 0;
    bool mFull = false;
};

// LZW codes, least significant bit first, from the image's data sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ByteReader& in) : mIn(in) {}
    // -1 when the data ends (an empty sub-block or the end of the file).
    int Code(int width) {
        while (mBitCount < width) {
            if (mLeft == 0) {
                if (mEnded) return -1;
                const int length = mIn.Byte();
                if (length <= 0) {
                    mEnded = true;
                    return -1;
                }
                mLeft = length;
            }
            const int b = mIn.Byte();
            if (b < 0) {
                mEnded = true;
                return -1;
            }
            --mLeft;
            mBits |= uint32_t(b) << mBitCount;
            mBitCount += 8;
        }
        const int code = int(mBits & ((1u << width) - 1));
        mBits >>= width;
        mBitCount -= width;
        return code;
    }

private:
    ByteReader& mIn;
    uint32_t mBits = 0;
    int mBitCount = 0;
    int mLeft = 0;
    bool mEnded = false;
};

// Decodes the LZW data into the sink; stops at the end code, at bad data or
// when the picture is full. Pixels it does not reach stay 0.
void DecodeLzw(ByteReader& in, int minCodeSize, PixelSink& sink) {
    struct Tables {
        uint16_t prefix[kMaxCodes];
        uint8_t suffix[kMaxCodes];
        uint8_t first[kMaxCodes];
        uint8_t stack[kMaxCodes];
    };
    std::unique_ptr<Tables> t(new Tables);

    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    for (int c = 0; c < clear; ++c) {
        t->prefix[c] = 0;
        t->suffix[c] = uint8_t(c);
        t->first[c] = uint8_t(c);
    }
    int nextFree = clear + 2;
    int width = minCodeSize + 1;
    int previous = -1;
    CodeReader codes(in);

    while (!sink.Full()) {
        const int code = codes.Code(width);
        if (code < 0 || code == end || code > nextFree) return;
        if (code == clear) {
            width = minCodeSize + 1;
            nextFree = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a reset must be a single byte.
            if (code > clear) return;
            sink.Put(uint8_t(code));
            previous = code;
            continue;
        }

        // The string of `code`, written backwards onto the stack. A code equal
        // to the next free one stands for previous + previous's first byte.
        int depth = 0;
        int walk = code;
        if (code == nextFree) {
            if (nextFree >= kMaxCodes) return;
            t->stack[depth++] = t->first[previous];
            walk = previous;
        }
        while (walk >= clear) {
            if (depth >= kMaxCodes) return;  // cannot happen with a sound table
            t->stack[depth++] = t->suffix[walk];
            walk = t->prefix[walk];
        }
        if (depth >= kMaxCodes) return;
        t->stack[depth++] = uint8_t(walk);
        const uint8_t firstByte = uint8_t(walk);
        while (depth > 0) sink.Put(t->stack[--depth]);

        // A full table takes no further entries; a later clear code resets it.
        if (nextFree < kMaxCodes) {
            t->prefix[nextFree] = uint16_t(previous);
            t->suffix[nextFree] = firstByte;
            t->first[nextFree] = t->first[previous];
            ++nextFree;
            // The width grows whenever the next free code reaches a power of
            // two. From code size 2 on that is the first code the width
            // cannot hold; below, the table starts at or past that power.
            if ((nextFree & (nextFree - 1)) == 0 && nextFree < kMaxCodes && width < 12) ++width;
        }
        previous = code;
    }
}

}  // namespace

Image* DecodeGif(const uint8_t* data, size_t size) {
    ByteReader in(data, size);
    uint8_t header[13];
    if (!in.Bytes(header, 13)) return nullptr;
    if (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0) return nullptr;

    ColorTable global;
    std::memset(global.entry, 0, sizeof global.entry);
    const unsigned screenFlags = header[10];
    if ((screenFlags & 0x80) && !ReadColorTable(in, screenFlags, global)) return nullptr;

    int transparent = -1;
    for (;;) {
        const int block = in.Byte();
        if (block < 0 || block == 0x3B) return nullptr;  // no image before the end
        if (block == 0x21) {
            const int label = in.Byte();
            if (label < 0) return nullptr;
            if (label == 0xF9) {
                // Graphic control: bit 0 of the first data byte flags the
                // transparent index in the fourth.
                const int length = in.Byte();
                if (length < 0) return nullptr;
                uint8_t body[255];
                if (!in.Bytes(body, size_t(length))) return nullptr;
                if (length >= 4 && (body[0] & 1)) transparent = body[3];
                if (length > 0 && !in.SkipSubBlocks()) return nullptr;
            } else if (!in.SkipSubBlocks()) {
                return nullptr;
            }
            continue;
        }
        if (block != 0x2C) continue;  // stray byte between blocks

        uint8_t desc[9];
        if (!in.Bytes(desc, 9)) return nullptr;
        const int width = desc[4] | (desc[5] << 8);
        const int height = desc[6] | (desc[7] << 8);
        const unsigned flags = desc[8];
        if (width == 0 || height == 0 || !SizeAllowed(width, height)) return nullptr;
        ColorTable local;
        const ColorTable* table = &global;
        if (flags & 0x80) {
            if (!ReadColorTable(in, flags, local)) return nullptr;
            table = &local;
        }
        const int minCodeSize = in.Byte();
        // Codes are at most 12 bits, so the first free code must leave room.
        // Writers use 2 and more; 0 and 1 decode by the same rules.
        if (minCodeSize < 0 || minCodeSize > 11) return nullptr;

        // A code stands for fewer than 4096 pixels, and one of a single bit
        // (code size 0) for one pixel at most, so data this short cannot
        // reach more than a sliver of the picture: refuse it rather than
        // allocate the whole picture for it.
        if (size_t(width) * size_t(height) / (4 * kMaxCodes) > in.Remaining()) return nullptr;

        std::unique_ptr<Image> image(new Image);
        if (!image->Allocate(width, height)) return nullptr;
        PixelSink sink(*image, *table, transparent, (flags & 0x40) != 0);
        DecodeLzw(in, minCodeSize, sink);
        return image.release();
    }
}

}  // namespace ImageLib

/*
 * Implements the sizing, format and texel rules and the piece grid built on them. CreatePieces
 * sizes the inner pieces, the last column, the last row and the corner through TextureSizes::Get.
 * ReadBack walks the same grid, reading each texture from the device and converting its texels
 * with FromTexel, so it depends on `format` having been set by whoever made the textures.
 */
#include "engine/graphics/ImageTextureSet.h"

#include <algorithm>

namespace Brisk {

namespace TF = platform::TextureFormats;

namespace {

// Smallest power of two not below n, and 1 for n of 1 or less; 65 gives 128.
int NextPowerOfTwo(int n) {
    int c = 1;
    while (c < n) c <<= 1;
    return c;
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

constexpr int kTableSize = 1024;

const std::vector<int>& SizeTable() {
    static const std::vector<int> table = [] {
        std::vector<int> t(kTableSize);
        for (int i = 0; i < kTableSize; ++i) {
            const int c = NextPowerOfTwo(i);
            // Little waste: 200 takes 256, and 0 takes 1.
            if (c - i < 65) {
                t[size_t(i)] = c;
                continue;
            }
            // Else halve until the remainder is at most 63 or a power of two. 700 leaves 188 at
            // 512 and at 256, then 60 at 128, so it takes 128. 320 leaves 64 at 256, a power of
            // two, so it takes 256. Any d of 64 or less ends the loop.
            int d = c / 2;
            while (i % d > 63) {
                if (IsPowerOfTwo(i % d)) break;
                d /= 2;
            }
            t[size_t(i)] = d;
        }
        return t;
    }();
    return table;
}

}  // namespace

TextureLimits TextureLimits::FromCaps(const platform::RenderCaps& caps) {
    TextureLimits limits;
    if (caps.maxTextureWidth <= 0) return limits;
    limits.maxWidth = std::min(caps.maxTextureWidth, 1024);
    // Only the width was checked to be positive, so the height maximum is raised to at least 1.
    limits.maxHeight = std::min(std::max(caps.maxTextureHeight, 1), 1024);
    limits.minWidth = std::max(caps.minTextureWidth, 1);
    limits.minHeight = std::max(caps.minTextureHeight, 1);
    limits.maxAspect = caps.maxAspect <= 0 ? 65536 : caps.maxAspect;
    return limits;
}

int TextureSizes::TableEntry(int length) {
    if (length < 0) return 1;
    if (length >= kTableSize) return kTableSize;
    return SizeTable()[size_t(length)];
}

void TextureSizes::Get(const TextureLimits& limits, int& width, int& height, bool powerOfTwo, bool adjust,
                       int flags) {
    if (adjust) {
        const bool pow2 = powerOfTwo || (flags & 1) != 0;
        // A side at or past the maximum takes the maximum as it is, power of two or not.
        auto fit = [pow2](int side, int max) {
            if (side >= max) return max;
            return pow2 ? NextPowerOfTwo(side) : TableEntry(side);
        };
        width = fit(width, limits.maxWidth);
        height = fit(height, limits.maxHeight);
    }
    width = std::max(width, limits.minWidth);
    height = std::max(height, limits.minHeight);
    // With aspect 2, 512 x 64 doubles the height to 128, then to 256, where 256 x 2 no longer
    // falls below 512.
    const int64_t aspect = limits.maxAspect;
    // Doubling stops at the longer side, so a huge aspect limit cannot loop.
    while (int64_t(height) * aspect < width && height < width) height *= 2;
    while (int64_t(width) * aspect < height && width < height) width *= 2;
}

unsigned TextureTexels::ChooseFormat(bool hasAlpha, bool hasTrans, bool palettized, int textureFlags,
                                     unsigned device) {
    // Opaque images take R5G6B5 when the device offers it and flag 8 is clear. Palettized ones
    // take the palette format when offered, over either of the others.
    unsigned format = TF::kA8R8G8B8;
    if (!hasAlpha && !hasTrans && (device & TF::kR5G6B5) && !(textureFlags & 8)) format = TF::kR5G6B5;
    if (palettized && (device & TF::kPalette)) format = TF::kPalette;
    // Flag 4 asks for A4R4G4B4, taken when it is offered or when neither it nor 32-bit is offered.
    // Without the flag, a device lacking 32-bit gets A4R4G4B4 regardless.
    if (format == TF::kA8R8G8B8) {
        if (textureFlags & 4) {
            if ((device & TF::kA4R4G4B4) || !(device & (TF::kA4R4G4B4 | TF::kA8R8G8B8))) format = TF::kA4R4G4B4;
        } else if (!(device & TF::kA8R8G8B8)) {
            format = TF::kA4R4G4B4;
        }
    }
    return format;
}

int TextureTexels::BytesPerTexel(unsigned format) {
    return format == TF::kA8R8G8B8 ? 4 : format == TF::kPalette ? 1 : 2;
}

uint32_t TextureTexels::ToTexel(uint32_t argb, unsigned format) {
    switch (format) {
        case TF::kA8R8G8B8: return argb;
        case TF::kA4R4G4B4:
            // Keeps the top four bits of each channel, so 0xFF804020 becomes 0xF842. R5G6B5 keeps
            // five, six and five bits and no alpha, giving 0x8204.
            return ((argb >> 16) & 0xF000) | ((argb >> 12) & 0x0F00) | ((argb >> 8) & 0x00F0) | ((argb >> 4) & 0x000F);
        case TF::kR5G6B5: return ((argb >> 8) & 0xF800) | ((argb >> 5) & 0x07E0) | ((argb >> 3) & 0x001F);
        default: return 0;
    }
}

uint32_t TextureTexels::FromTexel(uint32_t t, unsigned format) {
    switch (format) {
        case TF::kA8R8G8B8: return t;
        case TF::kA4R4G4B4: {
            // The alpha nibble is repeated so that 0xF reads as 255 and 0 as 0.
            const uint32_t a = ((t >> 12) & 0xF) * 17;
            // Colour nibbles are only shifted up, so 0xF842 returns as 0xFF804020 and a nibble of
            // 0xF as 0xF0.
            return (a << 24) | ((t & 0x0F00) << 12) | ((t & 0x00F0) << 8) | ((t & 0x000F) << 4);
        }
        case TF::kR5G6B5:
            return 0xFF000000u | ((t & 0xF800) << 8) | ((t & 0x07E0) << 5) | ((t & 0x001F) << 3);
        default: return 0;
    }
}

void ImageTextureSet::CreatePieces(const TextureLimits& limits, int w, int h, int textureFlags) {
    int pw = w, ph = h;
    TextureSizes::Get(limits, pw, ph, false, true, textureFlags);
    pieceWidth = pw;
    pieceHeight = ph;
    int remW = w % pw, remH = h % ph;
    if (remW == 0) remW = pw;
    if (remH == 0) remH = ph;
    // The last column and row are fitted again as powers of two, each with
    // the piece size of the other side; the corner from both remainders.
    int colW = remW, colH = ph;
    if (remW != pw) TextureSizes::Get(limits, colW, colH, true, true, textureFlags);
    else colW = pw, colH = ph;
    int rowW = pw, rowH = remH;
    if (remH != ph) TextureSizes::Get(limits, rowW, rowH, true, true, textureFlags);
    else rowW = pw, rowH = ph;
    int cornerW = colW, cornerH = rowH;
    TextureSizes::Get(limits, cornerW, cornerH, true, true, textureFlags);

    // With maxima of 1024, small minima and a loose aspect, 1500 x 300 gets 1024 x 256 pieces and
    // remainders of 476 and 44. The last column is then 512 x 256, the last row 1024 x 64 and the
    // corner 512 x 64, in a 2 x 2 grid.
    piecesX = w <= 0 ? 0 : (w + pw - 1) / pw;
    piecesY = h <= 0 ? 0 : (h + ph - 1) / ph;
    pieces.assign(size_t(piecesX) * size_t(piecesY), Piece());
    for (int j = 0; j < piecesY; ++j) {
        for (int i = 0; i < piecesX; ++i) {
            Piece& p = pieces[size_t(j) * size_t(piecesX) + size_t(i)];
            // Later overrides win, so the corner piece takes the corner size.
            const bool lastCol = i == piecesX - 1, lastRow = j == piecesY - 1;
            p.textureWidth = pw;
            p.textureHeight = ph;
            if (lastCol) p.textureWidth = colW, p.textureHeight = colH;
            if (lastRow) p.textureWidth = rowW, p.textureHeight = rowH;
            if (lastCol && lastRow) p.textureWidth = cornerW, p.textureHeight = cornerH;
        }
    }
    width = w;
    height = h;
    maxU = pw > 0 ? float(w) / float(pw) : 0.0f;
    maxV = ph > 0 ? float(h) / float(ph) : 0.0f;
}

void ImageTextureSet::PieceArea(int i, int j, int& x, int& y, int& w, int& h) const {
    x = i * pieceWidth;
    y = j * pieceHeight;
    // Piece (1, 0) of a 1500-wide picture with 1024-wide pieces starts at 1024 and is 476 wide,
    // though its texture is 512.
    w = std::min(pieceWidth, width - x);
    h = std::min(pieceHeight, height - y);
}

bool ImageTextureSet::ReadBack(const platform::RenderDevice& device, uint32_t* bits) const {
    if (!bits || format == 0) return false;
    const int bytes = TextureTexels::BytesPerTexel(format);
    std::vector<uint8_t> texels;
    for (int j = 0; j < piecesY; ++j) {
        for (int i = 0; i < piecesX; ++i) {
            const Piece& p = pieces[size_t(j) * size_t(piecesX) + size_t(i)];
            const int pitch = p.textureWidth * bytes;
            // The whole texture is read, but only the piece's area is copied out. A failed read
            // leaves the earlier pieces already written into `bits`.
            texels.assign(size_t(pitch) * size_t(p.textureHeight), 0);
            if (!platform::Succeeded(device.ReadTexture(p.texture, texels.data(), pitch))) return false;
            int x, y, w, h;
            PieceArea(i, j, x, y, w, h);
            for (int r = 0; r < h; ++r) {
                const uint8_t* row = texels.data() + size_t(r) * size_t(pitch);
                uint32_t* out = bits + size_t(y + r) * size_t(width) + size_t(x);
                for (int c = 0; c < w; ++c) {
                    uint32_t t;
                    if (bytes == 4)
                        t = uint32_t(row[c * 4]) | uint32_t(row[c * 4 + 1]) << 8 | uint32_t(row[c * 4 + 2]) << 16 |
                            uint32_t(row[c * 4 + 3]) << 24;
                    else
                        t = uint32_t(row[c * 2]) | uint32_t(row[c * 2 + 1]) << 8;
                    out[c] = TextureTexels::FromTexel(t, format);
                }
            }
        }
    }
    return true;
}

void ImageTextureSet::Release(platform::RenderDevice& device) {
    // Id 0 marks a texture that was never made. The sizes and format stay.
    for (Piece& p : pieces)
        if (p.texture) device.ReleaseTexture(p.texture);
    pieces.clear();
    piecesX = piecesY = 0;
    textureMemory = 0;
}

}  // namespace Brisk

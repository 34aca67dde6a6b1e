#pragma once
// The textures an image is drawn from on the 3D device: the picture cut into
// a grid of pieces of sizes the device accepts, each piece one texture. Also
// the pure rules behind it: the texture size for a picture size, the texture
// format for an image, and the texel conversions both ways.
#include <cstdint>
#include <vector>

#include "platform/RenderDevice.h"

namespace Brisk {

// The device's texture limits; before a device is started all sizes are 64
// and the aspect ratio 1.
struct TextureLimits {
    int minWidth = 64;
    int minHeight = 64;
    int maxWidth = 64;
    int maxHeight = 64;
    int maxAspect = 1;

    // From what a started device offers: a maximum width of 0 gives the
    // defaults; else the maxima are capped at 1024, the minima raised to 1
    // and an aspect of 0 read as 65536.
    static TextureLimits FromCaps(const platform::RenderCaps& caps);
};

// Texture sizes for picture sizes.
class TextureSizes {
public:
    // The table entry for a length of 0..1023: the next power of two when it
    // wastes less than 65 texels, else a smaller power of two that leaves a
    // remainder of at most 63 (or a power of two).
    static int TableEntry(int length);
    // The texture size for a width x height picture. Without `adjust` the
    // size stays; with `powerOfTwo` or the "minsubdivide" texture flag each
    // side becomes a power of two (or the maximum), else its table entry;
    // then each side is raised to the minimum and the shorter side doubled
    // until the aspect limit holds.
    static void Get(const TextureLimits& limits, int& width, int& height, bool powerOfTwo, bool adjust, int flags);
};

// Texel formats (platform::TextureFormats bits) and conversions.
class TextureTexels {
public:
    // The format an image's textures take on a device offering `device`.
    static unsigned ChooseFormat(bool hasAlpha, bool hasTrans, bool palettized, int textureFlags, unsigned device);
    static int BytesPerTexel(unsigned format);
    // 0xAARRGGBB to a texel of `format`, and back (a texel read back is
    // opaque unless its format holds alpha).
    static uint32_t ToTexel(uint32_t argb, unsigned format);
    static uint32_t FromTexel(uint32_t texel, unsigned format);
};

class ImageTextureSet {
public:
    struct Piece {
        platform::TextureId texture = 0;
        int textureWidth = 0;
        int textureHeight = 0;
    };

    std::vector<Piece> pieces;  // piecesX x piecesY, row by row
    int width = 0;
    int height = 0;
    int piecesX = 0;
    int piecesY = 0;
    int pieceWidth = 64;
    int pieceHeight = 64;
    int changeCount = 0;
    int64_t textureMemory = 0;  // bytes of texture made
    float maxU = 0.0f;          // width / piece width
    float maxV = 0.0f;
    unsigned format = 0;  // 0: no usable textures
    int flags = 0;

    // Cuts a width x height picture into pieces (textures not made).
    void CreatePieces(const TextureLimits& limits, int width, int height, int textureFlags);
    // The image area of piece (i, j): its offset and size in the picture.
    void PieceArea(int i, int j, int& x, int& y, int& w, int& h) const;
    // Reads every piece back into `bits` (width x height words); false when
    // one cannot be read.
    bool ReadBack(const platform::RenderDevice& device, uint32_t* bits) const;
    // Hands every texture back to the device and forgets the pieces.
    void Release(platform::RenderDevice& device);
};

}  // namespace Brisk

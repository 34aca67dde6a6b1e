#pragma once
#include <cstdint>

// Destination layouts for software triangle drawing. A memory image is 0x8888,
// or 0x888 when its alpha flags are forced to "opaque"; 16-bit display
// surfaces are 0x565 or 0x555; any other layout has no code (0).
enum PixelFormatCode : int {
    PixelFormatCodeNone = 0,
    PixelFormatCode888 = 0x888,
    PixelFormatCode565 = 0x565,
    PixelFormatCode555 = 0x555,
    PixelFormatCode8888 = 0x8888,
};

namespace Brisk {

// The display's pixel layout as the premultiplied image caches need it: per
// channel a mask, the index of its lowest bit and its width in bits.
struct PixelFormat {
    struct Channel {
        uint32_t mask = 0;
        int shift = 0;
        int bits = 0;
        bool operator==(const Channel& o) const { return mask == o.mask && shift == o.shift && bits == o.bits; }
    };
    Channel red;
    Channel green;
    Channel blue;

    static Channel ChannelFromMask(uint32_t mask) {
        Channel c;
        c.mask = mask;
        if (mask == 0) return c;
        while (!(mask & (1u << c.shift))) ++c.shift;
        int top = 31;
        while (!(mask & (1u << top))) --top;
        c.bits = top - c.shift + 1;
        return c;
    }
    static PixelFormat FromMasks(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
        PixelFormat f;
        f.red = ChannelFromMask(redMask);
        f.green = ChannelFromMask(greenMask);
        f.blue = ChannelFromMask(blueMask);
        return f;
    }
    static PixelFormat X8R8G8B8() { return FromMasks(0xFF0000, 0x00FF00, 0x0000FF); }
    static PixelFormat R5G6B5() { return FromMasks(0xF800, 0x07E0, 0x001F); }
    static PixelFormat X1R5G5B5() { return FromMasks(0x7C00, 0x03E0, 0x001F); }

    bool operator==(const PixelFormat& o) const { return red == o.red && green == o.green && blue == o.blue; }
    bool operator!=(const PixelFormat& o) const { return !(*this == o); }
};

}  // namespace Brisk

#pragma once
#include <cstdint>

namespace Brisk {

// A colour with four int channels. The channels are not clamped: values above
// 255 mean something to some users (tinted copies brighten with them).
struct Color {
    int red = 0;
    int green = 0;
    int blue = 0;
    int alpha = 255;

    Color() = default;
    // 0xAARRGGBB; an alpha byte of 0 reads as opaque, so 0xRRGGBB values are opaque.
    Color(uint32_t packed)  // NOLINT(google-explicit-constructor): used as a plain value
        : red(int((packed >> 16) & 0xFF)), green(int((packed >> 8) & 0xFF)), blue(int(packed & 0xFF)),
          alpha((packed >> 24) == 0 ? 255 : int(packed >> 24)) {}
    Color(int r, int g, int b) : red(r), green(g), blue(b), alpha(255) {}
    Color(int r, int g, int b, int a) : red(r), green(g), blue(b), alpha(a) {}

    // The red, green and blue of another colour, fully opaque.
    static Color OpaqueFrom(const Color& other) { return Color(other.red, other.green, other.blue, 255); }

    // Packs the low byte of each channel as 0xAARRGGBB.
    uint32_t ToInt() const {
        return (uint32_t(alpha & 0xFF) << 24) | (uint32_t(red & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) |
               uint32_t(blue & 0xFF);
    }

    bool operator==(const Color& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
    }
    bool operator!=(const Color& o) const { return !(*this == o); }

    static const Color White;
    static const Color Black;
};

inline const Color Color::White(255, 255, 255, 255);
inline const Color Color::Black(0, 0, 0, 255);

}  // namespace Brisk

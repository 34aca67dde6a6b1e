#pragma once
// Pixel loops of the surface image, shared by its plain and its transformed
// copies: 16- or 32-bit surface pixels addressed through the lock's pitch,
// the channel layout of the display, and the write formulas of fills, lines,
// plain copies and run-length blends. For use by DDImage*.cpp only.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/SimdLevel.h"
#include "engine/base/TruncToInt.h"
#include "engine/base/TRect.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/OpaqueRows.h"
#include "engine/graphics/PixelFormat.h"
#include "engine/graphics/SurfaceRuns16.h"
#include "engine/graphics/SurfaceRuns888.h"
#include "platform/Surface.h"

namespace Brisk {
namespace surface_ops {

using Brisk::TruncToInt;

inline uint32_t Clamp8(int c) { return uint32_t(std::min(std::max(c, 0), 255)); }

inline bool IsOpaqueWhite(const Color& c) {
    return c.red == 255 && c.green == 255 && c.blue == 255 && c.alpha == 255;
}

// The software-triangle code of a surface layout; none for other layouts.
inline PixelFormatCode SurfaceFormatCode(const platform::SurfaceFormat& f) {
    if (f.bits == 32) return PixelFormatCode888;
    if (f.bits == 16 && f.red == 0xF800 && f.green == 0x07E0 && f.blue == 0x001F) return PixelFormatCode565;
    if (f.bits == 16 && f.red == 0x7C00 && f.green == 0x03E0 && f.blue == 0x001F) return PixelFormatCode555;
    return PixelFormatCodeNone;
}

// Rows of a locked surface: row y starts y x pitch / (bytes per pixel) pixels
// after the pointer.
template <typename T>
struct Pixels {
    uint8_t* base;
    int pitch;
    static constexpr bool kWide = sizeof(T) == 4;
    T* Row(int y) const { return reinterpret_cast<T*>(base) + std::ptrdiff_t(y) * pitch / std::ptrdiff_t(sizeof(T)); }
};

struct Channel {
    uint64_t m;      // the surface's mask
    int s;           // the display's shift
    int w;           // the display's width in bits
    const int* sat;  // entry i = min(i, 2^w - 1), 2 x max + 1 entries
};

// The channel layout of one locked surface.
struct Layout {
    Channel ch[3];
    uint64_t rgb;  // all three masks
    std::vector<int> ownSat[3];
    // 32 bits with whole-byte channels (red 0xFF0000, green 0xFF00, blue
    // 0xFF): the run blends take the vector forms of SurfaceRuns888.h.
    bool bytes888 = false;
    // 16 bits laid out 565 or 555, channels where their masks are: the run
    // blends take the vector forms of SurfaceRuns16.h.
    Words16 words16 = Words16::None;
};

inline Layout MakeLayout(const DDInterface& d, const platform::SurfaceFormat& f) {
    Layout L;
    const uint32_t masks[3] = {f.red, f.green, f.blue};
    const int shifts[3] = {d.mRedShift, d.mGreenShift, d.mBlueShift};
    const int widths[3] = {d.mRedBits, d.mGreenBits, d.mBlueBits};
    for (int c = 0; c < 3; ++c) {
        Channel& ch = L.ch[c];
        ch.m = masks[c];
        ch.s = shifts[c];
        ch.w = widths[c];
        if (ch.w <= 0 || ch.w > 8) {
            // No layout from the display yet: read it off the surface.
            const PixelFormat::Channel own = PixelFormat::ChannelFromMask(masks[c]);
            ch.s = own.shift;
            ch.w = std::min(std::max(own.bits, 1), 8);
        }
        const int max = (1 << ch.w) - 1;
        const std::vector<int>& table = d.SaturationTable(c);
        if (int(table.size()) == 2 * max + 1) {
            ch.sat = table.data();
        } else {
            L.ownSat[c].resize(size_t(2 * max + 1));
            for (int i = 0; i <= 2 * max; ++i) L.ownSat[c][size_t(i)] = std::min(i, max);
            ch.sat = L.ownSat[c].data();
        }
    }
    L.rgb = uint64_t(f.red) | f.green | f.blue;
    L.bytes888 = f.bits == 32;
    for (int c = 0; c < 3; ++c)
        L.bytes888 = L.bytes888 && L.ch[c].w == 8 && L.ch[c].s == 16 - 8 * c && L.ch[c].m == (0xFFu << L.ch[c].s);
    const PixelFormatCode code = SurfaceFormatCode(f);
    if (code == PixelFormatCode565 || code == PixelFormatCode555) {
        bool placed = true;
        for (int c = 0; c < 3; ++c) {
            const PixelFormat::Channel own = PixelFormat::ChannelFromMask(masks[c]);
            placed = placed && L.ch[c].s == own.shift && L.ch[c].w == own.bits;
        }
        if (placed) L.words16 = code == PixelFormatCode565 ? Words16::R5G6B5 : Words16::X1R5G5B5;
    }
    return L;
}

inline uint32_t ColorChannel(const Color& c, int i) { return Clamp8(i == 0 ? c.red : (i == 1 ? c.green : c.blue)); }

// ---- fills and lines

template <typename T>
void FillNormal(const Pixels<T>& px, const Layout& L, const Rect& r, const Color& color) {
    const uint64_t A = Clamp8(color.alpha);
    if (A == 255) {
        uint64_t word = 0;
        for (int i = 0; i < 3; ++i) {
            const uint64_t m = L.ch[i].m, c = ColorChannel(color, i);
            word |= Pixels<T>::kWide ? ((c * m) >> 8) & m : (((c + 1) * m) >> 8) & m;
        }
        for (int y = r.y; y < r.y + r.height; ++y) std::fill(px.Row(y) + r.x, px.Row(y) + r.x + r.width, T(word));
        return;
    }
    uint64_t add = 0;
    for (int i = 0; i < 3; ++i) {
        const uint64_t m = L.ch[i].m, c = ColorChannel(color, i);
        const uint64_t round = Pixels<T>::kWide ? 127 : 128;
        add += (((((A * c + round) >> 8) + 1) * m) >> 8) & m;
    }
    for (int y = r.y; y < r.y + r.height; ++y) {
        T* d = px.Row(y) + r.x;
        for (int x = 0; x < r.width; ++x) {
            uint64_t v = add;
            for (int i = 0; i < 3; ++i) {
                const uint64_t m = L.ch[i].m;
                v += Pixels<T>::kWide ? (((d[x] & m) * (256 - A)) >> 8) & m : (((d[x] & m) * (256 - A) + m) >> 8) & m;
            }
            d[x] = T(v);
        }
    }
}

// One pixel of a normal line.
struct LinePen {
    uint64_t A;
    uint64_t word;  // the colour's part
};

inline LinePen MakeLinePen(const Layout& L, const Color& color) {
    LinePen pen{Clamp8(color.alpha), 0};
    for (int i = 0; i < 3; ++i) {
        const uint64_t m = L.ch[i].m, c = ColorChannel(color, i);
        if (pen.A == 255)
            pen.word |= (((m >> 1) + m * c) >> 8) & m;
        else
            pen.word += (((m >> 1) + m * ((pen.A * c + 128) >> 8)) >> 8) & m;
    }
    return pen;
}

template <typename T>
void LinePixelNormal(const Pixels<T>& px, const Layout& L, int x, int y, const LinePen& pen) {
    T& d = px.Row(y)[x];
    if (pen.A == 255) {
        d = T(pen.word);
        return;
    }
    uint64_t v = pen.word;
    for (int i = 0; i < 3; ++i) {
        const uint64_t m = L.ch[i].m;
        v += (((m >> 1) + (d & m) * (256 - pen.A)) >> 8) & m;
    }
    d = T(v);
}

// Additive fills and lines: the colour's part of each channel, in channel units.
struct AddPen {
    uint64_t v[3];
};

inline AddPen MakeAddPen(const Layout& L, const Color& color) {
    AddPen pen{};
    const uint64_t A = Clamp8(color.alpha);
    for (int i = 0; i < 3; ++i) pen.v[i] = ((A * ColorChannel(color, i)) / 255) >> (8 - L.ch[i].w);
    return pen;
}

template <typename T>
void PixelAdditive(const Pixels<T>& px, const Layout& L, int x, int y, const AddPen& pen) {
    T& d = px.Row(y)[x];
    uint64_t v = 0;
    for (int i = 0; i < 3; ++i) {
        const Channel& c = L.ch[i];
        v |= uint64_t(c.sat[pen.v[i] + ((d & c.m) >> c.s)]) << c.s;
    }
    d = T(v);
}

template <typename T>
void FillAdditive(const Pixels<T>& px, const Layout& L, const Rect& r, const Color& color) {
    const AddPen pen = MakeAddPen(L, color);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) PixelAdditive(px, L, x, y, pen);
}

// Walks a line with an integer error term along its major axis (y when both
// differences are equal), from the end with the smaller major coordinate;
// stops after the other end or when leaving the endpoints' rectangle. Pixels
// outside the image are not handed to `plot`.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, int width, int height, Plot plot) {
    const bool yMajor = std::fabs(y2 - y1) >= std::fabs(x2 - x1);
    double mj0 = yMajor ? y1 : x1, mn0 = yMajor ? x1 : y1;
    double mj1 = yMajor ? y2 : x2, mn1 = yMajor ? x2 : y2;
    if (mj1 < mj0) {
        std::swap(mj0, mj1);
        std::swap(mn0, mn1);
    }
    const double majD = std::fabs(mj1 - mj0), minD = std::fabs(mn1 - mn0);
    int64_t error = int64_t(TruncToInt(2 * minD)) - TruncToInt(majD) +
                    TruncToInt((mn0 - double(TruncToInt(mn0))) * 2 * minD);
    const int64_t grow = TruncToInt(2 * minD);
    const int64_t step = TruncToInt(2 * (minD - majD));
    const int dir = mn1 > mn0 ? 1 : (mn1 < mn0 ? -1 : 0);
    int mj = TruncToInt(mj0), mn = TruncToInt(mn0);
    const int endMj = TruncToInt(mj1);
    const int minX = TruncToInt(std::min(x1, x2)), maxX = TruncToInt(std::max(x1, x2));
    const int minY = TruncToInt(std::min(y1, y2)), maxY = TruncToInt(std::max(y1, y2));
    const int majorLimit = yMajor ? height : width;
    bool first = true;
    while (true) {
        const int x = yMajor ? mn : mj, y = yMajor ? mj : mn;
        if (!first && (x < minX || x > maxX || y < minY || y > maxY)) break;
        first = false;
        if (x >= 0 && y >= 0 && x < width && y < height) plot(x, y);
        if (mj >= endMj || mj >= majorLimit) break;
        ++mj;
        if (error < 1) {
            error += grow;
        } else {
            mn += dir;
            error += step;
        }
    }
}

// ---- plain copies

// Source pixel i (row-major index) as 32-bit ARGB.
struct SourceWords {
    const uint32_t* bits = nullptr;
    const uint32_t* table = nullptr;
    const uint8_t* indices = nullptr;
    explicit SourceWords(MemoryImage& src) {
        if (src.IsPalettized()) {
            table = src.ColorTable();
            indices = src.ColorIndices();
        } else {
            bits = src.PixelData();
        }
    }
    bool Ok() const { return bits || (table && indices); }
    uint32_t operator[](size_t i) const { return bits ? bits[i] : table[indices[i]]; }
};

// Display-format premultiplied values of a source (palette sources through
// their 256-entry table).
struct NativeWords {
    const uint32_t* native;
    const uint8_t* indices;
    NativeWords(MemoryImage& src, const uint32_t* n) : native(n), indices(src.IsPalettized() ? src.ColorIndices() : nullptr) {}
    uint32_t operator[](size_t i) const { return indices ? native[indices[i]] : native[i]; }
};

// Direct blend of a volatile source without caches. Onto 565 and 555
// surfaces, a source with its own words takes the vector rows of
// SurfaceRuns16.h.
template <typename T>
void DirectBlend(const Pixels<T>& px, const Layout& L, MemoryImage& src, int x, int y, const Rect& sr) {
    SourceWords words(src);
    if (!words.Ok()) return;
    const bool vector = !Pixels<T>::kWide && L.words16 != Words16::None && words.bits && UseVectors();
    for (int r = 0; r < sr.height; ++r) {
        T* d = px.Row(y + r) + x;
        const size_t so = size_t(sr.y + r) * size_t(src.mWidth) + size_t(sr.x);
        if (vector) {
            DirectRow16(L.words16, reinterpret_cast<uint16_t*>(d), words.bits + so, sr.width);
            continue;
        }
        for (int i = 0; i < sr.width; ++i) {
            const uint32_t p = words[so + size_t(i)];
            const uint64_t a = p >> 24;
            uint64_t v = 0;
            for (int k = 0; k < 3; ++k) {
                const uint64_t m = L.ch[k].m;
                const uint64_t c = (p >> (16 - 8 * k)) & 0xFF;
                const uint64_t t = Pixels<T>::kWide ? m * ((c * a) / 256) : (m * c * a) / 256;
                v += ((((d[i] & m) * (256 - a)) + (m >> 1) + t) >> 8) & m;
            }
            d[i] = T(v);
        }
    }
}

// One row of an opaque copy (OpaqueRows.h): the colour bits of each value.
inline void NativeCopyRow(uint32_t* d, const uint32_t* s, int n, uint32_t rgb) { OpaqueRow32(d, s, n, rgb); }
inline void NativeCopyRow(uint16_t* d, const uint32_t* s, int n, uint32_t rgb) { OpaqueRow16(d, s, n, rgb); }

// Copy of the source's display-format values (made for `format`); with
// transparency only the values whose alpha byte is not 0. Only the colour
// bits are written. The opaque copy of a picture with its own values goes a
// row at a time; onto a 16-bit surface of the display's layout from the
// picture's 16-bit words, so that a row is a memcpy.
template <typename T>
void NativeCopy(const Pixels<T>& px, MemoryImage& src, const uint32_t* native, int x, int y, const Rect& sr,
                uint32_t rgb, const PixelFormat& format) {
    if (!native) return;
    NativeWords n(src, native);
    const bool trans = src.HasTrans();
    const uint16_t* words16 = nullptr;
    if (!Pixels<T>::kWide && !trans && !n.indices && rgb == (format.red.mask | format.green.mask | format.blue.mask))
        words16 = src.GetNative16Data(format);
    // Whole rows of the picture onto whole rows of the surface (a screen's
    // background): the block is copied as one row.
    const size_t rowBytes = size_t(sr.width) * sizeof(T);
    if (sr.x == 0 && sr.width == src.mWidth && size_t(px.pitch) == rowBytes) {
        const size_t first = size_t(sr.y) * size_t(src.mWidth);
        if (words16) {
            std::memcpy(px.Row(y) + x, words16 + first, rowBytes * size_t(sr.height));
            return;
        }
        if (!trans && !n.indices) {
            NativeCopyRow(px.Row(y) + x, native + first, sr.width * sr.height, rgb);
            return;
        }
    }
    for (int r = 0; r < sr.height; ++r) {
        T* d = px.Row(y + r) + x;
        const size_t so = size_t(sr.y + r) * size_t(src.mWidth) + size_t(sr.x);
        if (words16) {
            std::memcpy(d, words16 + so, rowBytes);
            continue;
        }
        if (!trans && !n.indices) {
            NativeCopyRow(d, native + so, sr.width, rgb);
            continue;
        }
        for (int i = 0; i < sr.width; ++i) {
            const uint32_t v = n[so + size_t(i)];
            if (trans && (v >> 24) == 0) continue;
            d[i] = T(v & rgb);
        }
    }
}

// The drawing colour of the run loops.
inline RunColour MakeRunColour(const Color& color) {
    RunColour c;
    c.white = IsOpaqueWhite(color);
    c.A = Clamp8(color.alpha);
    for (int i = 0; i < 3; ++i) c.k[i] = c.A * ColorChannel(color, i) / 255;
    return c;
}

// One pixel of a normal run whose first source word has alpha a0: the
// destination d, the source word v (display format, premultiplied).
template <typename T>
T BlendRunPixel(const Layout& L, T d, uint64_t v, uint32_t a0, const RunColour& colour) {
    const uint64_t a = v >> 24;
    const uint64_t A = colour.A;
    uint64_t out = 0;
    if (colour.white) {
        if (a0 == 255) {
            out = v & L.rgb;
        } else {
            for (int c = 0; c < 3; ++c) out += (((d & L.ch[c].m) * (256 - a)) >> 8) & L.ch[c].m;
            out += v & L.rgb;
        }
    } else if (a0 == 255 && A == 255) {
        for (int c = 0; c < 3; ++c) out += (((v & L.ch[c].m) * colour.k[c]) >> 8) & L.ch[c].m;
    } else {
        const uint64_t J = 256 - a * A / 255;
        for (int c = 0; c < 3; ++c) {
            const uint64_t m = L.ch[c].m;
            out += ((((d & m) * J) + ((v & m) * colour.k[c])) >> 8) & m;
        }
    }
    return T(out);
}

// One pixel of an additive run.
template <typename T>
T AddRunPixel(const Layout& L, T d, uint64_t v, const RunColour& colour) {
    uint64_t out = 0;
    for (int c = 0; c < 3; ++c) {
        const Channel& ch = L.ch[c];
        const uint64_t index = colour.white ? ((d & ch.m) + (v & ch.m)) >> ch.s
                                            : ((d & ch.m) >> ch.s) + colour.k[c] * ((v & ch.m) >> ch.s) / 256;
        out |= uint64_t(ch.sat[index]) << ch.s;
    }
    return T(out);
}

// Whether the vector forms apply: a 32-bit surface with whole-byte channels
// and a source with its own words (not through a palette), unless a Scalar
// cap holds the kernels back.
inline bool VectorRuns(const Layout& L, const NativeWords& n) { return L.bytes888 && !n.indices && UseVectors(); }

// Whether the 16-bit vector forms apply: a 565 or 555 surface, a source with
// its own words.
template <typename T>
bool VectorRuns16(const Layout& L, const NativeWords& n) {
    return !Pixels<T>::kWide && L.words16 != Words16::None && !n.indices && UseVectors();
}

// Run-length blend (normal mode), straight or mirrored (the source
// rectangle's first column at x + width - 1).
template <typename T>
void RunBlend(const Pixels<T>& px, const Layout& L, MemoryImage& src, const uint32_t* native, const uint8_t* runs,
              int x, int y, const Rect& sr, const Color& color, bool mirrored) {
    if (!native || !runs) return;
    NativeWords n(src, native);
    const RunColour colour = MakeRunColour(color);
    for (int r = 0; r < sr.height; ++r) {
        T* row = px.Row(y + r);
        const size_t so = size_t(sr.y + r) * size_t(src.mWidth) + size_t(sr.x);
        auto dest = [&](int i) -> T& { return mirrored ? row[x + sr.width - 1 - i] : row[x + i]; };
        int i = 0;
        while (i < sr.width) {
            const int run = std::max(1, std::min<int>(runs[so + size_t(i)], sr.width - i));
            const uint32_t first = n[so + size_t(i)];
            const uint32_t a0 = first >> 24;
            if (a0 != 0 && VectorRuns16<T>(L, n)) {
                BlendRun16(L.words16, reinterpret_cast<uint16_t*>(&dest(i)), native + so + size_t(i), run, mirrored,
                           a0, colour);
            } else if (a0 != 0 && VectorRuns(L, n)) {
                BlendRun888(reinterpret_cast<uint32_t*>(&dest(i)), native + so + size_t(i), run, mirrored, a0, colour);
            } else if (a0 != 0) {
                for (int j = i; j < i + run; ++j) dest(j) = BlendRunPixel(L, dest(j), n[so + size_t(j)], a0, colour);
            }
            i += run;
        }
    }
}

// Additive copy by the source's additive runs, straight or mirrored.
template <typename T>
void RunAdditive(const Pixels<T>& px, const Layout& L, MemoryImage& src, const uint32_t* native,
                 const uint8_t* runs, int x, int y, const Rect& sr, const Color& color, bool mirrored) {
    if (!native || !runs) return;
    NativeWords n(src, native);
    const RunColour colour = MakeRunColour(color);
    for (int r = 0; r < sr.height; ++r) {
        T* row = px.Row(y + r);
        const size_t so = size_t(sr.y + r) * size_t(src.mWidth) + size_t(sr.x);
        int i = 0;
        while (i < sr.width) {
            const int run = std::max(1, std::min<int>(runs[so + size_t(i)], sr.width - i));
            if ((n[so + size_t(i)] & 0xFFFFFF) == 0) {
                // nothing to add
            } else if (VectorRuns16<T>(L, n)) {
                T* d = mirrored ? &row[x + sr.width - 1 - i] : &row[x + i];
                AddRun16(L.words16, reinterpret_cast<uint16_t*>(d), native + so + size_t(i), run, mirrored, colour);
            } else if (VectorRuns(L, n)) {
                T* d = mirrored ? &row[x + sr.width - 1 - i] : &row[x + i];
                AddRun888(reinterpret_cast<uint32_t*>(d), native + so + size_t(i), run, mirrored, colour);
            } else {
                for (int j = i; j < i + run; ++j) {
                    T& d = mirrored ? row[x + sr.width - 1 - j] : row[x + j];
                    d = AddRunPixel(L, d, n[so + size_t(j)], colour);
                }
            }
            i += run;
        }
    }
}

}  // namespace surface_ops
}  // namespace Brisk

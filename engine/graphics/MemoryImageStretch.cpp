// Stretched copies of memory images: nearest-pixel ("fast") and filtered
// ("smooth", separable, integer accumulators).
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/PixelBlend.h"

namespace Brisk {

using namespace blend;

namespace {

// The source rectangle must be non-empty and lie wholly inside the source image.
bool SourceRectInside(const Rect& sr, const Image& src) {
    return sr.width > 0 && sr.height > 0 && sr.x >= 0 && sr.y >= 0 && sr.x + sr.width <= src.mWidth &&
           sr.y + sr.height <= src.mHeight;
}

// Clips the destination rectangle and maps the part that is kept back to a float source rectangle
// at the same scale. Dest (0,0,200,100), src (0,0,100,50) and clip (0,0,50,100) give source x 0,
// width 25; mirrored, the offset is counted from the right edge, 200 - 0 - 50 = 150, so source x
// is 75.
bool MapSource(const Rect& destRect, const Rect& srcRect, const Rect& clip, Rect& clipped, FRect& srcOut,
               bool mirrored) {
    // Empty destinations are rejected here, before the scale divides by their size.
    if (destRect.width <= 0 || destRect.height <= 0) return false;
    clipped = destRect.Intersection(clip);
    const float scaleX = float(srcRect.width) / float(destRect.width);
    const float scaleY = float(srcRect.height) / float(destRect.height);
    const int offsetX = mirrored ? destRect.x + destRect.width - clipped.x - clipped.width : clipped.x - destRect.x;
    srcOut.x = float(offsetX) * scaleX + float(srcRect.x);
    srcOut.y = float(clipped.y - destRect.y) * scaleY + float(srcRect.y);
    // The source span shrinks by the clipped-away destination pixels times the scale: 100 + (50 -
    // 200) * 0.5 = 25.
    srcOut.width = float(srcRect.width) + float(clipped.width - destRect.width) * scaleX;
    srcOut.height = float(srcRect.height) + float(clipped.height - destRect.height) * scaleY;
    return srcOut.width > 0 && srcOut.height > 0 && clipped.width > 0 && clipped.height > 0;
}

// Opaque white lets the nearest-pixel copy skip the tint.
bool IsOpaqueWhite(const Color& c) { return c.red == 255 && c.green == 255 && c.blue == 255 && c.alpha == 255; }

}  // namespace

bool MemoryImage::MapStretchSource(const Rect& destRect, const Rect& srcRect, const Rect& clip, Rect& clipped,
                                   FRect& srcOut) {
    return MapSource(destRect, srcRect, clip, clipped, srcOut, false);
}

bool MemoryImage::MapMirroredStretchSource(const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                           Rect& clipped, FRect& srcOut) {
    return MapSource(destRect, srcRect, clip, clipped, srcOut, true);
}

// The draw-mode argument is not used; pixels are always blended over the destination, and the
// smooth path is not given the colour.
void MemoryImage::BlitStretched(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                const Color& color, int, bool fast) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source || !SourceRectInside(srcRect, *source)) return;
    Rect clipped;
    FRect sf;
    // The clip is narrowed to this image first, so the clipped rectangle stays inside its pixels.
    if (!MapStretchSource(destRect, srcRect, clip.Intersection(Rect(0, 0, mWidth, mHeight)), clipped, sf)) return;
    if (fast)
        StretchFast(source, clipped, sf, color, false);
    else
        StretchSmooth(source, clipped, sf);
}

// The mirrored stretch reads nearest pixels whatever the fast flag says, as
// the display's mirrored stretch does.
void MemoryImage::BlitStretchedMirrored(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                        const Color& color, int, bool) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source || !SourceRectInside(srcRect, *source)) return;
    Rect clipped;
    FRect sf;
    if (!MapMirroredStretchSource(destRect, srcRect, clip.Intersection(Rect(0, 0, mWidth, mHeight)), clipped, sf))
        return;
    StretchFast(source, clipped, sf, color, true);
}

// Nearest-pixel stretch: the step is the source span per destination pixel, for example 50 source
// pixels over 100 destination pixels gives 0.5.
void MemoryImage::StretchFast(MemoryImage* src, const Rect& dr, const FRect& sf, const Color& color,
                              bool mirrored) {
    const uint32_t* sbits = src->PixelData();
    uint32_t* bits = PixelData();
    const int sw = src->mWidth, sh = src->mHeight;
    const float stepX = sf.width / float(dr.width);
    const float stepY = sf.height / float(dr.height);
    const bool white = IsOpaqueWhite(color);
    const uint32_t ca = ClampChannel(color.alpha);
    // The colour channels are clamped to 0..65535, not to 255, before they go to OverTinted.
    const uint32_t kr = uint32_t(std::min(std::max(color.red, 0), 65535));
    const uint32_t kg = uint32_t(std::min(std::max(color.green, 0), 65535));
    const uint32_t kb = uint32_t(std::min(std::max(color.blue, 0), 65535));
    const OverTables& t = GetOverTables();

    // Source columns of one destination row (the same for every row); the
    // mirrored copy fills the list from the right.
    std::vector<int> cols(size_t(dr.width));
    // Source column positions accumulate in floats and are clamped to the source width. A mirrored
    // copy stores column j at dr.width - 1 - j, so the list reads right to left.
    float colPos = sf.x;
    for (int j = 0; j < dr.width; ++j, colPos += stepX) {
        const int col = std::min(std::max(int(colPos), 0), sw - 1);
        cols[size_t(mirrored ? dr.width - 1 - j : j)] = col;
    }

    float rowPos = sf.y;
    for (int i = 0; i < dr.height; ++i, rowPos += stepY) {
        // Rows use the same clamped float walk as the columns.
        const int row = std::min(std::max(int(rowPos), 0), sh - 1);
        const uint32_t* s = sbits + size_t(row) * size_t(sw);
        uint32_t* d = bits + size_t(dr.y + i) * size_t(mWidth) + size_t(dr.x);
        if (white) {
            for (int j = 0; j < dr.width; ++j) {
                const uint32_t p = s[cols[size_t(j)]];
                const uint32_t a = Alpha(p);
                // Source pixels with zero alpha leave the destination pixel untouched.
                if (a != 0) d[j] = Over(p, d[j], a, t);
            }
        } else {
            for (int j = 0; j < dr.width; ++j) {
                const uint32_t p = s[cols[size_t(j)]];
                // The colour alpha scales the pixel alpha: 255 with a colour alpha of 128 gives
                // 128.
                const uint32_t a = Alpha(p) * ca / 255;
                if (a != 0) d[j] = OverTinted(p, d[j], a, kr, kg, kb, t);
            }
        }
    }
    BitsChanged();
}

// Two-pass separable filter: rows go into integer accumulators in first, then columns from first
// go into second. Accumulator cells hold blue, green, red and alpha sums, and destination pixel
// (i, j) sits at row i + 1, cell j + 1.
void MemoryImage::StretchSmooth(MemoryImage* src, const Rect& dr, const FRect& sf) {
    const double sx = sf.x, sy = sf.y, sw = sf.width, sh = sf.height;
    const int dw = dr.width, dh = dr.height;
    // The form !(sw > 0) also turns away NaN spans.
    if (dw <= 0 || dh <= 0 || !(sw > 0) || !(sh > 0)) return;

    // Source window.
    int x0 = int(std::floor(sx)), y0 = int(std::floor(sy));
    // The window runs from floor(sx) to ceil(sx + sw): sx = 2.5 and sw = 3 give x0 = 2 and winW =
    // 4, which is columns 2..5.
    int winW = int(std::ceil(sx - x0 + sw)), winH = int(std::ceil(sy - y0 + sh));
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    // The window is cut to the source edges after x0 and y0 are clamped.
    winW = std::min(winW, src->mWidth - x0);
    winH = std::min(winH, src->mHeight - y0);
    if (winW <= 0 || winH <= 0) return;

    // Four spare cells surround the dw output cells, so taps at 0 and just past dw have a cell to
    // land in.
    const size_t cells = size_t(dw) + 4;
    std::vector<int32_t> first(size_t(winH) * cells * 4, 0);
    std::vector<int32_t> second((size_t(dh) + 4) * cells * 4, 0);

    // One window row of source pixels (through the colour table in palette form).
    std::vector<uint32_t> rowPixels(static_cast<size_t>(winW));
    const bool palette = src->IsPalettized();
    const uint32_t* sbits = palette ? nullptr : src->PixelData();
    // Loads window row r into rowPixels; palette sources are expanded through the colour table.
    auto loadRow = [&](int r) {
        const size_t base = size_t(y0 + r) * size_t(src->mWidth) + size_t(x0);
        if (palette) {
            const uint32_t* table = src->ColorTable();
            const uint8_t* idx = src->ColorIndices() + base;
            for (int i = 0; i < winW; ++i) rowPixels[size_t(i)] = table[idx[i]];
        } else {
            std::copy(sbits + base, sbits + base + winW, rowPixels.begin());
        }
    };
    auto addPixel = [](int32_t* cell, uint32_t p, int weight) {
        cell[0] += int32_t(Blue(p)) * weight;
        cell[1] += int32_t(Green(p)) * weight;
        cell[2] += int32_t(Red(p)) * weight;
        cell[3] += int32_t(Alpha(p)) * weight;
    };

    // Horizontal pass: box filter when shrinking, linear interpolation when enlarging.
    for (int r = 0; r < winH; ++r) {
        loadRow(r);
        int32_t* row = first.data() + size_t(r) * cells * 4;
        // Shrinking: o is destination cells per source pixel, and t is the left edge of source
        // pixel i in cells (offset 1). With dw = 2, sw = 4 and sx = 0, pixels 0 and 1 each give
        // 128 to cell 1, which makes 256 in all. Weights are in 257ths, so 255 * 257 * 256 >> 16
        // comes back out as 255.
        if (dw <= sw) {
            const double o = dw / sw;
            for (int i = 0; i < winW; ++i) {
                const double t = o * (x0 - sx) + 1 + o * i;
                const int m = int(t), n = int(o + t);
                const uint32_t p = rowPixels[size_t(i)];
                // A contribution whose pair of cells would run past the row is dropped.
                if (m < 0 || m + 1 >= int(cells)) continue;
                if (m == n) {
                    addPixel(row + size_t(m) * 4, p, int(o * 257));
                } else {
                    addPixel(row + size_t(m) * 4, p, int((n - t) * 257));
                    addPixel(row + size_t(m + 1) * 4, p, int((o + t - n) * 257));
                }
            }
        } else {
            // A single destination column samples the middle of the source
            // span (the general step would divide by zero); taps are kept
            // inside the window.
            const double step = dw > 1 ? (sw - 1) / (dw - 1) : 0.0;
            // The step puts the first tap on sx and the last on sx + sw - 1; with a single column,
            // the tap is placed at the middle of the span instead.
            const double start = dw > 1 ? sx : sx + std::max(sw - 1, 0.0) / 2;
            for (int i = 1; i <= dw; ++i) {
                const double p = start + step * (i - 1);
                int q = int(p);
                const double f = p - q;
                // Tap weights w0 and 257 - w0 always sum to 257, matching the shrinking scale.
                const int w0 = int((1 - f) * 257);
                const int c0 = std::min(std::max(q - x0, 0), winW - 1);
                const int c1 = std::min(c0 + 1, winW - 1);
                int32_t* cell = row + size_t(i) * 4;
                addPixel(cell, rowPixels[size_t(c0)], w0);
                addPixel(cell, rowPixels[size_t(c1)], 257 - w0);
            }
        }
    }

    // Vertical pass.
    const size_t rowInts = cells * 4;
    auto addRow = [&](int target, int source, int weight) {
        int32_t* out = second.data() + size_t(target) * rowInts;
        const int32_t* in = first.data() + size_t(source) * rowInts;
        for (size_t k = 0; k < rowInts; ++k) out[k] += in[k] * weight;
    };
    if (dh <= sh) {
        // The vertical shrink splits rows the same way as the horizontal one, but with weights in
        // 256ths, so that the two passes together scale by 257 * 256.
        const double t = dh / sh;
        for (int i = 0; i < winH; ++i) {
            const double v = (y0 - sy) * t + 1 + t * i;
            const int m = int(std::floor(v)), n = int(std::floor(v + t));
            // Rows that would land outside the dh + 4 accumulator rows are skipped.
            if (m < 0 || n >= dh + 4) continue;
            if (m == n) {
                addRow(m, i, int(t * 256));
            } else {
                addRow(m, i, int((n - v) * 256));
                addRow(n, i, int((t + v - n) * 256));
            }
        }
    } else {
        const double step = dh > 1 ? (sh - 1) / (dh - 1) : 0.0;
        // The vertical start is window-relative: y0 is floor(sy), so only the fraction of sy is
        // kept, plus half the span when dh is 1.
        const double start = (sy - int(sy)) + (dh > 1 ? 0.0 : std::max(sh - 1, 0.0) / 2);
        for (int i = 1; i <= dh; ++i) {
            const double p = start + step * (i - 1);
            const int q = std::min(std::max(int(p), 0), winH - 1);
            const int w0 = int((1 - (p - int(p))) * 256);
            // The last window row pairs with itself instead of reading past the window.
            const int q1 = q + 1 < winH ? q + 1 : q;
            addRow(i, q, w0);
            addRow(i, q1, 256 - w0);
        }
    }

    // Output: blend each accumulated pixel over the destination.
    uint32_t* bits = PixelData();
    const OverTables& tables = GetOverTables();
    for (int i = 0; i < dh; ++i) {
        const int32_t* acc = second.data() + size_t(i + 1) * rowInts;
        uint32_t* d = bits + size_t(dr.y + i) * size_t(mWidth) + size_t(dr.x);
        for (int j = 0; j < dw; ++j) {
            const int32_t* cell = acc + size_t(j + 1) * 4;
            // Shifting right by 16 undoes the 257 * 256 weight scale; the result is clamped to a
            // byte.
            auto channel = [](int32_t v) { return uint32_t(std::min(std::max(v >> 16, 0), 255)); };
            const uint32_t a = channel(cell[3]);
            if (a == 0) continue;
            const uint32_t dv = d[j];
            const uint32_t da = Alpha(dv);
            // Table weights are at most 255: a = 255 gives outA 255 and l = 255, so the
            // destination keeps 1/256 of its value.
            const uint32_t l = tables.weight[a][da];
            const uint32_t il = 256 - l;
            d[j] = Pack(tables.outA[a][da], (Red(dv) * il) / 256 + (channel(cell[2]) * l) / 256,
                        (Green(dv) * il) / 256 + (channel(cell[1]) * l) / 256,
                        (Blue(dv) * il) / 256 + (channel(cell[0]) * l) / 256);
        }
    }
    BitsChanged();
}

}  // namespace Brisk

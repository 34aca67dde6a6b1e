// Fills, lines and plain copies of memory images.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/CopyClip.h"
#include "engine/graphics/PixelBlend.h"

namespace Brisk {

using namespace blend;

namespace {

// True only when all four channels are 255, the one tint that leaves source pixels as they are;
// the copies use it to pick their untinted paths.
bool IsOpaqueWhite(const Color& c) { return c.red == 255 && c.green == 255 && c.blue == 255 && c.alpha == 255; }

// Tint channels may exceed 255 (they brighten); they are kept to a range in
// which the products cannot overflow 32 bits.
uint32_t TintChannel(int c) { return uint32_t(std::min(std::max(c, 0), 65535)); }


// One row of the source rectangle as 32-bit words: straight from mBits, or
// through the colour table (or mirrored) into `scratch`.
class SourceRows {
public:
    // Palette sources are read through the colour table, never through mBits. The scratch row is
    // allocated only when a row must be translated or mirrored, and its width is the rectangle's
    // width.
    SourceRows(MemoryImage* src, const Rect& sr, bool mirrored) : mSrc(src), mRect(sr), mMirrored(mirrored) {
        mPalette = src->IsPalettized();
        mBits = mPalette ? nullptr : src->PixelData();
        if (mPalette || mirrored) mScratch.resize(size_t(sr.width));
    }
    const uint32_t* Row(int r) {
        // Indices and words are both one element per pixel with pitch mWidth, so the same offset
        // serves either form.
        const size_t base = size_t(mRect.y + r) * size_t(mSrc->mWidth) + size_t(mRect.x);
        // Plain rows come straight out of the source's pixels without a copy. Every other case
        // refills the one scratch row, so a pointer returned by Row holds only until the next
        // call.
        if (!mPalette && !mMirrored) return mBits + base;
        const int w = mRect.width;
        if (mPalette) {
            const uint32_t* table = mSrc->ColorTable();
            const uint8_t* idx = mSrc->ColorIndices() + base;
            // Mirrored reading takes indices from the right end. With w = 3, scratch[0] =
            // table[idx[2]] and scratch[2] = table[idx[0]].
            if (mMirrored)
                for (int i = 0; i < w; ++i) mScratch[size_t(i)] = table[idx[w - 1 - i]];
            else
                for (int i = 0; i < w; ++i) mScratch[size_t(i)] = table[idx[i]];
        } else {
            const uint32_t* p = mBits + base;
            for (int i = 0; i < w; ++i) mScratch[size_t(i)] = p[w - 1 - i];
        }
        return mScratch.data();
    }

private:
    MemoryImage* mSrc;
    Rect mRect;
    bool mMirrored;
    bool mPalette = false;
    const uint32_t* mBits = nullptr;
    std::vector<uint32_t> mScratch;
};

// The effective alpha is the pixel's alpha scaled by the tint's alpha. Pixel 200 with tint 128
// gives 200 x 128 / 255 = 100. Pixels whose result is 0 leave the destination untouched.
void OverTintedRow(uint32_t* d, const uint32_t* s, int n, const Color& color) {
    const OverTables& t = GetOverTables();
    const uint32_t ca = ClampChannel(color.alpha);
    const uint32_t kr = TintChannel(color.red), kg = TintChannel(color.green), kb = TintChannel(color.blue);
    for (int i = 0; i < n; ++i) {
        const uint32_t p = s[i];
        const uint32_t a = Alpha(p) * ca / 255;
        if (a == 0) continue;
        d[i] = OverTinted(p, d[i], a, kr, kg, kb, t);
    }
}

// Whether row `r` of the source rectangle is opaque throughout, from the
// run lengths (one look per run of up to 255 pixels).
bool RowOpaque(const uint32_t* s, const uint8_t* runs, int width) {
    // Only the first pixel of each run is looked at before jumping a whole run ahead. A zero run
    // length returns false, since stepping by 0 would never leave the loop.
    for (int i = 0; i < width; i += runs[i])
        if (Alpha(s[i]) != 255 || runs[i] == 0) return false;
    return true;
}

}  // namespace

// The mode argument is ignored. Alpha 255 writes the colour word as it is, alpha 0 draws nothing,
// and anything between is blended with Over. PixelData and BitsChanged run even when the clipped
// rectangle is empty.
void MemoryImage::FillRect(const Rect& rect, const Color& color, int) {
    const Rect r = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    uint32_t* bits = PixelData();
    const uint32_t word = color.ToInt();
    const uint32_t a = Alpha(word);
    if (r.width > 0 && r.height > 0 && a != 0) {
        const OverTables& t = GetOverTables();
        for (int y = r.y; y < r.y + r.height; ++y) {
            uint32_t* d = bits + size_t(y) * size_t(mWidth) + size_t(r.x);
            if (a == 255)
                std::fill(d, d + r.width, word);
            else
                for (int i = 0; i < r.width; ++i) d[i] = Over(word, d[i], a, t);
        }
    }
    BitsChanged();
}

void MemoryImage::ClearRect(const Rect& rect) {
    const Rect r = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    uint32_t* bits = PixelData();
    for (int y = r.y; y < r.y + r.height; ++y) {
        uint32_t* d = bits + size_t(y) * size_t(mWidth) + size_t(r.x);
        std::fill(d, d + r.width, 0u);
    }
    BitsChanged();
}

// Horizontal and vertical lines become one-pixel FillRects that include both end points. For x1 =
// 2.7 and x2 = 5.2, lo = 2 and hi = 5, giving width 4. Sloped lines in modes other than normal and
// additive draw nothing.
void MemoryImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
    if (y1 == y2) {
        const int lo = int(std::min(x1, x2)), hi = int(std::max(x1, x2));
        FillRect(Rect(lo, int(y1), hi - lo + 1, 1), color, drawMode);
    } else if (x1 == x2) {
        const int lo = int(std::min(y1, y2)), hi = int(std::max(y1, y2));
        FillRect(Rect(int(x1), lo, 1, hi - lo + 1), color, drawMode);
    } else if (drawMode == DRAWMODE_NORMAL) {
        DrawLineNormal(x1, y1, x2, y2, color);
    } else if (drawMode == DRAWMODE_ADDITIVE) {
        DrawLineAdditive(x1, y1, x2, y2, color);
    }
}

namespace {

// Walks a line with fractional end points by an error term, calling
// plot(x, y) for each pixel.
template <typename Plot>
void WalkLine(double x1, double y1, double x2, double y2, Plot plot) {
    // The segment's box is taken before any swap; a diagonal step that leaves it ends the walk
    // early.
    const double minX = std::min(x1, x2), maxX = std::max(x1, x2);
    const double minY = std::min(y1, y2), maxY = std::max(y1, y2);
    double dx = x2 - x1, dy = y2 - y1;
    // When x changes more than y, the walk goes one column per step, left to right, and may step a
    // row up or down. Otherwise the same walk runs with the axes exchanged.
    if (std::fabs(dx) > std::fabs(dy)) {
        if (dx < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int rowStep = 1;
        if (dy < 0) {
            rowStep = -1;
            dy = -dy;
        }
        int px = int(x1), py = int(y1);
        plot(px, py);
        // The doubled error steps of a Bresenham walk. The starting error adds the start point's
        // fractional row, so a line starting lower in its pixel steps sooner.
        const int straight = int(2 * dy);
        const int diagonal = int(2 * (dy - dx));
        int err = int((y1 - int(y1)) * straight + int(2 * dy - dx));
        // Columns run from the one after the start through x2 inclusive, and the start pixel is
        // plotted first.
        for (int col = int(x1 + 1); col <= x2; ++col) {
            if (err > 0) {
                py += rowStep;
                err += diagonal;
                if (col < minX || col > maxX || py < minY || py > maxY) break;
            } else {
                err += straight;
            }
            ++px;
            plot(px, py);
        }
    } else {
        // Steep case: the points are swapped so rows increase, and colStep carries the direction
        // in x.
        if (dy < 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            dx = -dx;
            dy = -dy;
        }
        int colStep = 1;
        if (dx < 0) {
            colStep = -1;
            dx = -dx;
        }
        int px = int(x1), py = int(y1);
        plot(px, py);
        const int straight = int(2 * dx);
        const int diagonal = int(2 * (dx - dy));
        int err = int((x1 - int(x1)) * straight + int(2 * dx - dy));
        for (int row = int(y1 + 1); row <= y2; ++row) {
            if (err > 0) {
                px += colStep;
                err += diagonal;
                if (row < minY || row > maxY || px < minX || px > maxX) break;
            } else {
                err += straight;
            }
            ++py;
            plot(px, py);
        }
    }
}

}  // namespace

// Every pixel the line touches ends with alpha 255. Points outside the image are skipped one at a
// time, so a line may start or end off the picture.
void MemoryImage::DrawLineNormal(double x1, double y1, double x2, double y2, const Color& color) {
    uint32_t* bits = PixelData();
    const uint32_t a = ClampChannel(color.alpha);
    const uint32_t k[3] = {ClampChannel(color.red), ClampChannel(color.green), ClampChannel(color.blue)};
    const int w = mWidth, h = mHeight;
    if (a == 255) {
        const uint32_t word =
            Pack(255, (k[0] * 255 + 127) / 256, (k[1] * 255 + 127) / 256, (k[2] * 255 + 127) / 256);
        WalkLine(x1, y1, x2, y2, [&](int x, int y) {
            if (x >= 0 && y >= 0 && x < w && y < h) bits[size_t(y) * size_t(w) + size_t(x)] = word;
        });
    } else {
        // The tint is premultiplied once and the destination keeps 256 - a of itself. With red
        // 255, a = 128 and destination red 200: pre = 127, kept = (200 x 128 + 127) / 256 = 100,
        // result 227.
        uint32_t pre[3];
        for (int i = 0; i < 3; ++i) pre[i] = (((k[i] * a + 128) / 256) * 255 + 127) / 256;
        const uint32_t ia = 256 - a;
        WalkLine(x1, y1, x2, y2, [&](int x, int y) {
            if (x < 0 || y < 0 || x >= w || y >= h) return;
            uint32_t& d = bits[size_t(y) * size_t(w) + size_t(x)];
            d = Pack(255, pre[0] + (Red(d) * ia + 127) / 256, pre[1] + (Green(d) * ia + 127) / 256,
                     pre[2] + (Blue(d) * ia + 127) / 256);
        });
    }
    BitsChanged();
}

// Each channel's increment is the tint scaled by its alpha: red 200 at alpha 128 adds 200 x 128 /
// 255 = 100. The pixel's alpha is then set to 255 and the colour bits come from Add.
void MemoryImage::DrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color) {
    uint32_t* bits = PixelData();
    const uint32_t a = ClampChannel(color.alpha);
    const uint32_t vr = ClampChannel(color.red) * a / 255, vg = ClampChannel(color.green) * a / 255,
                   vb = ClampChannel(color.blue) * a / 255;
    const int w = mWidth, h = mHeight;
    WalkLine(x1, y1, x2, y2, [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uint32_t& d = bits[size_t(y) * size_t(w) + size_t(x)];
        d = 0xFF000000u | (Add(d, vr, vg, vb) & 0xFFFFFF);
    });
    BitsChanged();
}

// Sources that are not memory images, and modes other than normal and additive, draw nothing.
void MemoryImage::Blit(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    if (drawMode == DRAWMODE_NORMAL)
        BlitNormal(source, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        BlitAdditive(source, x, y, srcRect, color);
}

namespace {

// The plain copies, straight or mirrored (the source rectangle's first column
// lands at the right edge).
void CopyNormal(MemoryImage* dest, MemoryImage* src, int x, int y, Rect sr, const Color& color, bool mirrored) {
    // The destination's 32-bit form is made before clipping, and BitsChanged follows even when
    // ClipCopy leaves nothing. After ClipCopy, x, y and sr serve as the destination corner and the
    // source rectangle.
    uint32_t* bits = dest->PixelData();
    if (ClipCopy(*dest, *src, x, y, sr, mirrored)) {
        const size_t pitch = size_t(dest->mWidth);
        const bool white = IsOpaqueWhite(color);
        // The fastest path needs an untinted, unmirrored copy from 32-bit words onto a destination
        // with neither alpha nor transparency.
        if (white && !dest->HasAlpha() && !dest->HasTrans() && !mirrored && !src->IsPalettized()) {
            // Opaque destination: rows that are opaque throughout are copied
            // as they are; the others go by alpha class, several pixels a step.
            // A picture whose scan found only opaque pixels is copied whole;
            // forced flags do not tell that, so the rows are looked at then.
            src->CheckAlpha();
            // CheckAlpha runs first so the flags describe the current pixels before they are read
            // here.
            const bool allOpaque = !src->IsForced() && !src->HasAlpha() && !src->HasTrans();
            // The run data is indexed by the same per-pixel offset as the source words (rl + so).
            const uint8_t* rl = allOpaque ? nullptr : src->GetRLAlphaData();
            const uint32_t* sbits = src->PixelData();
            for (int r = 0; r < sr.height; ++r) {
                const size_t so = size_t(sr.y + r) * size_t(src->mWidth) + size_t(sr.x);
                const uint32_t* s = sbits + so;
                uint32_t* d = bits + size_t(y + r) * pitch + size_t(x);
                if (allOpaque || RowOpaque(s, rl + so, sr.width))
                    std::copy(s, s + sr.width, d);
                else
                    OpaqueDestClassRow(d, s, sr.width);
            }
        } else {
            // Mirrored or palette sources onto an opaque, untinted destination still use the
            // alpha-class rows, read through SourceRows.
            const bool opaqueDest = white && !dest->HasAlpha() && !dest->HasTrans();
            src->CheckAlpha();
            SourceRows rows(src, sr, mirrored);
            for (int r = 0; r < sr.height; ++r) {
                const uint32_t* s = rows.Row(r);
                uint32_t* d = bits + size_t(y + r) * pitch + size_t(x);
                if (opaqueDest)
                    OpaqueDestClassRow(d, s, sr.width);
                else if (white)
                    OverRow(d, s, sr.width);
                else
                    OverTintedRow(d, s, sr.width, color);
            }
        }
    }
    dest->BitsChanged();
}

// Additive copies never read the destination's alpha; they only add colour, following the same
// clipping and change rules as CopyNormal.
void CopyAdditive(MemoryImage* dest, MemoryImage* src, int x, int y, Rect sr, const Color& color, bool mirrored) {
    uint32_t* bits = dest->PixelData();
    if (ClipCopy(*dest, *src, x, y, sr, mirrored)) {
        src->CheckAlpha();
        const bool srcAlpha = src->HasAlpha();
        // Pixels of alpha 0 in a source with transparency add nothing: they
        // are outside the picture, whatever colour they carry.
        const bool skipTransparent = src->HasTrans();
        const size_t pitch = size_t(dest->mWidth);
        const bool white = IsOpaqueWhite(color);
        const uint32_t ca = ClampChannel(color.alpha);
        // Tint channels are scaled by the tint's alpha once, before the row loop. TintChannel's
        // upper bound keeps the later products (up to 255 x 65535 x 255) inside 32 bits.
        const uint32_t kr = TintChannel(color.red) * ca / 255, kg = TintChannel(color.green) * ca / 255,
                       kb = TintChannel(color.blue) * ca / 255;
        // Untinted, straight from the picture: its increments are made once
        // and kept until its pixels change.
        const uint32_t* scaled =
            white && srcAlpha && !mirrored && !src->IsPalettized() ? src->GetAddScaledData() : nullptr;
        SourceRows rows(src, sr, mirrored);
        for (int r = 0; r < sr.height; ++r) {
            uint32_t* d = bits + size_t(y + r) * pitch + size_t(x);
            const int n = sr.width;
            if (scaled) {
                // The cached increments of alpha-0 pixels are zero, so this path needs no
                // transparency skip.
                AddRow(d, scaled + size_t(sr.y + r) * size_t(src->mWidth) + size_t(sr.x), n, false);
                continue;
            }
            const uint32_t* s = rows.Row(r);
            if (white) {
                if (srcAlpha)
                    AddScaledRow(d, s, n);
                else
                    AddRow(d, s, n, skipTransparent);
            } else if (srcAlpha) {
                // Colour, tint and pixel alpha are multiplied and then divided by 65536. Red 200
                // with kr = 255 and a = 128 adds 200 x 255 x 128 / 65536 = 99. Blue divides by 256
                // twice instead.
                for (int i = 0; i < n; ++i) {
                    const uint32_t p = s[i], a = Alpha(p);
                    d[i] = Add(d[i], Red(p) * kr * a / 65536, Green(p) * kg * a / 65536, ((Blue(p) * kb) / 256) * a / 256);
                }
            } else {
                // Without per-pixel alpha each channel adds colour x tint / 256; alpha-0 pixels
                // add nothing only when the source has transparency.
                for (int i = 0; i < n; ++i) {
                    const uint32_t p = s[i];
                    if (skipTransparent && Alpha(p) == 0) continue;
                    d[i] = Add(d[i], Red(p) * kr / 256, Green(p) * kg / 256, Blue(p) * kb / 256);
                }
            }
        }
    }
    dest->BitsChanged();
}

}  // namespace

// Unmirrored normal copy; clipping and change marking happen in CopyNormal.
void MemoryImage::BlitNormal(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color) {
    CopyNormal(this, src, x, y, srcRect, color, false);
}

// Unmirrored additive copy, with the same clipping and change marking as the normal one.
void MemoryImage::BlitAdditive(MemoryImage* src, int x, int y, const Rect& srcRect, const Color& color) {
    CopyAdditive(this, src, x, y, srcRect, color, false);
}

// The source rectangle's first column lands at the destination's right edge. Unsupported sources
// and modes draw nothing, as in Blit.
void MemoryImage::BlitMirrored(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source) return;
    if (drawMode == DRAWMODE_NORMAL)
        CopyNormal(this, source, x, y, srcRect, color, true);
    else if (drawMode == DRAWMODE_ADDITIVE)
        CopyAdditive(this, source, x, y, srcRect, color, true);
}

}  // namespace Brisk

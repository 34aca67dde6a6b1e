// Transformed copies onto the surface image: at float positions, rotated,
// stretched and mirrored-stretched. Each goes to the memory copy when the
// destination has transparency or alpha (or the display draws in 3D), else
// straight into the locked surface by loops written for its depth.
#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/graphics/D3DInterface.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/SourceTaps.h"
#include "engine/graphics/DDImageSurfaceOps.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/RotatedSpans.h"

namespace Brisk {

using namespace surface_ops;
using platform::SurfaceRect;

namespace {

// ---- rotated loops: the shared rotated row walk (RotatedSpans.h), written
// into the surface by its channel layout.

enum RotateKind { kRotNormal, kRotNormalTinted, kRotAdditive };

// The colour values a rotated copy uses, filled once per call in BlitRotated: ca is the colour
// alpha clamped to 0..255, K the raw channels, k each channel scaled by ca / 255 (every k is 255
// for opaque white).
struct RotateTint {
    uint32_t ca;    // colour alpha
    uint64_t K[3];  // colour channels (normal, tinted)
    uint64_t k[3];  // K x ca / 255 (additive)
};

// A tinted normal copy scales every tap alpha by the colour alpha.
template <bool Tinted>
struct TintTapAlpha {
    uint32_t ca;
    // Tinted: a tap alpha of 255 with a colour alpha of 128 becomes 255 * 128 >> 8 = 127;
    // untinted, the alpha passes through unchanged.
    uint32_t operator()(uint32_t a) const { return Tinted ? (a * ca) >> 8 : a; }
};

// Builds a row accessor and a per-pixel blend for the locked pixels and hands both, with the taps
// and the tap-alpha functor, to rotated::WalkRotatedRows, which calls the blend with a Sample for
// each destination pixel it covers.
template <typename T, typename Taps, int Kind>
void RotateRows(const Pixels<T>& px, const Layout& L, const Taps& taps, const rotated::Placement& at,
                const RotateTint& tint) {
    // The walker gets destination rows only through this, so it never needs to know the pitch or
    // pixel type.
    auto rowAt = [&px](int r) { return px.Row(r); };
    // The new pixel is assembled in a 64-bit word channel by channel from the sample and the old
    // value of out, then stored in one write.
    auto blend = [&L, &tint](T& out, const rotated::Sample& s) {
        const uint64_t t = s.t;
        uint64_t word = 0;
        for (int c = 0; c < 3; ++c) {
            const Channel& ch = L.ch[c];
            const uint64_t p = s.p[c];
            // Kind is a template argument, so each instantiation keeps only one of these three
            // branches.
            if (Kind == kRotNormal) {
                // Normal: the sample's channel value is reduced and shifted into place, then the
                // destination's channel bits, scaled by (256 - t) / 256, are added; with t = 128
                // the destination channel is halved.
                word += (p >> (16 - ch.w)) << ch.s;
                word += (((out & ch.m) * (256 - t)) >> 8) & ch.m;
            } else if (Kind == kRotNormalTinted) {
                // Tinted: the channel is multiplied by K + 1, so K = 255 gives a factor of 256,
                // which the larger shift removes; the third channel drops p's low 8 bits before
                // the multiply instead of after.
                const uint64_t term = c < 2 ? ((p * (tint.K[c] + 1)) >> (24 - ch.w)) << ch.s
                                            : (((p >> 8) * (tint.K[c] + 1)) >> (16 - ch.w)) << ch.s;
                word += term + ((((out & ch.m) * (256 - t)) >> 8) & ch.m);
            } else {
                // Additive: the amount added is the sample channel times k / 256; the first
                // channel is shifted down before the multiply, the others after.
                const uint64_t add = c == 0 ? ((p >> (16 - ch.w)) * tint.k[c]) >> 8 : (p * tint.k[c]) >> (24 - ch.w);
                // The added amount plus the current channel value indexes ch.sat, capped at (2 <<
                // ch.w) - 2; if ch.w is 5, the cap is 62.
                const uint64_t index = std::min<uint64_t>(add + ((out & ch.m) >> ch.s), uint64_t(2 << ch.w) - 2);
                // Channels are ORed together because each table value is shifted to its own
                // position in the word.
                word |= uint64_t(ch.sat[index]) << ch.s;
            }
        }
        out = T(word);
    };
    // Only the tinted normal kind scales tap alpha by the colour alpha; the other kinds get a
    // pass-through functor.
    rotated::WalkRotatedRows(at, taps, TintTapAlpha<Kind == kRotNormalTinted>{tint.ca}, rowAt, blend);
}

// Turns the runtime kind into a template argument; any value other than the two normal kinds is
// drawn additively.
template <typename T, typename Taps>
void RotateDispatch(int kind, const Pixels<T>& px, const Layout& L, const Taps& taps, const rotated::Placement& at,
                    const RotateTint& tint) {
    switch (kind) {
        case kRotNormal: RotateRows<T, Taps, kRotNormal>(px, L, taps, at, tint); break;
        case kRotNormalTinted: RotateRows<T, Taps, kRotNormalTinted>(px, L, taps, at, tint); break;
        default: RotateRows<T, Taps, kRotAdditive>(px, L, taps, at, tint); break;
    }
}

// ---- stretched loops: 16.16 nearest pixel from the source's display-format values.

enum StretchKind { kStrNormal, kStrNormalTinted, kStrAdditive, kStrAdditiveTinted };

// Nearest-pixel walk in 16.16 fixed point: a 10-pixel-wide source window drawn 20 pixels wide
// gives colStep 32768, so each source column is used twice.
template <typename T, int Kind>
void StretchRows(const Pixels<T>& px, const Layout& L, const NativeWords& n, int srcW, int srcH, const Rect& dr,
                 const FRect& sf, const uint64_t k[3], uint64_t ca, bool mirrored) {
    // Row position starts at the window's top, e.g. sf.y = 2.5 gives 163840, which is source row
    // 2.
    int64_t rowPos = int64_t(TruncToInt(double(sf.y) * 65536));
    const int64_t rowStep = TruncToInt(double(sf.height) * 65536 / dr.height);
    const int64_t colStart = TruncToInt(double(sf.x) * 65536);
    const int64_t colStep = TruncToInt(double(sf.width) * 65536 / dr.width);
    for (int r = 0; r < dr.height; ++r, rowPos += rowStep) {
        // The row and column are clamped into the source so rounding at the window's edge never
        // reads outside it.
        const int sy = std::min(std::max(int(rowPos >> 16), 0), srcH - 1);
        T* row = px.Row(dr.y + r);
        int64_t colPos = colStart;
        for (int i = 0; i < dr.width; ++i, colPos += colStep) {
            const int sx = std::min(std::max(int(colPos >> 16), 0), srcW - 1);
            // n holds one display-format word per source pixel, row by row; its top 8 bits are the
            // alpha read on the next lines.
            const uint64_t v = n[size_t(sy) * size_t(srcW) + size_t(sx)];
            // Mirrored copies write from the right edge: i = 0 lands on dr.x + dr.width - 1.
            T& d = mirrored ? row[dr.x + dr.width - 1 - i] : row[dr.x + i];
            const uint64_t a = v >> 24;
            uint64_t out = 0;
            if (Kind == kStrNormal) {
                // A fully transparent source pixel leaves the destination untouched.
                if (a == 0) continue;
                // The source colour bits go in as they are, and each destination channel is scaled
                // by (256 - a) / 256 and added.
                out = v & L.rgb;
                for (int c = 0; c < 3; ++c) out += (((d & L.ch[c].m) * (256 - a)) >> 8) & L.ch[c].m;
            } else if (Kind == kStrNormalTinted) {
                // The pixel alpha is scaled by the colour alpha: a = 255 with ca = 128 gives b =
                // 128; a result of 0 skips the pixel.
                const uint64_t b = a * ca / 255;
                if (b == 0) continue;
                for (int c = 0; c < 3; ++c) {
                    const uint64_t m = L.ch[c].m;
                    // Per channel, the destination weighted by 256 - b plus the source channel
                    // times k[c], shifted down by 8 and masked back into the channel.
                    out += ((((d & m) * (256 - b)) + ((v & m) * k[c])) >> 8) & m;
                }
            } else {
                // A zero source word adds nothing, so the pixel is skipped.
                if (v == 0) continue;
                for (int c = 0; c < 3; ++c) {
                    const Channel& ch = L.ch[c];
                    // The saturation index is the sum of the source and destination channel
                    // values; the tinted kind first scales the source channel by k[c] / 256.
                    const uint64_t index = Kind == kStrAdditive ? ((v & ch.m) + (d & ch.m)) >> ch.s
                                                                : (((v & ch.m) >> ch.s) * k[c]) / 256 + ((d & ch.m) >> ch.s);
                    out |= uint64_t(ch.sat[index]) << ch.s;
                }
            }
            d = T(out);
        }
    }
}

// Same dispatch as the rotated loops: runtime kind to template argument, unknown kinds taken as
// additive tinted.
template <typename T>
void StretchDispatch(int kind, const Pixels<T>& px, const Layout& L, const NativeWords& n, int srcW, int srcH,
                     const Rect& dr, const FRect& sf, const uint64_t k[3], uint64_t ca, bool mirrored) {
    switch (kind) {
        case kStrNormal: StretchRows<T, kStrNormal>(px, L, n, srcW, srcH, dr, sf, k, ca, mirrored); break;
        case kStrNormalTinted: StretchRows<T, kStrNormalTinted>(px, L, n, srcW, srcH, dr, sf, k, ca, mirrored); break;
        case kStrAdditive: StretchRows<T, kStrAdditive>(px, L, n, srcW, srcH, dr, sf, k, ca, mirrored); break;
        default: StretchRows<T, kStrAdditiveTinted>(px, L, n, srcW, srcH, dr, sf, k, ca, mirrored); break;
    }
}

// The memory image a transformed surface copy reads; null when `src` is no
// memory image, the draw mode is neither normal nor additive, or the source
// rectangle is empty or does not lie inside the source.
MemoryImage* CopySource(Image* src, const Rect& r, int drawMode) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    if (!source || (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)) return nullptr;
    if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.x + r.width > source->mWidth ||
        r.y + r.height > source->mHeight)
        return nullptr;
    return source;
}

// The clip limited to the destination image.
Rect ClipInside(const Image& dest, const Rect& clip) {
    // Keeps every surface write inside this image even when the caller's clip is larger.
    return clip.Intersection(Rect(0, 0, dest.mWidth, dest.mHeight));
}

// The source of a stretched surface copy, with the clipped destination
// rectangle and the source window it shows, mapped straight or mirrored by
// `map`; null when nothing is drawn.
using StretchMap = bool (*)(const Rect&, const Rect&, const Rect&, Rect&, FRect&);
// map is MapStretchSource or MapMirroredStretchSource; it fills dr and sf, and a false result
// means nothing is drawn.
MemoryImage* StretchSource(const Image& dest, Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                           int drawMode, StretchMap map, Rect& dr, FRect& sf) {
    MemoryImage* source = CopySource(src, srcRect, drawMode);
    return source && map(destRect, srcRect, ClipInside(dest, clip), dr, sf) ? source : nullptr;
}

}  // namespace

// On the 3D screen, a copy wholly inside the clip is drawn at its float position; a partly clipped
// one goes through a translation matrix with the clip. Elsewhere it is a rotation by angle 0.
void DDImage::BlitAtFloat(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                          int drawMode) {
    if (D3DInterface* d3d = ScreenD3D()) {
        MemoryImage* source = dynamic_cast<MemoryImage*>(src);
        if (!source) return;
        // The source rectangle placed at (x, y) is intersected with the clip: with x = 10.5, width
        // 20 and a clip from 0 to 20, right is 20, below 30.5, so the matrix path is used.
        const float left = std::max(x, float(clip.x)), top = std::max(y, float(clip.y));
        const float right = std::min(x + float(srcRect.width), float(clip.x + clip.width));
        const float bottom = std::min(y + float(srcRect.height), float(clip.y + clip.height));
        if (right <= left || bottom <= top) return;
        if (left == x && top == y && right == x + float(srcRect.width) && bottom == y + float(srcRect.height)) {
            d3d->DrawTexturedAt(source, x, y, srcRect, color, drawMode, true);
            return;
        }
        Matrix3x3 m;
        m.Translate(x, y);
        d3d->DrawTexturedMatrix(source, srcRect, color, drawMode, &clip, m, true, 0.0f, 0.0f, false);
        return;
    }
    BlitRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

void DDImage::BlitRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                          int drawMode, double angle, float centerX, float centerY) {
    // The matrix moves (centerX, centerY) to the origin, rotates, then moves it to (x + centerX, y
    // + centerY). A source that is no memory image draws nothing.
    if (D3DInterface* d3d = ScreenD3D()) {
        if (MemoryImage* source = dynamic_cast<MemoryImage*>(src)) {
            Matrix3x3 m;
            m.Translate(-centerX, -centerY);
            m.Rotate(float(angle));
            m.Translate(x + centerX, y + centerY);
            d3d->DrawTexturedMatrix(source, srcRect, color, drawMode, &clip, m, true, 0.0f, 0.0f, false);
        }
        return;
    }
    // Must run before UsesMemoryPath, which depends on whether this image has transparency or
    // alpha.
    CheckAlpha();
    if (UsesMemoryPath()) {
        // The memory copy is drawn only when PixelData() returns pixels.
        if (PixelData()) MemoryImage::BlitRotated(src, x, y, srcRect, clip, color, drawMode, angle, centerX, centerY);
        return;
    }
    MemoryImage* source = CopySource(src, srcRect, drawMode);
    FRect bounds;
    // No bounds means the rotated picture misses the clip entirely.
    if (!source || !GetRotatedBounds(x, y, srcRect, ClipInside(*this, clip), angle, centerX, centerY, bounds)) return;
    source->CheckAlpha();

    // For opaque white every k is 255; otherwise, e.g. a channel of 128 with alpha 128 gives k =
    // 16384 / 255 = 64.
    const bool white = IsOpaqueWhite(color);
    RotateTint tint{};
    tint.ca = Clamp8(color.alpha);
    for (int c = 0; c < 3; ++c) {
        tint.K[c] = ColorChannel(color, c);
        tint.k[c] = white ? 255 : tint.K[c] * tint.ca / 255;
    }
    const int kind = drawMode == DRAWMODE_ADDITIVE ? kRotAdditive : (white ? kRotNormal : kRotNormalTinted);
    // Cosine and sine are computed once here for the whole walk.
    const rotated::Placement at{srcRect, bounds, x, y, centerX, centerY, std::cos(angle), std::sin(angle)};
    // A palettized source is read through its colour table and indices; a direct source without
    // pixel data returns before any lock is taken.
    const bool palette = source->IsPalettized();
    const uint32_t* bits = palette ? nullptr : source->PixelData();
    if (!palette && !bits) return;

    // A failed lock draws nothing and leaves the memory copies in place.
    if (!LockSurface()) return;
    const platform::SurfaceLock& lock = mLockDesc;
    bool drawn = false;
    // Only 16- and 32-bit surfaces with a display are drawn; any other depth just unlocks.
    if ((lock.format.bits == 16 || lock.format.bits == 32) && mDisplay) {
        const Layout L = MakeLayout(*mDisplay, lock.format);
        // A generic lambda, so each pixel type and tap type gets its own instantiation.
        auto run = [&](auto pixels) {
            if (palette)
                RotateDispatch(kind, pixels, L,
                               PaletteTaps{source->ColorTable(), source->ColorIndices(), size_t(source->mWidth)}, at,
                               tint);
            else
                RotateDispatch(kind, pixels, L, DirectTaps{bits, size_t(source->mWidth)}, at, tint);
        };
        if (lock.format.bits == 16)
            run(Pixels<uint16_t>{lock.pixels, lock.pitch});
        else
            run(Pixels<uint32_t>{lock.pixels, lock.pitch});
        drawn = true;
    }
    UnlockSurface();
    // After a successful draw the surface holds the only current picture, so the memory forms are
    // dropped.
    if (drawn) DropMemoryCopies();
}

void DDImage::BlitStretched(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                            const Color& color, int drawMode, bool fast) {
    if (D3DInterface* d3d = ScreenD3D()) return StretchOn3D(d3d, src, destRect, srcRect, clip, color, drawMode, fast, false);
    CheckAlpha();
    // Fast stretches too go to the memory copy of a destination with
    // transparency or alpha: its surface could not show them.
    if (UsesMemoryPath()) {
        if (PixelData()) MemoryImage::BlitStretched(src, destRect, srcRect, clip, color, drawMode, fast);
        return;
    }
    Rect dr;
    FRect sf;
    MemoryImage* source = StretchSource(*this, src, destRect, srcRect, clip, drawMode, MapStretchSource, dr, sf);
    if (!source) return;

    // A smooth stretch is resampled once into a temporary picture the size of the clipped area,
    // then placed with an ordinary Blit, which applies the colour and draw mode.
    if (!fast) {
        // Resample into a temporary picture once, then one ordinary copy.
        MemoryImage temp(GetRegistry());
        if (!temp.Create(dr.width, dr.height)) return;
        temp.StretchSmooth(source, Rect(0, 0, dr.width, dr.height), sf);
        Blit(&temp, dr.x, dr.y, Rect(0, 0, dr.width, dr.height), color, drawMode);
        return;
    }

    DDImage* surfaceSource = dynamic_cast<DDImage*>(source);
    // The display copy is used only for a surface-image source without alpha, opaque white colour,
    // normal mode, and matching formats or no destination surface yet.
    if (surfaceSource && IsOpaqueWhite(color) && drawMode == DRAWMODE_NORMAL) {
        surfaceSource->CheckAlpha();
        if (!surfaceSource->HasAlpha() && surfaceSource->Surface() &&
            (!mSurface || surfaceSource->CurrentSurface()->Format() == mSurface->Format())) {
            // The display stretches, the colour key doing the transparency.
            const int left = TruncToInt(sf.x), top = TruncToInt(sf.y);
            const int right = std::max(left + 1, TruncToInt(double(sf.x) + sf.width));
            const int bottom = std::max(top + 1, TruncToInt(double(sf.y) + sf.height));
            // The outer lock here is released and re-taken by SurfaceCopy around the display copy.
            if (!LockSurface()) return;
            const bool ok = SurfaceCopy(surfaceSource, SurfaceRect{left, top, right, bottom},
                                        SurfaceRect{dr.x, dr.y, dr.x + dr.width, dr.y + dr.height});
            UnlockSurface();
            // Memory copies are dropped only when the display copy succeeded.
            if (ok) DropMemoryCopies();
            return;
        }
    }
    // Every other fast stretch goes through the nearest-pixel loops.
    BlitStretchedLoops(source, dr, sf, color, drawMode, false);
}

void DDImage::BlitStretchedMirrored(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                    const Color& color, int drawMode, bool fast) {
    if (D3DInterface* d3d = ScreenD3D()) return StretchOn3D(d3d, src, destRect, srcRect, clip, color, drawMode, fast, true);
    CheckAlpha();
    if (UsesMemoryPath()) {
        if (PixelData()) MemoryImage::BlitStretchedMirrored(src, destRect, srcRect, clip, color, drawMode, fast);
        return;
    }
    Rect dr;
    FRect sf;
    if (MemoryImage* source =
            StretchSource(*this, src, destRect, srcRect, clip, drawMode, MapMirroredStretchSource, dr, sf))
        BlitStretchedLoops(source, dr, sf, color, drawMode, true);
}

// Scale then move to destRect; mirrored first shifts by -width, so with width 10 and scale 2
// source x = 0 lands at destRect.x + 20 and x = 10 at destRect.x. fast clears the flag that the
// other calls set to true.
void DDImage::StretchOn3D(D3DInterface* d3d, Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                          const Color& color, int drawMode, bool fast, bool mirrored) {
    MemoryImage* source = dynamic_cast<MemoryImage*>(src);
    // An empty source rectangle returns before the scale division.
    if (!source || srcRect.width <= 0 || srcRect.height <= 0) return;
    const float sx = float(destRect.width) / float(srcRect.width);
    const float sy = float(destRect.height) / float(srcRect.height);
    Matrix3x3 m;
    if (mirrored) m.Translate(-float(srcRect.width), 0.0f);
    m.Scale(mirrored ? -sx : sx, sy);
    m.Translate(float(destRect.x), float(destRect.y));
    d3d->DrawTexturedMatrix(source, srcRect, color, drawMode, &clip, m, !fast, 0.0f, 0.0f, false);
}

void DDImage::BlitStretchedLoops(MemoryImage* source, const Rect& dr, const FRect& sf, const Color& color,
                                 int drawMode, bool mirrored) {
    // Empty areas or an empty source return before any lock is taken.
    if (dr.width <= 0 || dr.height <= 0 || source->mWidth <= 0 || source->mHeight <= 0) return;
    source->CheckAlpha();
    // The source words are fetched in the display's pixel format, or DisplayFormat() when there is
    // no display.
    const PixelFormat format = mDisplay ? mDisplay->GetPixelFormat() : DisplayFormat();
    const uint32_t* native = source->GetNativeAlphaData(format);
    if (!native) return;
    const NativeWords n(*source, native);
    const bool white = IsOpaqueWhite(color);
    const uint64_t ca = Clamp8(color.alpha);
    uint64_t k[3];
    // k is each colour channel times the colour alpha / 255: 200 with alpha 128 gives 100.
    for (int c = 0; c < 3; ++c) k[c] = ColorChannel(color, c) * ca / 255;
    const int kind = drawMode == DRAWMODE_ADDITIVE ? (white ? kStrAdditive : kStrAdditiveTinted)
                                                   : (white ? kStrNormal : kStrNormalTinted);
    if (!LockSurface()) return;
    const platform::SurfaceLock& lock = mLockDesc;
    bool drawn = false;
    if ((lock.format.bits == 16 || lock.format.bits == 32) && mDisplay) {
        const Layout L = MakeLayout(*mDisplay, lock.format);
        if (lock.format.bits == 16)
            StretchDispatch(kind, Pixels<uint16_t>{lock.pixels, lock.pitch}, L, n, source->mWidth, source->mHeight,
                            dr, sf, k, ca, mirrored);
        else
            StretchDispatch(kind, Pixels<uint32_t>{lock.pixels, lock.pitch}, L, n, source->mWidth, source->mHeight,
                            dr, sf, k, ca, mirrored);
        drawn = true;
    }
    UnlockSurface();
    // As with rotation, only a drawn surface makes the memory copies stale.
    if (drawn) DropMemoryCopies();
}

}  // namespace Brisk

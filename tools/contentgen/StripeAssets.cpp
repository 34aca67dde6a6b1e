/*
 * Paints the stone of the stripes. StripePart fills a kPart square with a procedural sandstone
 * Paint, adds weathering that depends on the variant, then bevels the block's edges. Hieroglyph
 * draws one glyph as a Mask from strokes and filled paths laid out in a 10 × 10 design box.
 * HieroglyphStrip engraves every glyph side by side into one strip. MakeStripes adds the part
 * pictures and the strip to the asset set; every random choice comes from fixed seeds, so the
 * pictures are the same on each run.
 */
#include "tools/contentgen/StripeAssets.h"

#include <cmath>

#include "tools/contentgen/Effects.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Painter.h"
#include "tools/contentgen/Style.h"

namespace contentgen {

namespace {

// The stone of one part: layered sandstone with grain, a little lighter at
// the top, in the given tone (1 = the palette's sand).
Paint Sandstone(uint32_t seed, float tone) {
    // Three noise fields from nearby seeds give independent layers. The lambda copies them, so the
    // Paint stays valid after Sandstone returns.
    const ValueNoise broad(seed);
    const ValueNoise strata(seed + 7);
    const ValueNoise grain(seed + 13);
    return [=](float x, float y) {
        // t runs from 0 at the top of a part to 1 at the bottom. The colour reaches plain sand at
        // t = 0.625 (1 / 1.6) and then drifts toward the mid tone.
        const float t = y / float(style::kPart);
        Color c = style::kSandHigh.Mix(style::kSand, std::min(1.0f, t * 1.6f)).Mix(style::kSandMid, t * t * 0.6f);
        float shade = 0.92f + 0.14f * broad.Fractal(x / 22.0f, y / 22.0f, 3);
        // Noise sampled at (x / 40, y / 3.5) changes fast going down and slowly going across,
        // which draws horizontal strata.
        shade += 0.06f * (strata.Fractal(x / 40.0f, y / 3.5f, 2) - 0.5f);
        shade += 0.07f * (grain.At(x * 0.9f, y * 0.9f) - 0.5f);
        return c.Scaled(shade * tone);
    };
}

}  // namespace

Mask Hieroglyph(int index, float ox, float oy, float size, int w, int h) {
    // Drawn in a 10 x 10 design box.
    const float s = size / 10.0f;
    // Maps design-box coordinates to mask pixels. `fill` applies the same scale and offset to
    // paths, so the stroked and filled pieces of one glyph line up.
    auto at = [&](float x, float y) { return Point{ox + x * s, oy + y * s}; };
    auto stroke = [&](std::vector<Point> points, float width, bool closed = false) {
        for (Point& p : points) p = at(p.x, p.y);
        return Stroke(points, width * s, w, h, closed);
    };
    auto fill = [&](const Path& path) {
        return Rasterize(path.Transformed(Affine::Translate(ox, oy).After(Affine::Scale(s, s))), w, h);
    };
    switch (index) {
    case 0: {  // ankh: loop, bar, stem
        Mask m = stroke({{5, 0.9f}, {6.7f, 2.3f}, {5, 4.4f}, {3.3f, 2.3f}}, 1.4f, true);
        m.Union(stroke({{2.2f, 5.2f}, {7.8f, 5.2f}}, 1.5f)).Union(stroke({{5, 4.6f}, {5, 9.3f}}, 1.6f));
        return m;
    }
    case 1: {  // eye with its mark below
        Mask m = stroke({{0.6f, 4}, {3, 2.2f}, {6, 2}, {9.4f, 3.8f}, {6, 5.8f}, {3, 5.9f}}, 1.1f, true);
        m.Union(fill(Path().AddCircle(5, 4, 1.5f)));
        m.Union(stroke({{4, 6}, {3.6f, 8.8f}, {2.2f, 9.2f}}, 1.1f)).Union(stroke({{6.5f, 6}, {8.6f, 8.6f}}, 1.0f));
        return m;
    }
    case 2: {  // bird standing, facing left
        Path body;
        body.MoveTo(1, 2.6f).LineTo(2.6f, 1.2f).LineTo(4, 1.8f).LineTo(4.4f, 3.4f).CubicTo(6.5f, 3.4f, 8.6f, 4.6f, 9.6f, 7.4f);
        body.LineTo(6.6f, 6.8f).CubicTo(4.6f, 7, 3.4f, 6, 3.4f, 4.2f).LineTo(2.6f, 3);
        Mask m = fill(body);
        m.Union(stroke({{5, 6.8f}, {5, 9.4f}}, 0.9f)).Union(stroke({{6.2f, 6.8f}, {6.6f, 9.4f}}, 0.9f));
        return m;
    }
    case 3:  // water: a zigzag
        return stroke({{0.3f, 6}, {1.9f, 4}, {3.5f, 6}, {5.1f, 4}, {6.7f, 6}, {8.3f, 4}, {9.7f, 6}}, 1.3f);
    case 4: {  // sun disc with its dot
        Mask m = stroke({{5, 1}, {5, 1}}, 0.1f);
        Path ring;
        ring.AddCircle(5, 5, 4.2f).AddCircle(5, 5, 2.9f, true).AddCircle(5, 5, 1.1f);
        return m.Union(fill(ring));
    }
    case 5: {  // feather
        Path feather;
        feather.MoveTo(5.6f, 0.4f).CubicTo(8.4f, 2.4f, 7.6f, 6.5f, 5.4f, 8.4f).LineTo(4.6f, 8.4f);
        feather.CubicTo(3.2f, 6, 3.4f, 2.6f, 5.6f, 0.4f);
        return fill(feather).Union(stroke({{5, 7.6f}, {4.6f, 9.6f}}, 1.0f));
    }
    case 6: {  // reed leaf
        Path leaf;
        leaf.MoveTo(4.2f, 9.6f).CubicTo(2.6f, 6, 3.2f, 2.6f, 6.8f, 0.4f).CubicTo(5.6f, 3.2f, 5.6f, 6.4f, 6, 9.6f);
        return fill(leaf);
    }
    // Index 7, and any other value outside 0 .. 6, draws the scarab.
    default: {  // scarab
        Path body;
        body.AddEllipse(5, 5.8f, 2.6f, 3.3f).AddEllipse(5, 2, 1.6f, 1.1f);
        Mask m = fill(body);
        for (float y : {4.2f, 6.2f, 8.2f}) {
            m.Union(stroke({{2.6f, y}, {0.8f, y - 1.2f}}, 0.9f));
            m.Union(stroke({{7.4f, y}, {9.2f, y - 1.2f}}, 0.9f));
        }
        return m;
    }
    }
}

Canvas StripePart(int variant) {
    const int n = style::kPart;
    Canvas c(n, n);
    // `variant` must lie in 0 .. kStripePartCount - 1, since it indexes this table; a tone of 1.03
    // brightens the stone and 0.95 darkens it.
    const float tones[kStripePartCount] = {1.0f, 0.95f, 1.03f};
    Mask block(n, n, 1.0f);
    Fill(c, block, Sandstone(0x5EED0 + uint32_t(variant) * 101u, tones[variant]));
    // Weathering: pits on one block, a hairline crack on another.
    Rng rng(0xB10C + uint64_t(variant));
    // The Rng seed depends only on the variant, so the weathering is the same on every run;
    // variant 0 gets none.
    if (variant == 2) {
        for (int i = 0; i < 9; ++i) {
            // Pit centres stay in 4 .. 60, away from the edges of the 64-pixel block.
            const float x = rng.Range(4, 60), y = rng.Range(4, 60), r = rng.Range(0.6f, 1.4f);
            Engrave(c, Rasterize(Path().AddCircle(x, y, r), n, n), style::kSandHigh.WithAlpha(0.5f),
                    style::kSandDark.WithAlpha(0.7f));
        }
    }
    if (variant == 1) {
        std::vector<Point> crack{{0, 41}};
        // The crack runs from the left edge at y 41 to x 16, dropping 1.2 px per step plus up to
        // ±1.8 px of jitter, so it ends near y 47.
        for (int i = 1; i <= 5; ++i) crack.push_back({float(i) * 3.2f, 41 + rng.Range(-1.8f, 1.8f) + float(i) * 1.2f});
        Engrave(c, Stroke(crack, 0.9f, n, n), style::kSandHigh.WithAlpha(0.5f), style::kSandDeep.WithAlpha(0.6f));
    }
    // Each part is one dressed block: its edges are chamfered and lit from
    // the top left, so that parts side by side read as masonry and stacked
    // stripes stay apart.
    ApplyBevel(c, block, 2.5f, 1.0f, BevelProfile::Chisel, style::kSandHigh.WithAlpha(0.9f),
               style::kSandDeep.WithAlpha(0.85f));
    return c;
}

Canvas HieroglyphStrip() {
    // Eight cells of 32 px give a 256 × 10 strip.
    const int w = style::kGlyphWidth * style::kGlyphCount;
    const int h = style::kGlyphHeight;
    Canvas c(w, h);
    // Each glyph's mask covers the whole strip, so ox is an absolute x. With 32-pixel cells and
    // 10-pixel glyphs it is i × 32 + 11, e.g. 75 for glyph 2.
    for (int i = 0; i < style::kGlyphCount; ++i) {
        // Each glyph is centred in its cell, so that two per part sit evenly.
        const float ox = float(i * style::kGlyphWidth) + (style::kGlyphWidth - h) / 2.0f;
        Engrave(c, Hieroglyph(i, ox, 0, float(h), w, h), style::kSandHigh.WithAlpha(0.7f),
                style::kSandDeep.WithAlpha(0.85f));
    }
    return c;
}

void MakeStripes(AssetSet& set) {
    for (int i = 0; i < kStripePartCount; ++i)
        set.AddPicture("images/stripe_part_" + std::to_string(i) + ".png", StripePart(i),
                       "stripe part (w0 x h0 of every stripe)");
    // The note is built from the Style.h constants, so it stays in step with the strip's actual
    // layout.
    set.AddPicture("images/hieroglyphs.png", HieroglyphStrip(),
                   std::to_string(style::kGlyphCount) + " glyphs of " + std::to_string(style::kGlyphWidth) + " x " +
                       std::to_string(style::kGlyphHeight) + "; split " + std::to_string(style::kGlyphCount) +
                       ", number 2, offset " + std::to_string(style::kGlyphOffset));
}

}  // namespace contentgen

/*
 * Paints the three full-screen backgrounds, menu, loading screen and game board, and adds them to
 * the asset set as PNGs with notes giving their layout boxes. Each picture is built by rasterizing
 * paths into masks and filling those masks with paints one after another, so later fills cover
 * earlier ones and the order of steps is the layering. Dusk paints the sky, stars, sun, pyramids
 * and dunes that both the menu and the loading screen start from. GoldTrim, Stone and Column are
 * shared helpers, and all noise and random draws use constant seeds.
 */
#include "tools/contentgen/BackgroundAssets.h"

#include <algorithm>
#include <cmath>

#include "tools/contentgen/Effects.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Painter.h"
#include "tools/contentgen/StripeAssets.h"
#include "tools/contentgen/Style.h"
#include "tools/contentgen/UiAssets.h"

namespace contentgen {

namespace {

// Masks made by Box and Shape are screen-sized, so they line up only with full-screen canvases;
// Column rasterizes onto its own narrower canvas instead.
constexpr int W = style::kScreenWidth;
constexpr int H = style::kScreenHeight;
// The sky gradient ends at this row, and the sun, pyramid bases and dune crests are all placed
// relative to it.
constexpr float kHorizon = 404;

// grow pushes every side outwards, so the width gains 2 * grow: a box at x 100, 200 wide, grown by
// 5 becomes x 95, 210 wide.
Mask Box(const style::Box& b, float grow = 0, float radius = 0) {
    return Rasterize(Path().AddRoundedRect(b.x - grow, b.y - grow, b.w + 2 * grow, b.h + 2 * grow, radius), W, H);
}

Mask Shape(const Path& path) { return Rasterize(path, W, H); }

// A stone texture: the colour scaled by fractal noise and fine grain.
Paint Stone(const Color& base, uint32_t seed, float scale, float contrast) {
    // The grain noise gets seed + 3 so that it does not repeat the broad pattern.
    const ValueNoise broad(seed), grain(seed + 3);
    return [=](float x, float y) {
        const float n = broad.Fractal(x / scale, y / scale, 4);
        const float g = grain.At(x * 0.8f, y * 0.8f);
        // For n = 0.75 and contrast 0.08 the scale is 1 + 0.08 * 0.5 = 1.04, before the small
        // grain term.
        return base.Scaled(1.0f + contrast * (n - 0.5f) * 2 + 0.05f * (g - 0.5f));
    };
}

// A gold trim around a box: a bevelled band `width` wide just outside it.
void GoldTrim(Canvas& c, const style::Box& b, float width, float radius) {
    // The outer box is grown by width with its radius grown to match, so its curves stay
    // concentric with the inner box that is cut away.
    Mask band = Box(b, width, radius + width);
    band.Subtract(Box(b, 0, radius));
    // The dilated band in ink goes down first, leaving a one-pixel dark outline around the gold.
    Fill(c, Dilate(band, 1.0f), style::kInk.WithAlpha(0.8f));
    Fill(c, band, LinearGradient({float(b.x), float(b.y)}, {float(b.x + b.w), float(b.y + b.h)},
                                 {{0.0f, style::kGoldHigh}, {0.5f, style::kGold}, {1.0f, style::kGoldMid}}));
    ApplyBevel(c, band, width * 0.5f, 1.2f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.7f),
               style::kGoldDark.WithAlpha(0.8f));
}

// The sky, stars, sun, pyramids and dunes of the dusk scene.
Canvas Dusk() {
    Canvas c(W, H);
    FillAll(c, LinearGradient({0, 0}, {0, kHorizon},
                                {{0.0f, Color::Hex(0x0A1330)},
                                 {0.32f, Color::Hex(0x1C2F6E)},
                                 {0.60f, Color::Hex(0x5B4A8A)},
                                 {0.82f, Color::Hex(0xD9805A)},
                                 {1.0f, Color::Hex(0xF6C57C)}}));
    // Stars, fewer and fainter towards the horizon.
    Rng rng(0x57A25);
    // All stars go into one path, so they are rasterized into a single mask.
    Path starPath;
    for (int i = 0; i < 160; ++i) {
        // One draw a statement: the order of draws is part of the picture.
        const float x = rng.Range(0, W);
        const float height = rng.Range(0, 260);
        // Scaling height by a second draw pulls stars upwards: height 200 with a factor of 0.5
        // lands at y 100, and no star lies below y 260.
        const float y = height * rng.Range(0.3f, 1.0f);
        starPath.AddCircle(x, y, rng.Range(0.45f, 1.25f));
    }
    Mask stars = Shape(starPath);
    // The factor is clamped to 1 at y 0, is 0.7 at y 130 and bottoms out at 0.2 from y 260; the
    // loop stops at 320 because no star reaches that far down.
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < W; ++x) stars.At(x, y) *= std::clamp(1.2f - float(y) / 260.0f, 0.2f, 1.0f);
    // The halo goes down before the solid stars, so each star sits on top of its glow.
    OuterGlow(c, stars, 0.5f, 1.5f, Color::Hex(0xBFD4FF, 0.6f), BlendMode::Add);
    Fill(c, stars, Color::Hex(0xFFF8E8));
    // The setting sun and its glow.
    const Point sun{400, kHorizon - 14};
    // Added, not blended, so the glow brightens the sky and fades out to zero alpha at the
    // gradient's edge.
    FillAll(c, RadialGradient(sun, 420, 260, {{0.0f, Color::Hex(0xFFD58A, 0.75f)}, {1.0f, Color::Hex(0xFF9A50, 0.0f)}}),
         BlendMode::Add);
    Fill(c, Shape(Path().AddCircle(sun.x, sun.y, 62)),
         RadialGradient(sun, 62, 62, {{0.0f, Color::Hex(0xFFF6D8)}, {0.8f, Color::Hex(0xFFE0A0)}, {1.0f, Color::Hex(0xFFC070)}}));

    // Pyramids: faces turned to the upper left catch the light.
    struct Pyramid {
        float x, base, height, half;
    };
    // Fields are the apex x, the base y, the height and half the base width; pyramids are drawn in
    // this order, so later ones cover earlier ones where they overlap.
    const Pyramid pyramids[] = {{590, kHorizon + 16, 190, 205}, {228, kHorizon + 14, 118, 128}, {712, kHorizon + 10, 70, 78}};
    const ValueNoise courses(0xC0A5);
    for (const Pyramid& p : pyramids) {
        // Both faces share the apex and split the base at x + 0.18 * half, so the lit left face is
        // the wider one.
        const Mask lit = Shape(Path().AddPolygon({{p.x, p.base - p.height}, {p.x - p.half, p.base}, {p.x + p.half * 0.18f, p.base}}));
        const Mask shade = Shape(Path().AddPolygon({{p.x, p.base - p.height}, {p.x + p.half * 0.18f, p.base}, {p.x + p.half, p.base}}));
        auto face = [&](const Color& top, const Color& bottom) {
            // courses is captured by reference and the colours and pyramid by copy, so the paint
            // keeps working after this loop step ends.
            return [=, &courses](float x, float y) {
                // t runs from 0 at the apex to 1 at the base, blending top colour into bottom
                // colour.
                const float t = (y - (p.base - p.height)) / p.height;
                // Noise stretched 30 across and 3 down makes thin horizontal bands, like courses
                // of stone.
                const float band = 0.94f + 0.08f * courses.At(x / 30.0f, y / 3.0f);
                return top.Mix(bottom, t).Scaled(band);
            };
        };
        Fill(c, lit, face(Color::Hex(0xC98A6A), Color::Hex(0x8A5A58)));
        Fill(c, shade, face(Color::Hex(0x5A3C58), Color::Hex(0x3A2842)));
    }

    // Dunes, far to near, crests lit from the upper left.
    struct Dune {
        float y, amplitude, wavelength, phase;
        Color top, bottom;
    };
    // Far to near: each nearer dune is filled over the ones behind it.
    const Dune dunes[] = {
        {kHorizon + 4, 9, 260, 0.7f, Color::Hex(0xB8775C), Color::Hex(0x9A6050)},
        {kHorizon + 40, 16, 380, 2.1f, Color::Hex(0xD89C66), Color::Hex(0xB07A50)},
        {kHorizon + 100, 24, 520, 4.0f, Color::Hex(0xEDBE7E), Color::Hex(0xC48E58)},
    };
    const ValueNoise ripple(0xD00E);
    for (const Dune& d : dunes) {
        Path path;
        // The outline starts bottom-left, traces the crest every 4 pixels and ends bottom-right,
        // so the mask covers everything below the crest.
        path.MoveTo(0, H);
        for (int x = 0; x <= W; x += 4) {
            const float t = float(x) / d.wavelength + d.phase;
            // With weights 0.7 and 0.3 the crest stays within amplitude of d.y, and t * 6.2832
            // makes one main wave every wavelength pixels, for example every 260 for the far dune.
            path.LineTo(float(x), d.y - d.amplitude * (std::sin(t * 6.2832f) * 0.7f + std::sin(t * 13.1f + 1) * 0.3f));
        }
        path.LineTo(W, H);
        const Mask dune = Shape(path);
        Fill(c, dune, [&](float x, float y) {
            // t is 0 at the highest possible crest, d.y - amplitude, and 1 at the bottom of the
            // screen.
            const float t = std::clamp((y - d.y + d.amplitude) / (H - d.y + d.amplitude), 0.0f, 1.0f);
            const float r = 0.96f + 0.06f * ripple.At(x / 14.0f + y / 30.0f, y / 2.5f);
            return d.top.Mix(d.bottom, t).Scaled(r);
        });
        // The pillow bevel lights the crest edges from the upper left and shades them on the far
        // side.
        ApplyBevel(c, dune, 10, 0.5f, BevelProfile::Pillow, Color::Hex(0xFFF0C8, 0.5f), Color::Hex(0x402010, 0.25f));
    }
    return c;
}

// A column of the temple gate, `width` wide and as tall as the screen,
// with room for its capital's flare on both sides: a fluted shaft shaded as
// a cylinder lit from the left, a band of carved hieroglyphs, a lotus
// capital with a gold ring.
Canvas Column(float width, uint32_t seed) {
    const float flare = 14;
    // The canvas is the shaft plus a flare on each side: width 84 gives 84 + 28 = 112 pixels.
    const int cw = int(width + 2 * flare);
    // The shaft starts at x0 = flare, and top 56 leaves room above it for the capital, which
    // reaches up to y 30.
    const float x0 = flare, top = 56;
    Canvas c(cw, H);
    const Mask shaft = Rasterize(Path().AddRect(x0, top, width, H - top), cw, H);
    Fill(c, Dilate(shaft, 1.0f), style::kInk.WithAlpha(0.7f));
    const ValueNoise grain(seed);
    Fill(c, shaft, [&](float x, float y) {
        // u runs from 0 at the shaft's left edge to 1 at its right edge.
        const float u = std::clamp((x - x0) / width, 0.0f, 1.0f);
        // Lighting peaks near u = 0.4 at about 1.02, is about 0.84 at the left edge and falls to
        // about 0.30 at the right edge.
        const float light = 0.62f + 0.5f * std::sin(u * 3.1416f * 0.9f + 0.45f) - 0.25f * u;
        // Six flutes: dark grooves between rounded ribs.
        const float f = std::fabs(u * 6 - std::floor(u * 6) - 0.5f) * 2;
        // The distance f is 0 at a rib's middle and 1 at the groove between ribs; the fourth power
        // keeps ribs broad and grooves narrow, dimming only to 0.78.
        const float flute = 1.0f - 0.22f * f * f * f * f;
        return style::kSand.Scaled(light * flute * (0.95f + 0.1f * grain.Fractal(x / 10, y / 40, 3)));
    });
    Mask marks(cw, H);
    for (int i = 0; i < 12; ++i) {
        const float size = 22;
        // Twelve glyphs, 36 apart from top + 120; the seed shifts which glyphs appear, so the two
        // columns carry different ones.
        marks.Union(Hieroglyph(int(i * 5 + seed) % style::kGlyphCount, x0 + (width - size) / 2, top + 120 + float(i) * 36,
                               size, cw, H));
    }
    Engrave(c, marks, style::kSandHigh.WithAlpha(0.6f), style::kSandDeep.WithAlpha(0.8f));
    Path capital;
    // The capital's upper edge spans the whole canvas at top - 26 and curves inwards down to the
    // shaft's edges at top + 8, then closes.
    capital.MoveTo(x0 - flare, top - 26).LineTo(x0 + width + flare, top - 26);
    capital.CubicTo(x0 + width + 4, top - 8, x0 + width, top - 4, x0 + width, top + 8).LineTo(x0, top + 8);
    capital.CubicTo(x0, top - 4, x0 - 4, top - 8, x0 - flare, top - 26);
    const Mask cap = Rasterize(capital, cw, H);
    Fill(c, Dilate(cap, 1.0f), style::kInk.WithAlpha(0.8f));
    Fill(c, cap, LinearGradient({x0 - flare, 0}, {x0 + width + flare, 0},
                                {{0.0f, style::kSandHigh}, {0.6f, style::kSand}, {1.0f, style::kSandDark}}));
    ApplyBevel(c, cap, 4, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.5f), style::kSandDeep.WithAlpha(0.5f));
    // The ring is 2 pixels wider than the shaft on each side and overlaps the capital's lower
    // edge.
    const Mask ring = Rasterize(Path().AddRect(x0 - 2, top + 2, width + 4, 7), cw, H);
    Fill(c, ring, LinearGradient({x0, 0}, {x0 + width, 0}, {{0.0f, style::kGoldHigh}, {1.0f, style::kGoldMid}}));
    ApplyBevel(c, ring, 2, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.6f), style::kGoldDark.WithAlpha(0.6f));
    return c;
}

}  // namespace

Canvas MenuBackground() {
    Canvas c = Dusk();
    // The gate: two columns and the beam across them.
    for (float x : {20.0f, W - 20.0f - 84.0f}) {
        DropShadow(c, Shape(Path().AddRect(x, 0, 84, H)), 8, 0, 10, Color::Hex(0x000000, 0.45f));
        // Column's canvas carries a 14-pixel flare on each side, so it is drawn 14 left of x to
        // place the shaft at x; its seed is the column's x.
        c.Draw(Column(84, uint32_t(x)), int(x) - 14, 0);
    }
    // Drawn after the columns, the 34-tall beam hides the capitals' upper edges at y 30.
    const Mask beam = Shape(Path().AddRect(0, 0, W, 34));
    DropShadow(c, beam, 0, 6, 6, Color::Hex(0x000000, 0.5f));
    Fill(c, beam, Stone(style::kSand, 0xBEA, 30, 0.08f));
    ApplyBevel(c, beam, 4, 1.0f, BevelProfile::Chisel, style::kSandHigh.WithAlpha(0.8f), style::kSandDeep.WithAlpha(0.8f));
    // A winged sun disc over the middle of the beam.
    const Point disc{W / 2.0f, 17};
    Path wings;
    // Each wing is the same polygon mirrored through the disc by s.
    for (int side : {-1, 1}) {
        const float s = float(side);
        wings.AddPolygon({{disc.x + s * 10, disc.y - 7}, {disc.x + s * 96, disc.y - 10}, {disc.x + s * 80, disc.y - 2},
                          {disc.x + s * 90, disc.y + 1}, {disc.x + s * 60, disc.y + 6}, {disc.x + s * 10, disc.y + 7}});
    }
    const Mask wing = Shape(wings);
    Fill(c, Dilate(wing, 1.0f), style::kInk);
    Fill(c, wing, LinearGradient({0, disc.y - 10}, {0, disc.y + 8}, {{0.0f, style::kTurquoiseHigh}, {1.0f, style::kTurquoiseDark}}));
    const Mask sun = Shape(Path().AddCircle(disc.x, disc.y, 11));
    Fill(c, Dilate(sun, 1.0f), style::kInk);
    Fill(c, sun, RadialGradient({disc.x - 3, disc.y - 3}, 14, 14, {{0.0f, style::kGoldHigh}, {1.0f, style::kGoldMid}}));
    ApplyBevel(c, sun, 3, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.7f), style::kGoldDark.WithAlpha(0.6f));

    // The title's cartouche.
    const style::Box t = style::kMenuTitle;
    // A radius of half the height gives the plaque rounded ends.
    const Mask plaque = Box(t, 0, t.h / 2.0f);
    DropShadow(c, plaque, 0, 5, 6, Color::Hex(0x000000, 0.6f));
    // The trim goes down first and the plaque fill covers its inner edge.
    GoldTrim(c, t, 5, t.h / 2.0f - 5);
    Fill(c, plaque, LinearGradient({0, float(t.y)}, {0, float(t.y + t.h)},
                                   {{0.0f, style::kLapis}, {0.5f, style::kLapisDark}, {1.0f, style::kLapisDeep}}));
    InnerShadow(c, plaque, 0, 4, 4, Color::Hex(0x000000, 0.6f));
    // A soft vignette draws the eye to the middle.
    FillAll(c, RadialGradient({W / 2.0f, H / 2.0f}, W * 0.75f, H * 0.8f,
                                             {{0.6f, Color::Hex(0x000000, 0.0f)}, {1.0f, Color::Hex(0x000000, 0.45f)}}));
    return c;
}

// The loading screen is the first thing the game shows: it carries the
// game's name (the menu's logo) over the pyramids, and the bar's trough.
Canvas LoadingBackground(const Canvas* logo) {
    Canvas c = Dusk();
    // The same vignette as the menu's, but it starts at 0.55 and reaches 50% black.
    FillAll(c, RadialGradient({W / 2.0f, H / 2.0f}, W * 0.75f, H * 0.8f,
                                             {{0.55f, Color::Hex(0x000000, 0.0f)}, {1.0f, Color::Hex(0x000000, 0.5f)}}));
    const style::Box t = style::kLoadingTrough;
    const Mask trough = Box(t, 0, t.h / 2.0f);
    GoldTrim(c, t, 3, t.h / 2.0f - 3);
    Fill(c, trough, Color::Hex(0x0A0A14, 0.85f));
    InnerShadow(c, trough, 0, 3, 2.5f, Color::Hex(0x000000, 0.8f));
    // With no logo it is skipped; otherwise it is centred by integer division, so a logo wider
    // than the screen gets a negative x.
    if (logo) c.Draw(*logo, (W - logo->Width()) / 2, style::kLoadingTitleTop);
    return c;
}

Canvas GameBackground() {
    Canvas c(W, H);
    // Dressed sandstone blocks, each of its own tone, in staggered courses.
    const int bw = 100, bh = 50;
    Path courses;
    // Odd rows are shifted half a block left, starting at -50, so no gap is left at the left edge;
    // the 1.5-pixel inset leaves 3-pixel mortar joints.
    for (int row = 0; row * bh < H; ++row) {
        const int shift = (row % 2) ? bw / 2 : 0;
        for (int x = -shift; x < W; x += bw)
            courses.AddRoundedRect(float(x) + 1.5f, float(row * bh) + 1.5f, bw - 3, bh - 3, 2);
    }
    const Mask blocks = Shape(courses);
    // The dark fill under everything shows through the joints as mortar.
    FillAll(c, Solid(style::kSandDeep.Scaled(0.7f)));
    const Paint stone = Stone(style::kSandMid, 0x3A11, 40, 0.07f);
    Fill(c, blocks, [&](float x, float y) {
        // Each block has its own tone, from a hash of its place.
        const int row = int(y) / bh;
        // Each pixel works out its own block from its position: on an odd row, x 10 falls in
        // column (10 + 50) / 100 = 0 and x 60 in column 1.
        const int column = (int(x) + ((row % 2) ? bw / 2 : 0)) / bw;
        // The top 24 bits of the hash divided by 16777215 give 0 to 1, so each block's tone lies
        // between 0.88 and 1.06.
        const float tone = 0.88f + 0.18f * float(Hash(column, row, 0x3A11) >> 8) / 16777215.0f;
        return stone(x, y).Scaled(tone);
    });
    ApplyBevel(c, blocks, 3.0f, 1.0f, BevelProfile::Chisel, style::kSandHigh.WithAlpha(0.6f), style::kSandDeep.WithAlpha(0.8f));

    // The stripe well: a deep lapis recess with a faint grid of part cells.
    const style::Box a = style::kStripeArea;
    // The shadow is cast by a box 6 larger on every side with rounded corners, offset 2 right and
    // 3 down.
    DropShadow(c, Box(a, 6, 8), 2, 3, 4, Color::Hex(0x000000, 0.6f));
    GoldTrim(c, a, 5, 2);
    const Mask well = Box(a);
    Fill(c, well, RadialGradient({a.x + a.w / 2.0f, a.y + a.h / 2.0f}, a.w * 0.7f, a.h * 0.7f,
                                 {{0.0f, Color::Hex(0x1C3070)}, {1.0f, Color::Hex(0x08102A)}}));
    Path lines;
    // Lines fall every kPart pixels starting one cell in, so none lies on the well's edge; each is
    // 1 pixel wide and centred on its position.
    for (int x = a.x + style::kPart; x < a.x + a.w; x += style::kPart) lines.AddRect(x - 0.5f, a.y, 1, a.h);
    for (int y = a.y + style::kPart; y < a.y + a.h; y += style::kPart) lines.AddRect(a.x, y - 0.5f, a.w, 1);
    // Intersecting with the well keeps the grid inside the recess.
    Fill(c, Shape(lines).Intersect(well), Color::Hex(0x5A88E0, 0.12f));
    InnerShadow(c, well, 4, 4, 5, Color::Hex(0x000000, 0.75f));

    // The conveyor: a dark belt of plates between gold rails.
    const style::Box p = style::kPipeline;
    DropShadow(c, Box(p, 6, 8), 2, 3, 4, Color::Hex(0x000000, 0.6f));
    GoldTrim(c, p, 5, 2);
    const Mask belt = Box(p);
    Fill(c, belt, LinearGradient({0, float(p.y)}, {0, float(p.y + p.h)},
                                 {{0.0f, Color::Hex(0x2A1A10)}, {0.5f, Color::Hex(0x4A3220)}, {1.0f, Color::Hex(0x22140A)}}));
    Path plates;
    // Seams every 32 pixels, inset 4 from the belt's top and bottom.
    for (int x = p.x + 32; x < p.x + p.w; x += 32) plates.AddRect(x - 0.6f, p.y + 4, 1.2f, p.h - 8);
    Mask seams = Shape(plates);
    // The light copy, shifted 1 right, goes down first and the dark seam over it, so each seam
    // shows a lit edge on its right.
    Fill(c, seams.Shifted(1, 0).Intersect(belt), Color::Hex(0x7A5A3A, 0.5f));
    Fill(c, seams.Intersect(belt), Color::Hex(0x000000, 0.55f));
    InnerShadow(c, belt, 0, 4, 4, Color::Hex(0x000000, 0.7f));

    // The side panel with the score's plaque and the discard's doorway.
    const style::Box s = style::kSidePanel;
    DropShadow(c, Box(s, 0, 6), 3, 4, 5, Color::Hex(0x000000, 0.6f));
    c.Draw(Panel(s.w, s.h), s.x, s.y);
    const style::Box q = style::kScorePlaque;
    GoldTrim(c, q, 3, 8);
    const Mask plaque = Box(q, 0, 8);
    Fill(c, plaque, Color::Hex(0x050A1C, 0.75f));
    InnerShadow(c, plaque, 2, 3, 3, Color::Hex(0x000000, 0.8f));

    const style::Box d = style::kDiscard;
    // The frame extends 12 past each side and 22 above the opening, but not below, so the jambs
    // stand on the door's bottom edge.
    const style::Box frame{d.x - 12, d.y - 22, d.w + 24, d.h + 22};
    const Mask jambs = Box(frame, 0, 3);
    DropShadow(c, jambs, 2, 3, 4, Color::Hex(0x000000, 0.6f));
    Fill(c, jambs, Stone(style::kSand, 0xD00A, 20, 0.08f));
    ApplyBevel(c, jambs, 3, 1.0f, BevelProfile::Chisel, style::kSandHigh.WithAlpha(0.8f), style::kSandDeep.WithAlpha(0.8f));
    // The lintel stays plain: the game writes the door's caption on it.
    const Mask opening = Box(d);
    Fill(c, opening, LinearGradient({0, float(d.y)}, {0, float(d.y + d.h)},
                                    {{0.0f, Color::Hex(0x000000)}, {1.0f, Color::Hex(0x1E120A)}}));
    InnerShadow(c, opening, 3, 5, 4, Color::Hex(0x000000, 0.9f));
    return c;
}

namespace {

// Formats a box as "x, y, w x h" for the index notes.
std::string Where(const style::Box& b) {
    return std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.w) + " x " + std::to_string(b.h);
}

}  // namespace

// The logo goes to the loading screen, and each note records where the game's own drawing is
// expected to land.
void MakeBackgrounds(AssetSet& set, const Canvas& logo) {
    set.AddPicture("images/menu_back.png", MenuBackground(), "main menu; title cartouche at " + Where(style::kMenuTitle));
    set.AddPicture("images/loading_back.png", LoadingBackground(&logo),
                   "loading screen with the game's name; bar at " + Where(style::kLoadingBar));
    set.AddPicture("images/game_back.png", GameBackground(),
                   "stripe well " + Where(style::kStripeArea) + "; conveyor " + Where(style::kPipeline) +
                       "; discard door " + Where(style::kDiscard) + "; score plaque " + Where(style::kScorePlaque));
}

}  // namespace contentgen

/*
 * Paints the god place's sky, the three god figures and their glow, the life scenes, the
 * satisfaction meter parts, the scene frame, and the hint bubbles and hint pictures.
 * MakeScenePictures registers all of them. Raised shapes are finished through Piece: an ink rim,
 * the fill, then a dome bevel. Colours come from gradients and ValueNoise-driven paints. Each
 * scene is drawn once as one tall canvas, alive and through Faded. Both versions are cropped into
 * one picture per floor, and the faded one also feeds SceneBackdrop.
 */
#include "tools/contentgen/SceneAssets.h"

#include <algorithm>
#include <cmath>

#include "tools/contentgen/Effects.h"
#include "tools/contentgen/FontAssets.h"
#include "tools/contentgen/FontBaker.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Painter.h"
#include "tools/contentgen/Style.h"

namespace contentgen {

namespace {

// The scene height spans every floor, each one a band of kFloorHeight.
constexpr int kSceneHeight = kSceneFloors * kFloorHeight;
const Color kSkin = Color::Hex(0xB9774A);
const Color kLinen = Color::Hex(0xF4EEDC);

// Dark edge, fill, rounded bevel: how every raised piece here is finished.
void Piece(Canvas& c, const Mask& shape, const Paint& paint, float bevel = 2.0f) {
    // The dilated rim goes down first, so the fill covers all of it except the pixel ring outside
    // the shape.
    Fill(c, Dilate(shape, 1.0f), style::kInk.WithAlpha(0.85f));
    Fill(c, shape, paint);
    ApplyBevel(c, shape, bevel, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.45f), Color::Hex(0x000000, 0.35f));
}

Paint GoldPaint(float top, float bottom) {
    // The vertical ramp is in canvas coordinates, so callers pass the piece's own top and bottom.
    // Outside that range the end colours hold.
    return LinearGradient({0, top}, {0, bottom}, {{0.0f, style::kGoldHigh}, {0.45f, style::kGold}, {1.0f, style::kGoldMid}});
}

// ---- the god's sky: a stormy night on the left, a golden day on the right

Color SkyAt(float x, float y) {
    // t is the horizontal position from 0 to 1 and v the vertical. Night mixes into dusk over the
    // left half and dusk into day over the right half, so t = 0.75 is an even mix of dusk and day.
    const float t = std::clamp(x / kSkyWidth, 0.0f, 1.0f);
    const float v = std::clamp(y / kSkyHeight, 0.0f, 1.0f);
    const Color night = StopColor({{0.0f, Color::Hex(0x070C20)}, {1.0f, Color::Hex(0x2A2444)}}, v);
    const Color dusk = StopColor({{0.0f, Color::Hex(0x1C2F6E)}, {0.7f, Color::Hex(0x8A5A78)}, {1.0f, Color::Hex(0xE08A5A)}}, v);
    const Color day = StopColor({{0.0f, Color::Hex(0x3A78D8)}, {0.6f, Color::Hex(0x8EC4F0)}, {1.0f, Color::Hex(0xFBE1A0)}}, v);
    return t < 0.5f ? night.Mix(dusk, t * 2) : dusk.Mix(day, (t - 0.5f) * 2);
}

}  // namespace

const char* GodName(int index) {
    static const char* const names[] = {"sun", "moon", "river"};
    // The index is taken modulo 3, the same three cases that God(index) draws.
    return names[index % 3];
}

const char* SceneName(int index) {
    static const char* const names[] = {"fields", "river", "temple"};
    return names[index % kSceneCount];
}

Canvas Sky() {
    const int w = kSkyWidth, h = kSkyHeight;
    Canvas c(w, h);
    FillAll(c, [](float x, float y) { return SkyAt(x, y); });
    // Stars over the night end.
    Rng rng(0x5C1E5);
    Path stars;
    for (int i = 0; i < 60; ++i) {
        const float x = rng.Range(0, w * 0.45f);
        const float y = rng.Range(0, h * 0.7f);
        // All stars go into one path. Overlapping circles wind the same way, so they merge under
        // the non-zero rule.
        stars.AddCircle(x, y, rng.Range(0.4f, 1.1f));
    }
    const Mask starMask = Rasterize(stars, w, h);
    OuterGlow(c, starMask, 0.5f, 1.2f, Color::Hex(0xBFD4FF, 0.5f), BlendMode::Add);
    Fill(c, starMask, Color::Hex(0xFFF8E8));
    // A pale moon behind storm clouds, the sun over the day end.
    Fill(c, Rasterize(Path().AddCircle(40, 36, 12).AddCircle(45, 32, 11, true), w, h), Color::Hex(0xE8E4D0, 0.8f));
    const Point sun{w - 70.0f, 52};
    // The sun's glow is added over the whole canvas, 120 px wide by 90 px tall in radius.
    FillAll(c, RadialGradient(sun, 120, 90, {{0.0f, Color::Hex(0xFFE6A0, 0.7f)}, {1.0f, Color::Hex(0xFFB060, 0.0f)}}),
            BlendMode::Add);
    Fill(c, Rasterize(Path().AddCircle(sun.x, sun.y, 20), w, h),
         RadialGradient(sun, 20, 20, {{0.0f, Color::Hex(0xFFFBE8)}, {0.7f, Color::Hex(0xFFE49A)}, {1.0f, Color::Hex(0xFFC860)}}));
    // Clouds: heavy and dark on the left, light wisps on the right.
    const ValueNoise cloud(0xC10D);
    // Clouds are painted into a canvas of their own and then drawn over the sky in one step.
    Canvas clouds(w, h);
    FillAll(clouds, [&](float x, float y) {
        const float t = x / w;
        const float n = cloud.Fractal(x / 40.0f, y / 18.0f, 4);
        // The noise threshold rises from 0.45 at the left to 0.65 at the right, and the result is
        // scaled by 1 - 0.5t. So noise 0.6 at t = 0 gives (0.6 - 0.45) · 3 = 0.45 cover, and the
        // right end gets fewer, fainter clouds.
        const float amount = std::clamp((n - (0.45f + 0.2f * t)) * 3.0f, 0.0f, 1.0f) * (1.0f - 0.5f * t);
        const Color tone = Color::Hex(0x2A2E48).Mix(Color::Hex(0xFFF4E0), t);
        return tone.WithAlpha(amount * 0.85f);
    });
    c.Draw(clouds, 0, 0);
    // Far dunes along the bottom.
    Path dunes;
    // The dune outline starts and ends at the bottom corners, so the contour closes along the
    // bottom edge. Its top, sampled every 4 px, lies between 5 and 23 px above the bottom.
    dunes.MoveTo(0, h);
    for (int x = 0; x <= w; x += 4) dunes.LineTo(float(x), h - 14 - 6 * std::sin(x / 37.0f) - 3 * std::sin(x / 11.0f));
    dunes.LineTo(w, h);
    // The dune colour depends on x alone.
    Fill(c, Rasterize(dunes, w, h), [&](float x, float) {
        return Color::Hex(0x3A2A30).Mix(Color::Hex(0xD8A060), x / w);
    });
    return c;
}

Canvas God(int index) {
    const int w = kGodWidth, h = kGodHeight;
    Canvas c(w, h);
    const float cx = w / 2.0f;
    // The figure, bottom up: legs, kilt, torso, arms.
    const Mask legs = Rasterize(Path().AddRoundedRect(cx - 11, 108, 8, 17, 2).AddRoundedRect(cx + 3, 108, 8, 17, 2), w, h);
    Piece(c, legs, Solid(kSkin));
    // The drawing order is the stacking order, and each Piece covers what came before. The kilt
    // therefore covers the torso's lower 2 px, and the face sits over the headdress.
    const Mask torso = Rasterize(Path().AddPolygon({{cx - 15, 64}, {cx + 15, 64}, {cx + 10, 92}, {cx - 10, 92}}), w, h);
    Piece(c, torso, LinearGradient({cx - 15, 0}, {cx + 15, 0}, {{0.0f, kSkin.Scaled(1.15f)}, {1.0f, kSkin.Scaled(0.8f)}}));
    const Mask arms = Rasterize(Path()
                                    .AddPolygon({{cx - 15, 66}, {cx - 10, 68}, {cx - 20, 96}, {cx - 25, 94}})
                                    .AddPolygon({{cx + 15, 66}, {cx + 10, 68}, {cx + 26, 84}, {cx + 22, 88}}),
                                w, h);
    Piece(c, arms, Solid(kSkin));
    const Mask kilt = Rasterize(Path().AddPolygon({{cx - 12, 90}, {cx + 12, 90}, {cx + 18, 112}, {cx - 18, 112}}), w, h);
    Piece(c, kilt, LinearGradient({0, 90}, {0, 112}, {{0.0f, kLinen}, {1.0f, kLinen.Scaled(0.85f)}}));
    const Mask belt = Rasterize(Path().AddRect(cx - 12, 89, 24, 4), w, h);
    Piece(c, belt, GoldPaint(89, 93), 1.0f);
    // A staff in the right hand: gold, with the god's sign's colour at the top.
    const Color signColor = index == 0 ? style::kCarnelian : index == 1 ? Color::Hex(0xD8E0F0) : style::kTurquoise;
    const Mask staff = Rasterize(Path().AddRoundedRect(cx + 24, 38, 4, 88, 2), w, h);
    Piece(c, staff, GoldPaint(38, 126), 1.0f);
    const Mask knob = Rasterize(Path().AddCircle(cx + 26, 36, 5), w, h);
    Piece(c, knob, RadialGradient({cx + 24, 34}, 6, 6, {{0.0f, Color::Hex(0xFFFFFF)}, {1.0f, signColor}}));
    // Collar of gold and turquoise rings.
    const Mask collar = Rasterize(Path().AddEllipse(cx, 66, 19, 8), w, h);
    Piece(c, collar, [&](float, float y) {
        // Bands 3 px tall, counted from y = 58, alternate gold (even) and turquoise (odd). For
        // example, y = 62 falls in band 1.
        const int ring = int((y - 58) / 3);
        return ring % 2 ? style::kTurquoise : style::kGold;
    });
    // Head and the striped headdress around it.
    const Mask headdress = Rasterize(Path().AddPolygon({{cx - 13, 32}, {cx + 13, 32}, {cx + 20, 62}, {cx - 20, 62}}), w, h);
    Piece(c, headdress, [&](float, float y) {
        // Stripes 4 px tall alternate by absolute y, gold on even bands and lapis on odd ones.
        return (int(y) / 4) % 2 ? style::kLapis : style::kGold;
    });
    const Mask face = Rasterize(Path().AddEllipse(cx, 46, 9, 11), w, h);
    Piece(c, face, RadialGradient({cx - 3, 42}, 12, 12, {{0.0f, kSkin.Scaled(1.2f)}, {1.0f, kSkin.Scaled(0.85f)}}));
    const Mask eyes = Rasterize(Path().AddEllipse(cx - 4, 45, 2.2f, 1.2f).AddEllipse(cx + 4, 45, 2.2f, 1.2f), w, h);
    Fill(c, eyes, style::kInk);
    // The sign above the head.
    Mask sign(w, h);
    if (index == 0) {
        sign = Rasterize(Path().AddCircle(cx, 18, 13), w, h);
        // The glow is drawn before the piece, so the disc covers the glow's inner part.
        OuterGlow(c, sign, 2, 4, Color::Hex(0xFFB040, 0.7f));
        Piece(c, sign, RadialGradient({cx - 4, 14}, 16, 16, {{0.0f, Color::Hex(0xFFE070)}, {1.0f, style::kCarnelian}}), 3);
    } else if (index == 1) {
        // The reversed circle's overlap with the first has winding 0 and is left unfilled.
        sign = Rasterize(Path().AddCircle(cx, 18, 13).AddCircle(cx + 6, 13, 11, true), w, h);
        OuterGlow(c, sign, 2, 4, Color::Hex(0xC0D8FF, 0.6f));
        Piece(c, sign, LinearGradient({cx - 13, 5}, {cx + 5, 31}, {{0.0f, Color::Hex(0xFFFFFF)}, {1.0f, Color::Hex(0xA8B8D8)}}), 3);
    } else {
        // Two tall feathers of the river's lord.
        Path feathers;
        // s = -1 and s = 1 mirror one feather outline about the centre line.
        for (float s : {-1.0f, 1.0f})
            feathers.AddPolygon({{cx + s * 2, 32}, {cx + s * 9, 30}, {cx + s * 8, 6}, {cx + s * 4, 2}, {cx + s * 2, 8}});
        sign = Rasterize(feathers, w, h);
        Piece(c, sign, LinearGradient({0, 2}, {0, 32}, {{0.0f, style::kTurquoiseHigh}, {1.0f, style::kLapis}}));
    }
    return c;
}

Canvas GodGlow() {
    const int w = 152, h = 140;
    Canvas c(w, h);
    // Added to the god and a sky that may be bright day: kept low and
    // coloured, so that the god still shows through at the glow's height
    // instead of going white.
    FillAll(c, RadialGradient({w / 2.0f, h / 2.0f}, w * 0.5f, h * 0.5f,
                              {{0.0f, Color::Hex(0xF2C14E, 0.0f)},
                               {0.35f, Color::Hex(0xD0962A, 0.3f)},
                               {0.6f, Color::Hex(0x2FBFAE, 0.26f)},
                               {1.0f, Color::Hex(0x167A70, 0.0f)}}));
    return c;
}

namespace {

// ---- scene pieces, drawn onto the whole scene picture

void Palm(Canvas& c, float x, float base, float height) {
    const int w = c.Width(), h = c.Height();
    Path trunk;
    // The trunk goes up one curved side, runs 3 px across the top and down the other side, then
    // closes along a 5 px base.
    trunk.MoveTo(x - 2.5f, base).QuadTo(x + 4, base - height * 0.5f, x + 1, base - height).LineTo(x + 4, base - height);
    trunk.QuadTo(x + 7, base - height * 0.5f, x + 2.5f, base).LineTo(x - 2.5f, base);
    Piece(c, Rasterize(trunk, w, h), Solid(Color::Hex(0x7A5230)), 1.0f);
    Path leaves;
    const Point top{x + 2.5f, base - height};
    for (int i = 0; i < 6; ++i) {
        // Six fronds spread at angles from -2.8 to -0.05 rad. Their tips are squashed to 0.6 of
        // their height and lowered by a quarter of the length.
        const float a = -2.8f + i * 0.55f;
        const float len = height * 0.45f;
        const Point tip{top.x + std::cos(a) * len, top.y + std::sin(a) * len * 0.6f + len * 0.25f};
        // Each frond is a closed pair of quadratics, bowed 6 px above the top and returning 2 px
        // below it.
        leaves.MoveTo(top.x, top.y).QuadTo((top.x + tip.x) / 2, top.y - 6, tip.x, tip.y);
        leaves.QuadTo((top.x + tip.x) / 2, top.y + 2, top.x, top.y + 2);
    }
    Piece(c, Rasterize(leaves, w, h), LinearGradient({0, top.y - 10}, {0, top.y + 14},
                                                     {{0.0f, Color::Hex(0x7FCB4A)}, {1.0f, Color::Hex(0x2E7A2A)}}), 1.0f);
}

void Boat(Canvas& c, float x, float y, float s, const Color& sail) {
    const int w = c.Width(), h = c.Height();
    Path hull;
    // s scales every offset around (x, y), and the scene always passes 1. The hull, mast and sail
    // are drawn in that order.
    hull.MoveTo(x - 22 * s, y - 6 * s).QuadTo(x, y + 6 * s, x + 22 * s, y - 6 * s).LineTo(x + 14 * s, y + 2 * s);
    hull.LineTo(x - 14 * s, y + 2 * s).LineTo(x - 22 * s, y - 6 * s);
    Piece(c, Rasterize(hull, w, h), Solid(Color::Hex(0x9A6A3A)), 1.0f);
    Piece(c, Rasterize(Path().AddRect(x - 1 * s, y - 30 * s, 2 * s, 28 * s), w, h), Solid(Color::Hex(0x5A3A20)), 0.5f);
    Piece(c, Rasterize(Path().AddPolygon({{x + 2 * s, y - 29 * s}, {x + 16 * s, y - 8 * s}, {x + 2 * s, y - 6 * s}}), w, h),
          LinearGradient({x, y - 29 * s}, {x + 16 * s, y - 6 * s}, {{0.0f, sail}, {1.0f, sail.Scaled(0.8f)}}), 1.0f);
}

void Person(Canvas& c, float x, float base, const Color& cloth) {
    const int w = c.Width(), h = c.Height();
    Piece(c, Rasterize(Path().AddPolygon({{x - 3, base - 14}, {x + 3, base - 14}, {x + 5, base}, {x - 5, base}}), w, h),
          Solid(cloth), 0.8f);
    Piece(c, Rasterize(Path().AddCircle(x, base - 17, 3.2f), w, h), Solid(kSkin), 0.8f);
}

void House(Canvas& c, float x, float base, float bw, float bh, uint32_t seed) {
    const int w = c.Width(), h = c.Height();
    // The seed gives each house its own mud texture, which varies the wall's brightness.
    const ValueNoise mud(seed);
    const Mask wall = Rasterize(Path().AddRect(x, base - bh, bw, bh), w, h);
    Piece(c, wall, [&](float px, float py) {
        return Color::Hex(0xD8B080).Scaled(0.9f + 0.15f * mud.Fractal(px / 6, py / 6, 3));
    }, 1.5f);
    // The door is 22% of the width, starts 40% across, and is 55% of the height tall. The roof
    // slab overhangs the wall by 2 px on each side.
    Fill(c, Rasterize(Path().AddRect(x + bw * 0.4f, base - bh * 0.55f, bw * 0.22f, bh * 0.55f), w, h), Color::Hex(0x3A2418));
    Fill(c, Rasterize(Path().AddRect(x - 2, base - bh - 3, bw + 4, 4), w, h), Color::Hex(0xB08858));
}

void PyramidAt(Canvas& c, float x, float base, float height) {
    const int w = c.Width(), h = c.Height();
    // Two triangles share the apex and a base point 0.15·height right of it, giving two faces with
    // different flat colours.
    Fill(c, Rasterize(Path().AddPolygon({{x, base - height}, {x - height * 1.1f, base}, {x + height * 0.15f, base}}), w, h),
         Color::Hex(0xE0B080));
    Fill(c, Rasterize(Path().AddPolygon({{x, base - height}, {x + height * 0.15f, base}, {x + height * 1.1f, base}}), w, h),
         Color::Hex(0xA87850));
}

void Pylon(Canvas& c, float x, float base) {
    const int w = c.Width(), h = c.Height();
    const ValueNoise stone(0x9710);
    auto sand = [&](float px, float py) { return style::kSand.Scaled(0.9f + 0.15f * stone.Fractal(px / 8, py / 8, 3)); };
    // The towers stand 46 px either side of x. Each is 68 px wide at the base and narrows to 56 px
    // at 62 px up.
    for (float s : {-1.0f, 1.0f}) {
        const float cx = x + s * 46;
        Piece(c, Rasterize(Path().AddPolygon({{cx - 34, base}, {cx + 34, base}, {cx + 28, base - 62}, {cx - 28, base - 62}}), w, h),
              sand, 2.0f);
    }
    Piece(c, Rasterize(Path().AddRect(x - 14, base - 44, 28, 44), w, h), sand, 2.0f);
    Fill(c, Rasterize(Path().AddRect(x - 8, base - 30, 16, 30), w, h), Color::Hex(0x2A1A10));
    // The gold lintel is drawn last, across the top of the gate.
    Piece(c, Rasterize(Path().AddRect(x - 16, base - 50, 32, 7), w, h), GoldPaint(base - 50, base - 43), 1.0f);
}

void Obelisk(Canvas& c, float x, float base, float height) {
    const int w = c.Width(), h = c.Height();
    Piece(c, Rasterize(Path().AddPolygon({{x - 6, base}, {x + 6, base}, {x + 4, base - height}, {x, base - height - 8},
                                         {x - 4, base - height}}),
                       w, h),
          LinearGradient({x - 6, 0}, {x + 6, 0}, {{0.0f, style::kSandHigh}, {1.0f, style::kSandDark}}), 1.5f);
    Fill(c, Rasterize(Path().AddPolygon({{x + 4, base - height}, {x, base - height - 8}, {x - 4, base - height}}), w, h),
         style::kGold);
}

// Fields of crops in rows, green and ripe when alive.
void Fields(Canvas& c, float top, float bottom, uint32_t seed) {
    const ValueNoise n(seed);
    Fill(c, Rasterize(Path().AddRect(0, top, float(c.Width()), bottom - top), c.Width(), c.Height()), [&](float x, float y) {
        // row is a diagonal sine with a period of 10π ≈ 31 px along x, scaling brightness between
        // 0.8 and 1.05. The noise mixes between the two crop colours.
        const float row = 0.5f + 0.5f * std::sin((x + y * 0.6f) / 5.0f);
        const Color crop = Color::Hex(0x5BA83A).Mix(Color::Hex(0xC8C040), n.Fractal(x / 60, y / 20, 3));
        return crop.Scaled(0.8f + 0.25f * row);
    });
}

void Water(Canvas& c, float top, float bottom) {
    const int w = c.Width(), h = c.Height();
    const ValueNoise ripple(0xA7E2);
    Fill(c, Rasterize(Path().AddRect(0, top, float(w), bottom - top), w, h), [&](float x, float y) {
        const float t = (y - top) / (bottom - top);
        const Color base = Color::Hex(0x3FA0D8).Mix(Color::Hex(0x1C5A9A), t);
        // The noise is sampled at y/1.5 but x/18, so it changes quickly downward and slowly
        // across, giving horizontal streaks.
        return base.Scaled(0.92f + 0.16f * ripple.At(x / 18.0f + y / 9.0f, y / 1.5f));
    });
    // Reeds along both banks.
    Rng rng(0x2EED);
    Path reeds;
    for (int i = 0; i < 40; ++i) {
        const float x = rng.Range(0, float(w));
        // About half the reeds stand on the upper bank with their base 4 px below the top. The
        // rest stand on the bottom edge.
        const bool upper = rng.Uniform() < 0.5f;
        const float y = upper ? top + 4 : bottom - 1;
        const float len = rng.Range(8, 16);
        reeds.AddRoundedRect(x, y - len, 1.6f, len, 0.8f);
    }
    Fill(c, Rasterize(reeds, w, h), Color::Hex(0x3A7A2A));
}

void SkyBand(Canvas& c, float bottom, const Color& top, const Color& horizon) {
    Fill(c, Rasterize(Path().AddRect(0, 0, float(c.Width()), bottom), c.Width(), c.Height()),
         LinearGradient({0, 0}, {0, bottom}, {{0.0f, top}, {1.0f, horizon}}));
}

// The faded scene: the same picture, greyed to dusty sepia and darkened.
Canvas Faded(const Canvas& alive) {
    Canvas c(alive.Width(), alive.Height());
    const ValueNoise dust(0xD057);
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) {
            const Color p = alive.Get(x, y);
            // Luminance uses weights 0.3, 0.59 and 0.11. With l = 0.5 and d = 1, the sepia colour
            // is (0.525, 0.44, 0.34), and the source alpha is kept.
            const float l = 0.3f * p.r + 0.59f * p.g + 0.11f * p.b;
            const float d = 0.85f + 0.2f * dust.Fractal(x / 20.0f, y / 20.0f, 3);
            const Color sepia{l * 1.05f * d, l * 0.88f * d, l * 0.68f * d, p.a};
            c.Blend(x, y, sepia.Mix(p, 0.12f).Scaled(0.72f), 1.0f, BlendMode::Over);
        }
    return c;
}

}  // namespace

Canvas Scene(int index, bool alive) {
    const int w = kSceneWidth, h = kSceneHeight;
    // f1 and f2 are the floor boundaries, and drawing uses three bands: [0, f1), [f1, f2) and [f2,
    // h).
    const float f1 = kFloorHeight, f2 = 2.0f * kFloorHeight;
    Canvas c(w, h);
    // Floor 0: sky and what stands on the horizon.
    if (index == 0) {
        SkyBand(c, f1, Color::Hex(0x6AA8E8), Color::Hex(0xFBE1A0));
        PyramidAt(c, 340, f1, 58);
        PyramidAt(c, 420, f1, 34);
        Fill(c, Rasterize(Path().AddCircle(90, 30, 16), w, h), Color::Hex(0xFFF0B0));
    } else if (index == 1) {
        SkyBand(c, f1, Color::Hex(0x3A80E0), Color::Hex(0xBFE0F4));
        for (int i = 0; i < 4; ++i) House(c, 40.0f + i * 110, f1, 50, 30 + (i % 2) * 12, 0x40 + i);
        Palm(c, 150, f1, 60);
        Palm(c, 380, f1, 54);
    } else {
        SkyBand(c, f1, Color::Hex(0x1C2F6E), Color::Hex(0xF0A070));
        Pylon(c, 240, f1);
        Obelisk(c, 110, f1, 60);
        Obelisk(c, 370, f1, 60);
    }
    // A 4 px ground strip sits just above f1, at the bottom of floor 0.
    Fill(c, Rasterize(Path().AddRect(0, f1 - 4, w, 4), w, h), Color::Hex(0xC89A60));
    // Floor 1: the river and its boats.
    Water(c, f1, f2);
    const Color sails[] = {kLinen, Color::Hex(0xF2C14E), Color::Hex(0xE8503A)};
    // A scene with index i gets i + 2 boats, 120 px apart, shifted 20 px per index and alternately
    // 10 px lower. Index 2 places them at x 110, 230, 350 and 470.
    for (int i = 0; i <= index + 1; ++i) Boat(c, 70.0f + i * 120 + index * 20, f1 + 58 + (i % 2) * 10, 1.0f, sails[(i + index) % 3]);
    // Floor 2: the land: fields, houses or the temple garden, and its people.
    Fields(c, f2, float(h), 0xF1E1 + uint32_t(index));
    Fill(c, Rasterize(Path().AddRect(0, f2, w, 5), w, h), Color::Hex(0x8A6A3A));
    if (index == 0) {
        Palm(c, 60, h - 8.0f, 62);
        Palm(c, 420, h - 6.0f, 70);
        House(c, 190, h - 14.0f, 56, 36, 0x11);
    } else if (index == 1) {
        for (int i = 0; i < 3; ++i) House(c, 60.0f + i * 150, h - 12.0f, 64, 40, 0x21 + i);
    } else {
        Fill(c, Rasterize(Path().AddRoundedRect(150, f2 + 24, 180, 40, 8), w, h), Color::Hex(0x2A80C8));
        Palm(c, 120, h - 10.0f, 66);
        Palm(c, 360, h - 10.0f, 66);
    }
    const Color cloth[] = {kLinen, Color::Hex(0x3F7CF0), Color::Hex(0xE8503A), Color::Hex(0xF5C53A)};
    // There are 4 + index people, 96 px apart, with odd ones shifted 20 px right. Their bases step
    // up by 0, 6 and 12 px.
    for (int i = 0; i < 4 + index; ++i) Person(c, 40.0f + i * 96 + (i % 2) * 20, h - 8.0f - (i % 3) * 6, cloth[i % 4]);
    // Faded is applied to the finished picture, so both versions share every shape.
    return alive ? c : Faded(c);
}

Canvas SceneBackdrop(const Canvas& faded) {
    const int w = faded.Width(), h = faded.Height();
    // A box blur along each row (edges repeat): the floors' bands and colours
    // stay, their shapes smeared as if moving sideways.
    const int radius = 40;
    const float dim = 0.7f;
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Canvas::Pixel sum;
            for (int d = -radius; d <= radius; ++d) {
                // Clamping the index repeats the edge pixels, so at x = 0 the leftmost pixel is
                // counted 41 times among the 81 samples.
                const Canvas::Pixel& p = faded.At(std::clamp(x + d, 0, w - 1), y);
                sum.r += p.r;
                sum.g += p.g;
                sum.b += p.b;
                sum.a += p.a;
            }
            const float n = float(2 * radius + 1);
            // The colour is dimmed to 70%, but the alpha is only averaged, so the backdrop keeps
            // the scene's coverage.
            c.At(x, y) = {sum.r / n * dim, sum.g / n * dim, sum.b / n * dim, sum.a / n};
        }
    return c;
}

Canvas HintPicture(const BakedFont& font, const std::string& line1, const std::string& line2) {
    // The picture is as wide as the wider line plus 8 px. Each line is centred on that width, and
    // the second is drawn in gold.
    const int w = std::max(TextWidth(font, line1), TextWidth(font, line2)) + 8;
    const int h = 50;
    Canvas c(w, h);
    DrawText(c, font, (w - TextWidth(font, line1)) / 2, 19, line1);
    DrawText(c, font, (w - TextWidth(font, line2)) / 2, 42, line2, style::kGoldHigh);
    return c;
}

namespace {

Canvas MeterTrough() {
    // An 8 px frame surrounds the bar channel on every side, which puts the channel at (8, 8).
    const int w = kMeterWidth + 16, h = kMeterHeight + 16;
    Canvas c(w, h);
    const Mask frame = Rasterize(Path().AddRoundedRect(0, 0, w, h, 8), w, h);
    Piece(c, frame, LinearGradient({0, 0}, {0, float(h)}, {{0.0f, style::kSandHigh}, {1.0f, style::kSandMid}}), 3);
    const Mask channel = Rasterize(Path().AddRect(8, 8, kMeterWidth, kMeterHeight), w, h);
    Fill(c, channel, style::kLapisDeep);
    InnerShadow(c, channel, 2, 2, 2, Color::Hex(0x000000, 0.8f));
    return c;
}

Canvas MeterFill() {
    Canvas c(kMeterWidth, kMeterHeight);
    FillAll(c, LinearGradient({0, 0}, {float(kMeterWidth), 0},
                              {{0.0f, style::kCarnelian}, {0.45f, style::kGold}, {1.0f, style::kTurquoise}}));
    // A mask of the full bar size built with 1.0 is passed, so the bevel follows the whole
    // rectangle.
    ApplyBevel(c, Mask(kMeterWidth, kMeterHeight, 1.0f), 5, 1.0f, BevelProfile::Pillow, Color::Hex(0xFFFFFF, 0.5f),
               Color::Hex(0x000000, 0.35f));
    return c;
}

Canvas MeterSheen() {
    Canvas c(kMeterWidth, kMeterHeight);
    FillAll(c, LinearGradient({0, 0}, {0, float(kMeterHeight)},
                              {{0.0f, Color::Hex(0xDDEEFF, 0.55f)}, {0.45f, Color::Hex(0x9AC0FF, 0.15f)},
                               {1.0f, Color::Hex(0x28489E, 0.0f)}}));
    return c;
}

Canvas MeterWarning() {
    Canvas c(kMeterWidth, kMeterHeight);
    FillAll(c, Solid(style::kCarnelian.WithAlpha(0.75f)));
    return c;
}

Canvas MeterSlider() {
    const int w = 20, h = kMeterHeight;
    Canvas c(w, h);
    const Mask m = Rasterize(Path().AddRoundedRect(2, 0, 16, h, 4), w, h);
    Piece(c, m, GoldPaint(0, float(h)), 3);
    Fill(c, Rasterize(Path().AddCircle(10, h / 2.0f, 4), w, h), style::kTurquoise);
    return c;
}

Canvas MeterGlow() {
    Canvas c(64, 64);
    FillAll(c, RadialGradient({32, 32}, 32, 32, {{0.0f, Color::Hex(0xFFF1B8, 0.9f)}, {1.0f, Color::Hex(0x2FBFAE, 0.0f)}}));
    return c;
}

// A gold frame around the scene picture; its middle is clear.
Canvas SceneFrame() {
    // b = 8 is the border. The height spans every floor plus the border top and bottom.
    const int b = 8, w = kSceneWidth + 2 * b, h = kSceneFloors * kFloorHeight + 2 * b;
    Canvas c(w, h);
    Mask frame = Rasterize(Path().AddRoundedRect(0, 0, w, h, 6), w, h);
    // Subtracting the inner rectangle leaves only the ring to be painted, so the scene shows
    // through the middle.
    frame.Subtract(Rasterize(Path().AddRect(b, b, kSceneWidth, kSceneFloors * kFloorHeight), w, h));
    Piece(c, frame, GoldPaint(0, float(h)), 3);
    return c;
}

// The bubble of a hint: a lapis field in a gold rim, drawn in nine parts.
Canvas HintBack() {
    // Cut into 16 px parts, the 48 px square keeps the rim's 10 px corners, which end 11 px in,
    // inside the corner parts.
    const int s = 48;
    Canvas c(s, s);
    const Mask rim = Rasterize(Path().AddRoundedRect(1, 1, s - 2, s - 2, 10), s, s);
    Piece(c, rim, GoldPaint(0, float(s)), 2);
    const Mask field = Rasterize(Path().AddRoundedRect(5, 5, s - 10, s - 10, 7), s, s);
    Fill(c, field, style::kLapisDark.Mix(style::kLapisDeep, 0.4f));
    InnerShadow(c, field, 1, 1, 1.5f, Color::Hex(0x000000, 0.6f));
    return c;
}

// The arrow of a bubble: a gold wedge, its tip up or down.
Canvas HintArrow(bool up) {
    const int w = 24, h = 16;
    Canvas c(w, h);
    // The tip is at y = 1 or y = 15, with the base on the opposite edge. The tip sits at x = 6,
    // left of centre.
    const float tip = up ? 1.0f : h - 1.0f, base = up ? h : 0.0f;
    const Mask wedge = Rasterize(Path().AddPolygon({{2, base}, {22, base}, {6, tip}}), w, h);
    Piece(c, wedge, GoldPaint(0, float(h)), 1.5f);
    return c;
}

}  // namespace

void MakeScenePictures(AssetSet& set, const std::string& fontFolder) {
    set.AddPicture("images/sky.png", Sky(), "god place's sky: night at the left end, day at the right; pans with satisfaction");
    for (int i = 0; i < 3; ++i)
        set.AddPicture(std::string("images/god_") + GodName(i) + ".png", God(i), "god figure, centred in the god place");
    set.AddPicture("images/god_glow.png", GodGlow(), "glow god: drawn additively over the god place, its size");
    for (int s = 0; s < kSceneCount; ++s) {
        // Both versions are drawn once per scene and reused for every floor crop and for the
        // backdrop.
        const Canvas alive = Scene(s, true), faded = Scene(s, false);
        for (int f = 0; f < kSceneFloors; ++f) {
            const std::string base = std::string("images/scene_") + SceneName(s) + "_" + std::to_string(f);
            // Floor f is cropped from y = f·kFloorHeight of the tall scene picture.
            set.AddPicture(base + ".png", faded.Crop(0, f * kFloorHeight, kSceneWidth, kFloorHeight), "life scene floor, faded");
            set.AddPicture(base + "_alive.png", alive.Crop(0, f * kFloorHeight, kSceneWidth, kFloorHeight),
                           "the same floor come alive (melted in)");
        }
        set.AddPicture(std::string("images/scene_") + SceneName(s) + "_back.png", SceneBackdrop(faded),
                       "behind the floors while they slide in: the faded scene streaked sideways and dimmed");
    }
    set.AddPicture("images/scene_frame.png", SceneFrame(), "gold frame around a life scene, 8 px border");
    set.AddPicture("images/sat_trough.png", MeterTrough(), "satisfaction meter's trough; the bar sits at (8, 8)");
    set.AddPicture("images/sat_fill.png", MeterFill(), "satisfaction bar, cropped at the slider");
    set.AddPicture("images/sat_blue.png", MeterSheen(), "sheen over the bar");
    set.AddPicture("images/sat_red.png", MeterWarning(), "warning layer, flashes when satisfaction is low");
    set.AddPicture("images/sat_slider.png", MeterSlider(), "satisfaction slider");
    set.AddPicture("images/sat_glow.png", MeterGlow(), "glow around the slider, additive");
    set.AddPicture("images/hint_back.png", HintBack(), "hint bubble, nine parts of 16");
    set.AddPicture("images/hint_arrow_up.png", HintArrow(true), "hint arrow, tip at the top");
    set.AddPicture("images/hint_arrow_down.png", HintArrow(false), "hint arrow, tip at the bottom");
    struct Hint {
        const char* name;
        const char* line1;
        const char* line2;
    };
    const Hint hints[] = {
        {"first_shape", "Click a shape to pick it up,", "then click a hole of its kind."},
        {"first_coin", "A coin lies on this hole:", "fill the hole to win the coin."},
        {"first_stripe", "A full stripe goes away.", "The god is pleased with you!"},
        {"first_god", "The god watches your work.", "Click him to offer a gift."},
        {"first_amulet", "Your amulets help you:", "click one to use its power."},
    };
    // The font is baked once and shared by every hint picture.
    const BakedFont font = BakeFont(BodyFontStyle(fontFolder), DefaultCharacters());
    for (const Hint& hint : hints)
        set.AddPicture(std::string("hints/") + hint.name + ".png", HintPicture(font, hint.line1, hint.line2),
                       "still picture of the hint movie hints\\" + std::string(hint.name) + ".swf");
}

}  // namespace contentgen

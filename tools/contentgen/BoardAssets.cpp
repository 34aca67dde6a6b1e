/*
 * Paints the board's smaller pictures, on 64-pixel pieces and door-sized canvases, from rasterized
 * masks, fills, shadows and bevels. Gold is the shared finish: a darker edge one pixel out, a
 * vertical gradient lit at its top and a dome bevel. GoldDisc, the coin, the scepter, the door's
 * ankh and studs and every amulet reuse it. Each amulet starts from AmuletBlank's disc and lapis
 * field and adds one face chosen by index. MakeBoardPieces renders each picture once and registers
 * it in the asset set under its file path.
 */
#include "tools/contentgen/BoardAssets.h"

#include <cmath>

#include "tools/contentgen/Effects.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Painter.h"
#include "tools/contentgen/Style.h"

namespace contentgen {

namespace {

constexpr float kPi = 3.14159265358979f;
// Side of every square piece in pixels; the centre m = kPiece / 2 = 32 is used as the origin of
// most shapes below.
constexpr int kPiece = 64;

Paint GoldGradient(float top, float bottom) {
    // The gradient runs down the y axis from `top` to `bottom`, so callers pass a shape's vertical
    // extent to keep the lightest gold at its top edge.
    return LinearGradient({0, top}, {0, bottom}, {{0.0f, style::kGoldHigh}, {0.5f, style::kGold}, {1.0f, style::kGoldMid}});
}

// An inlaid stone: a dark edge, a radial fill and a dome.
void Inlay(Canvas& c, const Mask& shape, Point centre, float radius, const Color& high, const Color& mid,
           const Color& low) {
    // The ink edge is the shape grown by 0.8 px and filled first, so only the rim it leaves round
    // the fill shows.
    Fill(c, Dilate(shape, 0.8f), style::kInk);
    // The light centre sits 0.3 radius up and left of the shape's centre, and the gradient reaches
    // 1.3 radius, so the far side is not yet at the darkest stop.
    Fill(c, shape, RadialGradient({centre.x - radius * 0.3f, centre.y - radius * 0.3f}, radius * 1.3f, radius * 1.3f,
                                  {{0.0f, high}, {0.5f, mid}, {1.0f, low}}));
    ApplyBevel(c, shape, 2.0f, 1.2f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.6f), Color::Hex(0x000000, 0.4f));
}

// A gold disc of `radius` centred in a piece, with its shadow; the pieces
// put their own face inside it.
void GoldDisc(Canvas& c, float radius) {
    const float m = kPiece / 2.0f;
    const Mask disc = Rasterize(Path().AddCircle(m, m, radius), kPiece, kPiece);
    // Shadow first, offset 1 right and 2 down, so the gold painted next covers it except below and
    // to the right.
    DropShadow(c, disc, 1, 2, 1.5f, Color::Hex(0x000000, 0.5f));
    // The gradient spans the disc's own height, m - radius to m + radius, with a 3 px bevel.
    Gold(c, disc, m - radius, m + radius, 3.0f);
}

Path AnkhPath(float cx, float cy, float s) {
    // Loop over a bar over a stem, in a 20 x 32 design box centred on (cx, cy).
    Path p;
    // Loop top at cy - 16.5s, bar from cy - 2s, stem down to cy + 16s: about 32.5 units tall in
    // all, 20 wide at the bar.
    p.AddEllipse(cx, cy - 9 * s, 6.5f * s, 7.5f * s);
    p.AddEllipse(cx, cy - 9 * s, 3.2f * s, 4.4f * s, true);
    p.AddRoundedRect(cx - 10 * s, cy - 2 * s, 20 * s, 5 * s, 1.5f * s);
    p.AddRoundedPolygon({{cx - 2.6f * s, cy}, {cx + 2.6f * s, cy}, {cx + 4 * s, cy + 16 * s}, {cx - 4 * s, cy + 16 * s}},
                        1.2f * s);
    return p;
}

}  // namespace

void Gold(Canvas& c, const Mask& shape, float top, float bottom, float bevel) {
    // Edge is one pixel out from the shape, at half the dark gold's brightness, so the gold reads
    // against both sand and lapis.
    Fill(c, Dilate(shape, 1.0f), style::kGoldDark.Scaled(0.5f));
    Fill(c, shape, GoldGradient(top, bottom));
    ApplyBevel(c, shape, bevel, 1.3f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.8f), style::kGoldDark.WithAlpha(0.75f));
}

Canvas AmuletBlank() {
    const float m = kPiece / 2.0f;
    Canvas c(kPiece, kPiece);
    // Every amulet hangs on a gold disc.
    GoldDisc(c, 27);
    const Mask field = Rasterize(Path().AddCircle(m, m, 22), kPiece, kPiece);
    // Light centre 6 px up-left of the middle, radius 30, so the field darkens towards the lower
    // right.
    Fill(c, field, RadialGradient({m - 6, m - 6}, 30, 30, {{0.0f, style::kLapisHigh}, {1.0f, style::kLapisDeep}}));
    InnerShadow(c, field, 2, 2, 1.5f, Color::Hex(0x000000, 0.6f));
    return c;
}

Canvas Door() {
    const int w = kDoorWidth, h = kDoorHeight;
    Canvas c(w, h);
    // The fixed seed makes the grain the same on each run, so the written picture does not change
    // between runs.
    const ValueNoise grain(0xD0D0);
    FillAll(c, [&](float x, float y) {
        // Sand brightness is scaled around 0.92 by the noise, then mixed towards dark sand by y /
        // h x 0.4: nothing at the top, 0.2 at y = 48, 0.4 at the bottom.
        return style::kSandMid.Scaled(0.92f + 0.16f * grain.Fractal(x / 14, y / 14, 4)).Mix(style::kSandDark, y / h * 0.4f);
    });
    // The all-ones mask bevels the whole canvas edge, giving the door a 4 px chiselled frame.
    ApplyBevel(c, Mask(w, h, 1.0f), 4, 1.0f, BevelProfile::Chisel, style::kSandHigh.WithAlpha(0.85f),
               style::kSandDeep.WithAlpha(0.9f));
    // A sunken panel with a gold ankh: the door of the offering room.
    const Mask panel = Rasterize(Path().AddRoundedRect(14, 12, w - 28, h - 24, 4), w, h);
    // A dark inner shadow from down-right and a light one from up-left together make the panel
    // look sunken.
    InnerShadow(c, panel, 2, 2, 1.5f, Color::Hex(0x000000, 0.55f));
    InnerShadow(c, panel, -1, -1, 0.8f, style::kSandHigh.WithAlpha(0.5f));
    const Mask ankh = Rasterize(AnkhPath(w / 2.0f, h / 2.0f + 1, 1.15f), w, h);
    DropShadow(c, ankh, 1, 2, 1.2f, Color::Hex(0x000000, 0.5f));
    // Gradient from 20 above to 20 below the middle, just past the ankh's height at scale 1.15.
    Gold(c, ankh, h / 2.0f - 20, h / 2.0f + 20);
    // Two bronze studs either side.
    for (float x : {26.0f, w - 26.0f}) {
        const Mask stud = Rasterize(Path().AddCircle(x, h / 2.0f, 4), w, h);
        Gold(c, stud, h / 2.0f - 4, h / 2.0f + 4, 2.0f);
    }
    return c;
}

Canvas DoorGlow() {
    Canvas c(kDoorWidth, kDoorHeight);
    // Ellipse centre a little below the middle, 55% of the width and 60% of the height in radius,
    // fading to full transparency at its rim.
    FillAll(c, RadialGradient({kDoorWidth / 2.0f, kDoorHeight * 0.55f}, kDoorWidth * 0.55f, kDoorHeight * 0.6f,
                              {{0.0f, style::kTurquoiseHigh.WithAlpha(0.95f)},
                               {0.45f, style::kTurquoise.WithAlpha(0.55f)},
                               {1.0f, style::kTurquoiseDark.WithAlpha(0.0f)}}));
    return c;
}

Canvas BonusGlow() {
    const int n = 128;
    const float m = n / 2.0f;
    Canvas c(n, n);
    // Sixteen rays, long and short by turns, fading outwards.
    std::vector<Point> points;
    // Thirty-two points round a full turn, t stepping by pi / 16: odd points sit at radius 16 and
    // form the valleys, even points alternate 62 (i = 0, 4, ...) and 46 (i = 2, 6, ...) as ray
    // tips.
    for (int i = 0; i < 32; ++i) {
        const float t = kPi * float(i) / 16.0f;
        const float r = (i % 2) ? 16.0f : ((i / 2) % 2 ? 46.0f : 62.0f);
        points.push_back({m + r * std::cos(t), m + r * std::sin(t)});
    }
    // A slight blur softens the polygon's points before the gradient fades it outwards.
    const Mask rays = Blur(Rasterize(Path().AddPolygon(points), n, n), 1.2f);
    Fill(c, rays, RadialGradient({m, m}, m, m,
                                 {{0.0f, style::kGoldHigh.WithAlpha(0.9f)}, {0.5f, style::kGold.WithAlpha(0.5f)},
                                  {1.0f, style::kGold.WithAlpha(0.0f)}}));
    // A bright core of radius 34 added on top, fading to transparent gold at its edge.
    FillAll(c, RadialGradient({m, m}, 34, 34, {{0.0f, Color::Hex(0xFFFBE8, 0.9f)}, {1.0f, style::kGoldHigh.WithAlpha(0.0f)}}));
    return c;
}

// The bonus coin's size and how far its middle lies right of and below the
// part's middle: 49, 49, in the corner the 40 x 40 shape box leaves free.
constexpr float kCoinRadius = 12.0f;
// The coin is painted centred in its own piece and drawn shifted by this amount, so its centre
// lands at 32 + 17 = 49 and its edge, 12 px out, stays inside the 64 px piece.
constexpr int kCoinShift = 17;

// A small coin in the lower right corner of the part: the hole's shape
// stays readable beside it (a coin over the middle would hide which shape
// the hole takes).
Canvas BonusCoin() {
    const float m = kPiece / 2.0f;
    Canvas coin(kPiece, kPiece);
    GoldDisc(coin, kCoinRadius);
    // The face: a slightly sunken field with a raised ankh.
    const float r = kCoinRadius - 4.0f;
    const Mask face = Rasterize(Path().AddCircle(m, m, r), kPiece, kPiece);
    Fill(coin, face, LinearGradient({0, m - r}, {0, m + r}, {{0.0f, style::kGoldMid}, {1.0f, style::kGold}}));
    InnerShadow(coin, face, 1, 1, 1.0f, style::kGoldDark.WithAlpha(0.8f));
    // Ankh at scale 0.4, about 13 px tall, filled with the gradient from m - 7 to m + 7 that spans
    // it.
    const Mask ankh = Rasterize(AnkhPath(m, m + 1, 0.4f), kPiece, kPiece);
    Fill(coin, ankh, GoldGradient(m - 7, m + 7));
    ApplyBevel(coin, ankh, 1.0f, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.9f), style::kGoldDark.WithAlpha(0.9f));
    // A glint.
    Path glint;
    // Four-pointed glint up-left of the centre, blurred slightly below so its points do not alias.
    glint.AddStar(m - 6, m - 7, 4, 1, 3, 0);
    Fill(coin, Blur(Rasterize(glint, kPiece, kPiece), 0.4f), Color::Hex(0xFFFFFF, 0.95f));
    // A second, empty canvas is needed because Draw only places one canvas onto another at an
    // offset.
    Canvas c(kPiece, kPiece);
    c.Draw(coin, kCoinShift, kCoinShift);
    return c;
}

Canvas Scepter() {
    // The scepter and its gem share one frame: the gem's mount is the
    // picture's centre, so that both turn about the same point.
    const float m = kPiece / 2.0f;
    Canvas c(kPiece, kPiece);
    // The rod runs from m + 6 to m + 32, with a crossguard at m + 16 and a round knob at m + 29.
    Mask rod = Rasterize(Path().AddRoundedRect(m - 3, m + 6, 6, 26, 2.5f), kPiece, kPiece);
    rod.Union(Rasterize(Path().AddRoundedRect(m - 5, m + 16, 10, 4, 1.5f), kPiece, kPiece));
    rod.Union(Rasterize(Path().AddCircle(m, m + 29, 4), kPiece, kPiece));
    Path mount;
    // Outer ring radius 13 and inner 9: the gem, radius 9.5, drawn at the same centre covers the
    // ring's opening.
    mount.AddEllipse(m, m, 13, 13).AddEllipse(m, m, 9, 9, true);
    mount.AddPolygon({{m - 8, m + 8}, {m + 8, m + 8}, {m + 3, m + 14}, {m - 3, m + 14}});
    rod.Union(Rasterize(mount, kPiece, kPiece));
    DropShadow(c, rod, 1, 2, 1.2f, Color::Hex(0x000000, 0.5f));
    // Gradient from the ring's top at m - 13 to the rod's end at m + 32, so the whole scepter is
    // shaded as one piece.
    Gold(c, rod, m - 13, m + 32, 2.0f);
    return c;
}

Canvas Gem() {
    // A round cut stone, light grey so that the game's tint gives its colour.
    const float m = kPiece / 2.0f;
    const float r = 9.5f;
    Canvas c(kPiece, kPiece);
    // An octagon turned by pi / 8; the facets below use the same corner angles, so their outer
    // corners meet its edge.
    const Mask stone = Rasterize(Path().AddRegularPolygon(m, m, r, 8, kPi / 8), kPiece, kPiece);
    Fill(c, Dilate(stone, 0.8f), Color::Hex(0x303030));
    Fill(c, stone, Color::Hex(0xB8B8B8));
    // Facets between the table and the girdle, lighter towards the light.
    for (int i = 0; i < 8; ++i) {
        const float a0 = kPi / 8 + kPi / 4 * float(i), a1 = a0 + kPi / 4;
        const float mid = (a0 + a1) / 2;
        // Simplifies to 0.5 + 0.5 cos(mid + 3pi/4): 1 for a facet facing the upper left and 0 for
        // one facing the lower right. For i = 4, mid = 5pi/4 and light = 1, so the facet is white;
        // for i = 0, mid = pi/4 and light = 0, so it takes the full grey.
        const float light = 0.5f + 0.5f * -std::cos(mid - (-3 * kPi / 4)) * -1;
        // Each facet is the trapezoid between two adjacent outer corners at radius r and the same
        // angles at radius 5, the table's corners.
        const Mask facet = Rasterize(Path().AddPolygon({{m + r * std::cos(a0), m + r * std::sin(a0)},
                                                        {m + r * std::cos(a1), m + r * std::sin(a1)},
                                                        {m + 5 * std::cos(a1), m + 5 * std::sin(a1)},
                                                        {m + 5 * std::cos(a0), m + 5 * std::sin(a0)}}),
                                     kPiece, kPiece);
        Fill(c, facet, Color::Hex(0xFFFFFF).Mix(Color::Hex(0x6A6A6A), 1 - light));
    }
    // Table octagon radius 5, with a diagonal gradient and a small white dot as its highlight.
    const Mask table = Rasterize(Path().AddRegularPolygon(m, m, 5, 8, kPi / 8), kPiece, kPiece);
    Fill(c, table, LinearGradient({m - 5, m - 5}, {m + 5, m + 5}, {{0.0f, Color::Hex(0xFFFFFF)}, {1.0f, Color::Hex(0xC8C8C8)}}));
    Fill(c, Rasterize(Path().AddCircle(m - 3, m - 3.5f, 1.4f), kPiece, kPiece), Color::Hex(0xFFFFFF));
    return c;
}

const char* AmuletName(int index) {
    static const char* const kNames[kAmuletCount] = {"ankh", "scarab", "eye", "lotus"};
    // Any index outside 0 .. kAmuletCount - 1 gives "none" rather than reading past the table.
    return index >= 0 && index < kAmuletCount ? kNames[index] : "none";
}

Canvas Amulet(int index) {
    const float m = kPiece / 2.0f;
    Canvas c = AmuletBlank();
    // Index 3 and any other value not matched below fall to the default case and draw the lotus.
    switch (index) {
    case 0: {
        const Mask ankh = Rasterize(AnkhPath(m, m + 1, 0.95f), kPiece, kPiece);
        DropShadow(c, ankh, 1, 1, 1.0f, Color::Hex(0x000000, 0.6f));
        Gold(c, ankh, m - 17, m + 17, 2.0f);
        break;
    }
    case 1: {  // scarab: turquoise body with gold head and legs
        // Three pairs of legs at y offsets -5, 1 and 7, each a 2 px stroke from 6 to 14 px out and
        // rising 4 px; they are drawn before the wings so the inlay covers their inner ends.
        Mask legs(kPiece, kPiece);
        for (float y : {-5.0f, 1.0f, 7.0f}) {
            legs.Union(Stroke({{m - 6, m + y}, {m - 14, m + y - 4}}, 2.0f, kPiece, kPiece));
            legs.Union(Stroke({{m + 6, m + y}, {m + 14, m + y - 4}}, 2.0f, kPiece, kPiece));
        }
        Gold(c, legs, m - 10, m + 10, 1.0f);
        const Mask head = Rasterize(Path().AddEllipse(m, m - 11, 5, 3.5f), kPiece, kPiece);
        Gold(c, head, m - 15, m - 7, 1.5f);
        Path wings;
        // Two overlapping ellipses 4.2 px either side of the centre make the two wing cases,
        // inlaid as one shape.
        wings.AddEllipse(m - 4.2f, m + 2, 5, 10).AddEllipse(m + 4.2f, m + 2, 5, 10);
        Inlay(c, Rasterize(wings, kPiece, kPiece), {m, m + 2}, 11, style::kTurquoiseHigh, style::kTurquoise,
              style::kTurquoiseDark);
        break;
    }
    case 2: {  // eye: gold lids around a white eye and a dark iris
        Path lid;
        // Two cubics, upper lid then lower lid, return to the start point and close the almond
        // shape.
        lid.MoveTo(m - 17, m).CubicTo(m - 10, m - 11, m + 10, m - 11, m + 17, m - 1);
        lid.CubicTo(m + 9, m + 8, m - 9, m + 9, m - 17, m);
        const Mask eye = Rasterize(lid, kPiece, kPiece);
        // The lid ring is the eye grown by 2 px minus the eye itself, leaving only the outline.
        Gold(c, Dilate(eye, 2.0f).Subtract(eye), m - 12, m + 12, 1.5f);
        Fill(c, eye, Color::Hex(0xF6F0E0));
        Inlay(c, Rasterize(Path().AddCircle(m, m - 1, 5.5f), kPiece, kPiece), {m, m - 1}, 5.5f, style::kTurquoiseHigh,
              style::kTurquoiseDark, style::kLapisDeep);
        // The marks below the eye: a bent stroke on the left and a straight one on the right,
        // gilded together.
        Mask mark = Stroke({{m - 3, m + 7}, {m - 5, m + 16}, {m - 9, m + 17}}, 2.2f, kPiece, kPiece);
        mark.Union(Stroke({{m + 5, m + 6}, {m + 11, m + 14}}, 2.2f, kPiece, kPiece));
        Gold(c, mark, m + 4, m + 18, 1.0f);
        break;
    }
    default: {  // lotus: carnelian petals on gold
        Path petals;
        // Five petals at angles -0.84 to 0.84 rad, 0.42 apart. The middle one, a = 0, has its tip
        // at (32, 20); the outermost, a = 0.84, at about (43.9, 26.7).
        for (int i = -2; i <= 2; ++i) {
            const float a = float(i) * 0.42f;
            const float tipX = m + 16 * std::sin(a), tipY = m + 8 - 20 * std::cos(a);
            // Each petal leaves the base point (m, m + 10), curves out to its tip and returns by
            // the second cubic to the same base.
            petals.MoveTo(m, m + 10).CubicTo(m - 7 * std::cos(a) + 4 * std::sin(a), m + 2, tipX - 3, tipY + 4, tipX, tipY);
            petals.CubicTo(tipX + 3, tipY + 4, m + 7 * std::cos(a) + 4 * std::sin(a), m + 2, m, m + 10);
        }
        const Mask lotus = Rasterize(petals, kPiece, kPiece);
        Fill(c, Dilate(lotus, 1.0f), style::kGoldDark);
        Fill(c, lotus, LinearGradient({0, m - 12}, {0, m + 10}, {{0.0f, Color::Hex(0xF8A080)}, {1.0f, style::kCarnelian}}));
        ApplyBevel(c, lotus, 2.0f, 1.2f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.6f), Color::Hex(0x000000, 0.4f));
        // Gold bar across the petals' shared base, 18 x 4 from m + 10.
        Gold(c, Rasterize(Path().AddRoundedRect(m - 9, m + 10, 18, 4, 2), kPiece, kPiece), m + 10, m + 14, 1.5f);
        break;
    }
    }
    return c;
}

void MakeBoardPieces(AssetSet& set) {
    set.AddPicture("images/door.png", Door(), "discard door: the discard's size");
    set.AddPicture("images/door_glow.png", DoorGlow(), "glow behind the door while the pointer is over it");
    set.AddPicture("images/bonus_glow.png", BonusGlow(), "drawn centred, turning and pulsing");
    set.AddPicture("images/bonus_coin.png", BonusCoin(), "bonus, part-sized, a small coin in the lower right corner");
    set.AddPicture("images/scepter.png", Scepter(), "wildcard scepter; the gem's mount is the centre");
    set.AddPicture("images/gem.png", Gem(), "wildcard gem, light: tinted by the game");
    for (int i = 0; i < kAmuletCount; ++i)
        set.AddPicture(std::string("images/amulet_") + AmuletName(i) + ".png", Amulet(i), "amulet");
}

}  // namespace contentgen

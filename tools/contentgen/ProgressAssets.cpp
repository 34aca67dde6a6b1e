/*
 * Draws the shop, amulet, particle and gift pictures and registers them with an AssetSet. Each
 * picture is a Canvas built by rasterizing Paths into Masks and filling them with solid, gradient
 * or gold paint. Dark outlines come from a Dilate of the shape filled in ink beneath it. Bevels
 * and blurs come from the effects helpers. MakeProgressPieces calls each builder once and hands
 * the result to the set with its file name and a description.
 */
#include "tools/contentgen/ProgressAssets.h"

#include <algorithm>
#include <cmath>

#include "tools/contentgen/BoardAssets.h"
#include "tools/contentgen/Effects.h"
#include "tools/contentgen/Painter.h"
#include "tools/contentgen/Style.h"
#include "tools/contentgen/UiAssets.h"

namespace contentgen {

namespace {

constexpr float kPi = 3.14159265358979f;

// A button cell with a fifth state: bought, a gold face with a turquoise
// mark in its lower right corner.
Canvas BoughtCell(int w, int h) {
    // The bought state starts from the normal button cell. A half-transparent gold face inset by 7
    // px goes over it, then a mark in the lower right corner.
    Canvas c = ButtonCell(w, h, ButtonState::Normal);
    const float m = 7;
    // The corner radius is (h - 8) · 0.32 - 3, which is 26.44 for a cell 100 px tall.
    const Mask face = Rasterize(Path().AddRoundedRect(m, m, w - 2 * m, h - 2 * m, (h - 8) * 0.32f - 3), w, h);
    Fill(c, face, LinearGradient({0, m}, {0, h - m},
                                 {{0.0f, style::kGoldHigh.WithAlpha(0.55f)}, {1.0f, style::kGoldMid.WithAlpha(0.55f)}}));
    // The mark size is 14% of the shorter side: 14 px in a 120 x 100 shop cell and 5.32 px in a 38
    // px slot.
    const float s = std::min(w, h) * 0.14f;
    const float x = w - m - s * 1.6f, y = h - m - s * 1.4f;
    // The mark is a three-point stroke going down and then up, 0.45·s wide.
    const Mask mark = Stroke({{x - s, y}, {x - s * 0.3f, y + s * 0.7f}, {x + s, y - s * 0.8f}}, s * 0.45f, w, h);
    // The ink is dilated by 0.8 px and drawn first, so only a thin rim of it remains around the
    // mark.
    Fill(c, Dilate(mark, 0.8f), style::kInk);
    Fill(c, mark, style::kTurquoiseHigh);
    return c;
}

// A small picture's part: the shape in its paint over a dark outline.
void FillOutlined(Canvas& c, const Mask& shape, float outline, const Paint& paint) {
    // The order matters: the ink underlay goes down before the shape, so only its dilated rim
    // stays visible.
    Fill(c, Dilate(shape, outline), style::kInk);
    Fill(c, shape, paint);
}

}  // namespace

Canvas FeatherAmulet() {
    const int n = 64;
    // m = 32 is the picture's centre, and every coordinate below is an offset from it.
    const float m = n / 2.0f;
    Canvas c = AmuletBlank();
    // A plume leaning right: a vane of ivory and turquoise on a gold quill.
    Path vane;
    // Two cubics run from the lower-left base up to the tip and back, closing one vane.
    vane.MoveTo(m - 9, m + 15).CubicTo(m - 14, m + 2, m - 4, m - 14, m + 9, m - 17);
    vane.CubicTo(m + 10, m - 4, m + 2, m + 9, m - 9, m + 15);
    const Mask plume = Rasterize(vane, n, n);
    Fill(c, Dilate(plume, 1.0f), style::kInk);
    // The gradient runs from tip to base, so the ivory stop sits at the tip.
    Fill(c, plume, LinearGradient({m + 9, m - 17}, {m - 9, m + 15},
                                  {{0.0f, style::kIvory}, {0.6f, style::kTurquoiseHigh}, {1.0f, style::kTurquoise}}));
    ApplyBevel(c, plume, 1.8f, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.6f), Color::Hex(0x000000, 0.35f));
    Mask barbs(n, n);
    // Four barbs sit at t = 0.2 to 0.8 along the line from the base (m - 9, m + 15) to the tip (m
    // + 9, m - 17). Each leans left, shorter as t grows: at t = 0.2 it reaches 4.6 px left.
    for (int i = 1; i < 5; ++i) {
        const float t = float(i) / 5.0f;
        const float qx = m - 9 + 18 * t, qy = m + 15 - 32 * t;
        // The barbs are unioned into one mask and filled once, so overlapping strokes are not
        // darkened twice.
        barbs.Union(Stroke({{qx, qy}, {qx - 5 + 2 * t, qy - 2}}, 0.8f, n, n));
    }
    Fill(c, barbs, style::kTurquoiseDark.WithAlpha(0.8f));
    // The quill is drawn last, over the vane and barbs, from below the vane's base to near its
    // tip.
    Gold(c, Stroke({{m - 12, m + 19}, {m - 6, m + 8}, {m + 2, m - 5}, {m + 8, m - 15}}, 2.0f, n, n), m - 15, m + 19, 1.0f);
    return c;
}

Canvas ShopSheet(int w, int h) {
    // The sheet holds five cells of w x h side by side. Cell i starts at x = i·w in the order
    // normal, over, pressed, disabled, bought.
    Canvas sheet(w * 5, h);
    const ButtonState states[] = {ButtonState::Normal, ButtonState::Over, ButtonState::Pressed, ButtonState::Disabled};
    for (int i = 0; i < 4; ++i) sheet.Draw(ButtonCell(w, h, states[i]), i * w, 0);
    sheet.Draw(BoughtCell(w, h), 4 * w, 0);
    return sheet;
}

Canvas AmuletBar() {
    const int w = kAmuletBarWidth, h = kAmuletBarHeight;
    Canvas c(w, h);
    // The whole bar is one rounded rectangle with 4 px corners. The same mask shapes both the fill
    // and the bevel.
    const Mask all = Rasterize(Path().AddRoundedRect(0, 0, float(w), float(h), 4), w, h);
    // Gold light at the top down to a turquoise glow: the bar shows it in
    // colour below the line and in grey above it.
    Fill(c, all, LinearGradient({0, 0}, {0, float(h)},
                                {{0.0f, style::kGoldHigh}, {0.35f, style::kGold}, {0.75f, style::kTurquoise},
                                 {1.0f, style::kTurquoiseDark}}));
    ApplyBevel(c, all, 3.0f, 1.0f, BevelProfile::Chisel, Color::Hex(0xFFFFFF, 0.5f), Color::Hex(0x000000, 0.5f));
    return c;
}

Canvas CoinSparkle() {
    const int n = 32;
    const float m = n / 2.0f;
    Canvas c(n, n);
    // The halo is drawn first. It spans radius m = 16 from the centre and fades to zero alpha at
    // the edge.
    FillAll(c, RadialGradient({m, m}, m, m, {{0.0f, style::kGoldHigh.WithAlpha(0.8f)}, {1.0f, style::kGold.WithAlpha(0.0f)}}));
    const Mask coin = Rasterize(Path().AddCircle(m, m, 9), n, n);
    Gold(c, coin, m - 9, m + 9, 2.0f);
    Fill(c, Rasterize(Path().AddCircle(m, m, 5), n, n), style::kGoldMid.WithAlpha(0.7f));
    Path glint;
    // The four-point glint sits 4 px up and left of the coin's centre. Rotation 0 puts one of its
    // tips pointing right.
    glint.AddStar(m - 4, m - 4, 6, 1.2f, 4, 0);
    // A slight blur softens the glint's thin tips before the fill.
    Fill(c, Blur(Rasterize(glint, n, n), 0.4f), Color::Hex(0xFFFFFF, 0.95f));
    return c;
}

Canvas Spark() {
    const int n = 24;
    const float m = n / 2.0f;
    Canvas c(n, n);
    // Every stop is white and only the alpha varies, so the colour comes entirely from whatever
    // tint is applied later.
    FillAll(c, RadialGradient({m, m}, m, m,
                              {{0.0f, Color::Hex(0xFFFFFF)}, {0.25f, Color::Hex(0xFFFFFF, 0.8f)},
                               {1.0f, Color::Hex(0xFFFFFF, 0.0f)}}));
    return c;
}

Canvas Star() {
    const int n = 24;
    const float m = n / 2.0f;
    Canvas c(n, n);
    // The glow stops at 70% of the half-size, leaving clear corners.
    FillAll(c, RadialGradient({m, m}, m * 0.7f, m * 0.7f,
                              {{0.0f, style::kGoldHigh.WithAlpha(0.7f)}, {1.0f, style::kGold.WithAlpha(0.0f)}}));
    Path star;
    // Rotation -π/2 puts one tip straight up. An outer radius of 10 and an inner radius of 2.4
    // give thin rays.
    star.AddStar(m, m, 10, 2.4f, 4, -kPi / 2);
    Fill(c, Blur(Rasterize(star, n, n), 0.5f), LinearGradient({0, 2}, {0, float(n) - 2},
                                                              {{0.0f, style::kIvory}, {1.0f, style::kGoldHigh}}));
    return c;
}

// The gifts offered to the god, small enough to stand beside their counts in
// the side panel: a lotus blossom, a loaf on a dish, a bowl of burning incense.
Canvas GiftLotus() {
    const int n = kGiftPictureSize;
    const float m = n / 2.0f;
    Canvas c(n, n);
    Mask petals(n, n);
    // Five petals fan out 0.5 rad apart around straight up (-π/2). Each is a pair of quadratics
    // from the base (m, m + 6) to its tip and back, with controls 0.6 rad either side.
    for (int i = -2; i <= 2; ++i) {
        const float a = -kPi / 2 + i * 0.5f;
        const float tipX = m + std::cos(a) * 7.5f, tipY = m + 3 + std::sin(a) * 8.5f;
        Path petal;
        petal.MoveTo(m, m + 6).QuadTo(m + std::cos(a + 0.6f) * 5, m + 3 + std::sin(a + 0.6f) * 5, tipX, tipY);
        petal.QuadTo(m + std::cos(a - 0.6f) * 5, m + 3 + std::sin(a - 0.6f) * 5, m, m + 6);
        // The petals are merged into one mask so that FillOutlined outlines the whole flower, not
        // each petal.
        petals.Union(Rasterize(petal, n, n));
    }
    FillOutlined(c, petals, 0.8f, LinearGradient({0, 2}, {0, m + 6}, {{0.0f, style::kIvory}, {1.0f, Color::Hex(0xE88AA8)}}));
    // The leaf is a flat ellipse across the petals' base, drawn after them so it covers their
    // lower ends.
    const Mask leaf = Rasterize(Path().AddEllipse(m, m + 6.5f, 7.5f, 1.8f), n, n);
    FillOutlined(c, leaf, 0.6f, Solid(style::kTurquoise));
    return c;
}

Canvas GiftFood() {
    const int n = kGiftPictureSize;
    const float m = n / 2.0f;
    Canvas c(n, n);
    const Mask dish = Rasterize(Path().AddEllipse(m, m + 5, 8, 2.5f), n, n);
    // The dish gets its ink rim by hand because its fill is the gold finish rather than a Paint.
    Fill(c, Dilate(dish, 0.7f), style::kInk);
    Gold(c, dish, m + 2.5f, m + 7.5f, 1.0f);
    const Mask loaf = Rasterize(Path().AddEllipse(m, m + 1, 6.5f, 4.5f), n, n);
    FillOutlined(c, loaf, 0.7f, LinearGradient({0, m - 3.5f}, {0, m + 5.5f}, {{0.0f, style::kSand}, {1.0f, style::kSandDark}}));
    Mask cuts(n, n);
    // Three slanted cuts, 3 px apart, cross the top of the loaf.
    for (int i = -1; i <= 1; ++i) cuts.Union(Stroke({{m + i * 3.0f - 1, m - 2}, {m + i * 3.0f + 1, m + 1}}, 0.8f, n, n));
    Fill(c, cuts, style::kSandDeep);
    return c;
}

Canvas GiftAroma() {
    const int n = kGiftPictureSize;
    const float m = n / 2.0f;
    Canvas c(n, n);
    Mask smoke(n, n);
    // Only i = -1 and i = 1 are used, giving two wisps 2 px either side of the centre.
    for (int i = -1; i <= 1; i += 2) {
        const float x = m + i * 2.0f;
        smoke.Union(Stroke({{x, m + 1}, {x - 1.5f, m - 2}, {x + 1, m - 5}, {x - 0.5f, m - 8}}, 1.0f, n, n));
    }
    // The smoke is blurred and drawn first so the bowl covers its lower ends.
    Fill(c, Blur(smoke, 0.4f), style::kIvory.WithAlpha(0.85f));
    Path bowl;
    // The bowl has a straight rim along y = m + 1, and two quadratics curve its bottom down to m +
    // 7.
    bowl.MoveTo(m - 7, m + 1).LineTo(m + 7, m + 1).QuadTo(m + 6, m + 7, m, m + 7).QuadTo(m - 6, m + 7, m - 7, m + 1);
    const Mask burner = Rasterize(bowl, n, n);
    Fill(c, Dilate(burner, 0.7f), style::kInk);
    Gold(c, burner, m + 1, m + 7, 1.0f);
    // A flat ellipse lies on the rim, over the gold.
    Fill(c, Rasterize(Path().AddEllipse(m, m + 1, 4, 1), n, n), style::kCarnelian);
    return c;
}

void MakeProgressPieces(AssetSet& set) {
    set.AddPicture("images/amulet_feather.png", FeatherAmulet(), "amulet");
    set.AddPicture("images/shop_back.png", Panel(kShopWidth, kShopHeight), "the shop window's back");
    // The shop item and the amulet slot both use ShopSheet, with cells of 120 x 100 and 38 x 38,
    // giving sheets 600 and 190 px wide.
    set.AddPicture("images/shop_button.png", ShopSheet(kShopButtonWidth, kShopButtonHeight),
                   "shop item: five cells (normal, over, down, disabled, bought), item picture at 28, 18, 64 x 64");
    set.AddPicture("images/amulet_slot.png", ShopSheet(kAmuletSlotSize, kAmuletSlotSize),
                   "amulet slot in the side panel: five cells like the shop item, amulet at 3, 3, 32 x 32");
    set.AddPicture("images/amulet_frame.png", Panel(kAmuletFrameWidth, kAmuletFrameHeight),
                   "the amulet place's frame; its field is 14 px in");
    set.AddPicture("images/amulet_bar.png", AmuletBar(), "the amulet bar's back: grey above the line, colour below");
    set.AddPicture("images/coin_sparkle.png", CoinSparkle(), "particle: the coin flying to the coins label");
    set.AddPicture("images/spark.png", Spark(), "particle: white glow, tinted by the game");
    set.AddPicture("images/star.png", Star(), "particle: four-point gold star");
    set.AddPicture("images/gift_lotus.png", GiftLotus(), "gift: lotus, beside its count in the side panel");
    set.AddPicture("images/gift_food.png", GiftFood(), "gift: food, beside its count in the side panel");
    set.AddPicture("images/gift_aroma.png", GiftAroma(), "gift: aroma, beside its count in the side panel");
}

}  // namespace contentgen

/*
 * Draws the interface pictures on canvases and registers them with an asset set. Each picture is
 * built up in layers: a shape is rasterized into a canvas-sized mask, then Fill, DropShadow,
 * OuterGlow, InnerShadow and ApplyBevel paint over what is already there. Later steps cover
 * earlier ones, so the order of calls decides the look. ButtonCell draws one state, and
 * ButtonSheet and TabSheet place four cells side by side. The cursors share CursorShape, with Hand
 * supplying the glove mask. MakeInterface renders every piece and stores it under its file name,
 * with a note on how it is cut or stretched.
 */
#include "tools/contentgen/UiAssets.h"

#include <cmath>
#include <tuple>

#include "tools/contentgen/Effects.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Painter.h"
#include "tools/contentgen/Style.h"

namespace contentgen {

namespace {

// Returns a mask the size of the whole w x h picture, covering only the rounded box at (x, y), so
// the mask lines up pixel for pixel with the canvas it is filled into.
Mask RoundedBox(int w, int h, float x, float y, float bw, float bh, float radius) {
    return Rasterize(Path().AddRoundedRect(x, y, bw, bh, radius), w, h);
}

// A shape with a dark outline, a soft shadow and a bevel: the look of every
// cursor.
void CursorShape(Canvas& c, const Mask& shape, const Paint& fill) {
    // The shadow and the ink both use the shape grown by 1.2 pixels. Since the fill then covers
    // only the shape itself, about 1.2 pixels of ink stay visible as an outline around it.
    DropShadow(c, Dilate(shape, 1.2f), 2, 2, 1.5f, Color::Hex(0x000000, 0.55f));
    Fill(c, Dilate(shape, 1.2f), style::kInk);
    Fill(c, shape, fill);
    ApplyBevel(c, shape, 2.0f, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.7f), Color::Hex(0x000000, 0.35f));
}

// A vertical gradient that callers stretch over the shape's own top and bottom, so the bright stop
// lands on its upper edge.
Paint GoldPaint(float top, float bottom) {
    return LinearGradient({0, top}, {0, bottom},
                          {{0.0f, style::kGoldHigh}, {0.45f, style::kGold}, {1.0f, style::kGoldMid}});
}

Paint GlovePaint(float top, float bottom) {
    return LinearGradient({0, top}, {0, bottom}, {{0.0f, Color::Hex(0xFFFFFF)}, {1.0f, Color::Hex(0xD8D2C4)}});
}

// A hand in a white glove: palm, thumb and fingers; `pointing` raises the
// index finger (its tip at the picture's centre), otherwise the hand is a
// closed fist centred on the picture.
Mask Hand(bool pointing) {
    // With kCursorSize 48 the centre c is 24, and every coordinate below is an offset from it.
    const int n = kCursorSize;
    const float c = n / 2.0f;
    Path path;
    if (pointing) {
        // The finger runs from y 23.5 to 38.5 and is centred on x 24, so its rounded tip sits on
        // the hot spot.
        path.AddRoundedRect(c - 2.8f, c - 0.5f, 5.6f, 15, 2.8f);     // index finger
        path.AddRoundedRect(c - 3.5f, c + 8, 15, 12.5f, 4);          // palm
        path.AddRoundedRect(c + 2.8f, c + 6.5f, 4.6f, 7, 2.3f);      // middle knuckle
        path.AddRoundedRect(c + 7.2f, c + 7.5f, 4.4f, 6.5f, 2.2f);   // ring knuckle
        // The thumb, angled out to the left of the palm.
        path.AddRoundedPolygon({{c - 3, c + 10}, {c - 8.5f, c + 6.5f}, {c - 10, c + 9}, {c - 3.5f, c + 16}}, 2.2f);
    } else {
        path.AddRoundedRect(c - 8, c - 3, 16, 13, 4);  // palm
        // Four knuckles start 4 pixels apart, at x 16, 20, 24 and 28. Each is 4.2 wide, so
        // neighbours overlap by 0.2 and the union has no gaps.
        for (int i = 0; i < 4; ++i) path.AddRoundedRect(c - 8 + float(i) * 4, c - 7.5f, 4.2f, 7, 2.1f);
        path.AddRoundedPolygon({{c - 7, c + 2}, {c - 11.5f, c - 1}, {c - 12, c + 2.5f}, {c - 7, c + 8}}, 2.0f);
    }
    Mask hand = Rasterize(path, n, n);
    // The lines between the fingers.
    Mask creases(n, n);
    // CursorShape inks the shape grown by 1.2 but fills only the shape itself. These 0.8-wide cuts
    // therefore show as dark lines. The pointing lines lie on the left edges of the middle and
    // ring knuckles; the fist lines fall at x 20, 24 and 28, between knuckles.
    if (pointing) {
        creases.Union(Stroke({{c + 2.8f, c + 9.5f}, {c + 2.8f, c + 12}}, 0.8f, n, n));
        creases.Union(Stroke({{c + 7.2f, c + 10}, {c + 7.2f, c + 12.5f}}, 0.8f, n, n));
    } else {
        for (int i = 1; i < 4; ++i) {
            const float x = c - 8 + float(i) * 4;
            creases.Union(Stroke({{x, c - 6}, {x, c - 2.5f}}, 0.8f, n, n));
        }
    }
    return hand.Subtract(creases);
}

}  // namespace

Canvas ButtonCell(int w, int h, ButtonState state) {
    Canvas c(w, h);
    // The chosen tab lies pressed in, like a button held down.
    const bool pressed = state == ButtonState::Pressed || state == ButtonState::Chosen;
    const bool disabled = state == ButtonState::Disabled;
    const float m = 4;
    // An unpressed button sits 1 pixel higher, so pressing it moves the whole button down by a
    // pixel.
    const float y0 = pressed ? m : m - 1;
    const float bh = h - 2 * m;
    // For a 140 x 40 cell, bh is 32, the rim radius 10.24, the face radius 7.24 and the gloss
    // radius 5.24.
    const float radius = bh * 0.32f;
    const Mask rim = RoundedBox(w, h, m, y0, w - 2 * m, bh, radius);
    const Mask face = RoundedBox(w, h, m + 3, y0 + 3, w - 2 * m - 6, bh - 6, radius - 3);

    // A pressed button lies flat, so it casts no shadow.
    if (!pressed) DropShadow(c, rim, 0, 2, 1.8f, Color::Hex(0x000000, 0.55f));
    if (state == ButtonState::Over || state == ButtonState::Chosen) OuterGlow(c, rim, 1.0f, 1.6f, style::kTurquoiseHigh.WithAlpha(0.9f));
    // The rim grown by 0.8 and filled with ink becomes its dark outline once the rim is painted
    // over it.
    Fill(c, Dilate(rim, 0.8f), style::kInk);
    const Paint rimPaint = disabled ? LinearGradient({0, y0}, {0, y0 + bh},
                                                     {{0.0f, Color::Hex(0xC8C4BC)}, {1.0f, Color::Hex(0x807C74)}})
                                    : GoldPaint(y0, y0 + bh);
    Fill(c, rim, rimPaint);
    ApplyBevel(c, rim, 2.0f, 1.2f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.75f), Color::Hex(0x3A2000, 0.6f));

    Stops faceStops;
    // Pressed and Chosen put the deepest colour at the top, reversing the light so the face reads
    // as sunk. Every state sets faceStops.
    switch (state) {
    case ButtonState::Normal:
        faceStops = {{0.0f, style::kLapisHigh}, {0.5f, style::kLapis}, {1.0f, style::kLapisDark}};
        break;
    case ButtonState::Over:
        faceStops = {{0.0f, style::kLapisHigh.Mix(style::kTurquoiseHigh, 0.35f)},
                     {0.5f, style::kLapis.Mix(style::kTurquoise, 0.35f)},
                     {1.0f, style::kLapisDark.Mix(style::kTurquoiseDark, 0.3f)}};
        break;
    case ButtonState::Pressed:
        faceStops = {{0.0f, style::kLapisDeep}, {0.6f, style::kLapisDark}, {1.0f, style::kLapis}};
        break;
    case ButtonState::Chosen:
        faceStops = {{0.0f, style::kLapisDeep}, {0.55f, style::kLapisDark.Mix(style::kTurquoiseDark, 0.45f)},
                     {1.0f, style::kTurquoiseDark}};
        break;
    case ButtonState::Disabled:
        faceStops = {{0.0f, Color::Hex(0x7C8494)}, {1.0f, Color::Hex(0x525866)}};
        break;
    }
    Fill(c, face, LinearGradient({0, y0 + 3}, {0, y0 + bh - 3}, faceStops));
    if (pressed) {
        // A pressed face takes a shadow cast downwards from its top edge. A raised face gets only
        // a faint one, offset upwards.
        InnerShadow(c, face, 0, 3, 2.0f, Color::Hex(0x000000, 0.6f));
    } else {
        InnerShadow(c, face, 0, -2, 1.5f, Color::Hex(0x000000, 0.35f));
        // Glaze: a soft reflection over the upper half of the face.
        const Mask gloss = RoundedBox(w, h, m + 6, y0 + 4, w - 2 * m - 12, (bh - 8) * 0.45f, radius - 5);
        Fill(c, gloss, LinearGradient({0, y0 + 4}, {0, y0 + 4 + (bh - 8) * 0.45f},
                                      {{0.0f, Color::Hex(0xFFFFFF, disabled ? 0.18f : 0.32f)},
                                       {1.0f, Color::Hex(0xFFFFFF, 0.04f)}}));
    }
    return c;
}

Canvas ButtonSheet(int w, int h) {
    // The cells sit left to right at x = i * w, in the order the note in MakeInterface gives.
    Canvas sheet(w * 4, h);
    const ButtonState states[] = {ButtonState::Normal, ButtonState::Over, ButtonState::Pressed, ButtonState::Disabled};
    for (int i = 0; i < 4; ++i) sheet.Draw(ButtonCell(w, h, states[i]), i * w, 0);
    return sheet;
}

Canvas TabSheet(int w, int h) {
    Canvas sheet(w * 4, h);
    // This sheet matches ButtonSheet except that Chosen takes the last cell.
    const ButtonState states[] = {ButtonState::Normal, ButtonState::Over, ButtonState::Pressed, ButtonState::Chosen};
    for (int i = 0; i < 4; ++i) sheet.Draw(ButtonCell(w, h, states[i]), i * w, 0);
    return sheet;
}

Canvas Panel(int w, int h) {
    Canvas c(w, h);
    const Mask all(w, h, 1.0f);
    // Sandstone frame; noise with a 64-pixel period so that any third tiles.
    const ValueNoise stone(0xF4A3, 8);
    FillAll(c, [&](float x, float y) {
        return style::kSand.Scaled(0.9f + 0.16f * stone.Fractal(x / 8.0f, y / 8.0f, 3));
    });
    // The bevel runs around the edge of the whole picture, which gives the outer frame its
    // chiselled look.
    ApplyBevel(c, all, 4.0f, 1.0f, BevelProfile::Chisel, style::kSandHigh.WithAlpha(0.9f),
               style::kSandDeep.WithAlpha(0.8f));
    // Gold trim, then the lapis field inside it.
    const float border = 14;
    // The trim reaches 4 pixels beyond the field on each side. In a 192 panel it spans 10..182 and
    // the field 14..178. Painting the field over it leaves a 4-pixel gold band.
    const Mask trim = RoundedBox(w, h, border - 4, border - 4, w - 2 * border + 8, h - 2 * border + 8, 8);
    Fill(c, Dilate(trim, 1.0f), style::kSandDeep);
    Fill(c, trim, style::kGold);
    ApplyBevel(c, trim, 2.5f, 1.2f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.7f), style::kGoldDark.WithAlpha(0.8f));
    const Mask field = RoundedBox(w, h, border, border, w - 2 * border, h - 2 * border, 5);
    const ValueNoise cloud(0x1A915, 4);
    Fill(c, field, [&](float x, float y) {
        return style::kLapisDark.Mix(style::kLapisDeep, 0.45f + 0.3f * cloud.Fractal(x / 16.0f, y / 16.0f, 3));
    });
    InnerShadow(c, field, 2, 2, 2.5f, Color::Hex(0x000000, 0.7f));
    // Gems in the corners.
    for (int i = 0; i < 4; ++i) {
        // i % 2 selects the right column and i / 2 the bottom row. Each centre lies 8 pixels from
        // its edges, so a radius-5 gem fits inside the 14-pixel border.
        const float gx = (i % 2) ? w - border / 2 - 1 : border / 2 + 1;
        const float gy = (i / 2) ? h - border / 2 - 1 : border / 2 + 1;
        const Mask gem = Rasterize(Path().AddCircle(gx, gy, 5), w, h);
        Fill(c, Dilate(gem, 1.2f), style::kGoldDark);
        Fill(c, gem, RadialGradient({gx - 1.5f, gy - 1.5f}, 6, 6,
                                    {{0.0f, style::kTurquoiseHigh}, {0.6f, style::kTurquoise}, {1.0f, style::kTurquoiseDark}}));
        // A small white highlight, up and to the left, on each gem.
        Fill(c, Rasterize(Path().AddCircle(gx - 1.6f, gy - 1.8f, 1.3f), w, h), Color::Hex(0xFFFFFF, 0.85f));
    }
    return c;
}

Canvas BannerBack() {
    const int w = kBannerBackWidth, h = kBannerBackHeight;
    Canvas c(w, h);
    // The ribbon leaves room for its shadow below; its rounded ends lie in
    // the end thirds, which are drawn at their size.
    const float top = 3, bottom = h - 6.0f, radius = (bottom - top) / 2;
    const Mask band = RoundedBox(w, h, 3, top, w - 6.0f, bottom - top, radius);
    DropShadow(c, band, 0, 3, 2.0f, Color::Hex(0x000000, 0.5f));
    Fill(c, Dilate(band, 1.0f), style::kInk.WithAlpha(0.9f));
    Fill(c, band, style::kGoldMid);
    // The gold-mid band shows for 3 pixels, then a 1-pixel line of gold-dark field before the
    // floor starts.
    const Mask field = RoundedBox(w, h, 6, top + 3, w - 12.0f, bottom - top - 6, radius - 3);
    Fill(c, field, style::kGoldDark);
    const Mask floor = RoundedBox(w, h, 7, top + 4, w - 14.0f, bottom - top - 8, radius - 4);
    // The floor is cleared first, so that it is as see-through as its own
    // paint says and no more.
    Fill(c, floor, Color::Hex(0x000000), BlendMode::Erase);
    Fill(c, floor, LinearGradient({0, top + 4}, {0, bottom - 4},
                                  {{0.0f, style::kLapisDark.WithAlpha(0.9f)},
                                   {0.5f, style::kLapisDeep.WithAlpha(0.93f)},
                                   {1.0f, style::kLapisDeep.WithAlpha(0.95f)}}));
    // Bevelling the band minus the floor shades only the gold edges and leaves the translucent
    // floor flat.
    Mask rim = band;
    rim.Subtract(floor);
    ApplyBevel(c, rim, 1.5f, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.6f), style::kGoldDark.WithAlpha(0.7f));
    // A turquoise gem in a gold setting at each end.
    for (const float gx : {3 + radius, w - 3 - radius}) {
        const float gy = (top + bottom) / 2;
        const Mask setting = Rasterize(Path().AddCircle(gx, gy, 7), w, h);
        const Mask gem = Rasterize(Path().AddCircle(gx, gy, 5), w, h);
        Fill(c, Dilate(setting, 1.0f), style::kInk);
        Fill(c, setting, style::kGold);
        Fill(c, gem, RadialGradient({gx - 1.5f, gy - 1.5f}, 6, 6,
                                    {{0.0f, style::kTurquoiseHigh}, {0.6f, style::kTurquoise}, {1.0f, style::kTurquoiseDark}}));
        Fill(c, Rasterize(Path().AddCircle(gx - 1.6f, gy - 1.8f, 1.3f), w, h), Color::Hex(0xFFFFFF, 0.85f));
    }
    return c;
}

Canvas CursorArrow() {
    const int n = kCursorSize;
    const float c = n / 2.0f;
    Path arrow;
    // The tip is at (c, c), the hot spot. The arrow reaches down to about c + 21, which is the
    // span the gold gradient covers.
    arrow.AddRoundedPolygon({{c, c}, {c + 13, c + 12.6f}, {c + 7.6f, c + 13}, {c + 11, c + 19.4f},
                             {c + 8, c + 20.8f}, {c + 4.7f, c + 14.4f}, {c, c + 18.2f}},
                            0.9f);
    Canvas canvas(n, n);
    CursorShape(canvas, Rasterize(arrow, n, n), GoldPaint(c, c + 21));
    return canvas;
}

Canvas CursorHand() {
    Canvas canvas(kCursorSize, kCursorSize);
    // The gradient runs from the centre down to 2 pixels above the bottom, the span of the
    // pointing hand, whose fingertip is at the centre.
    CursorShape(canvas, Hand(true), GlovePaint(kCursorSize / 2.0f, kCursorSize - 2.0f));
    return canvas;
}

Canvas CursorDrag() {
    Canvas canvas(kCursorSize, kCursorSize);
    // The fist spans roughly c - 7.5 to c + 10, so its gradient covers 16..34.
    CursorShape(canvas, Hand(false), GlovePaint(kCursorSize / 2.0f - 8, kCursorSize / 2.0f + 10));
    return canvas;
}

Canvas CursorText() {
    const int n = kCursorSize;
    const float c = n / 2.0f;
    Path beam;
    // The serifs below overlap the ends of the stem, so the union forms a single I-beam shape.
    beam.AddRoundedRect(c - 1, c - 9, 2, 18, 0.5f);
    beam.AddRoundedRect(c - 4.5f, c - 10, 9, 2, 0.8f);
    beam.AddRoundedRect(c - 4.5f, c + 8, 9, 2, 0.8f);
    Canvas canvas(n, n);
    CursorShape(canvas, Rasterize(beam, n, n), Solid(Color::Hex(0xFFFFFF)));
    return canvas;
}

void MakeInterface(AssetSet& set) {
    // The note records each sheet's cell size, for example "4 cells of 220 x 54" for the large
    // sheet.
    for (const auto& [name, w, h] : {std::tuple<const char*, int, int>{"large", kLargeButtonWidth, kLargeButtonHeight},
                                     {"small", kSmallButtonWidth, kSmallButtonHeight}})
        set.AddPicture(std::string("images/button_") + name + ".png", ButtonSheet(w, h),
                       "4 cells of " + std::to_string(w) + " x " + std::to_string(h) +
                           ": normal, over, pressed, disabled");
    set.AddPicture("images/button_tab.png", TabSheet(kSmallButtonWidth, kSmallButtonHeight),
                   "4 cells of " + std::to_string(kSmallButtonWidth) + " x " + std::to_string(kSmallButtonHeight) +
                       ": normal, over, pressed, chosen (a tab of the table shown, in the disabled cell)");
    // 192 is three times 64, so each corner of the nine-part frame is a third of the picture.
    set.AddPicture("images/panel.png", Panel(192, 192), "nine-part frame, corners 64 x 64");
    set.AddPicture("images/dialog.png", Panel(480, 320), "window back");
    // The shade laid over the whole screen behind a dialog: even, so that it
    // stretches to any size as a window back.
    Canvas dim(48, 48);
    // A single colour at 0.62 alpha looks the same however far it is stretched.
    FillAll(dim, Solid(Color::Hex(0x0B0816, 0.62f)));
    set.AddPicture("images/dim.png", dim, "the shade behind a dialog, stretched over the screen");
    set.AddPicture("images/banner_back.png", BannerBack(),
                   "the band behind a banner over the well, nine-part (ends of a third, the middle tiles)");
    // With kCursorSize 48 the note reads "hot spot 24, 24".
    const std::string hot = "hot spot " + std::to_string(kCursorSize / 2) + ", " + std::to_string(kCursorSize / 2) +
                            " (drawn centred on the pointer)";
    set.AddPicture("images/cursor_normal.png", CursorArrow(), "arrow; " + hot);
    set.AddPicture("images/cursor_hand.png", CursorHand(), "pointing hand, fingertip; " + hot);
    set.AddPicture("images/cursor_drag.png", CursorDrag(), "closed hand; " + hot);
    set.AddPicture("images/cursor_text.png", CursorText(), "text beam; " + hot);

    // The loading bar: a glowing gold-to-turquoise fill, shown cut to the
    // progress.
    const style::Box bar = style::kLoadingBar;
    Canvas fill(bar.w, bar.h);
    // A corner radius of half the height makes the bar a pill.
    const Mask body = RoundedBox(bar.w, bar.h, 0, 0, float(bar.w), float(bar.h), bar.h / 2.0f);
    Fill(fill, body, LinearGradient({0, 0}, {float(bar.w), 0}, {{0.0f, style::kGold}, {1.0f, style::kTurquoise}}));
    // A second layer over the colour: white fading out over the upper half, clear at the middle
    // and darkening toward the bottom.
    Fill(fill, body, LinearGradient({0, 0}, {0, float(bar.h)},
                                    {{0.0f, Color::Hex(0xFFFFFF, 0.55f)}, {0.45f, Color::Hex(0xFFFFFF, 0.1f)},
                                     {0.55f, Color::Hex(0x000000, 0.0f)}, {1.0f, Color::Hex(0x000000, 0.3f)}}));
    set.AddPicture("images/loading_bar.png", fill, "loading progress fill");
}

}  // namespace contentgen

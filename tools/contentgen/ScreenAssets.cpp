/*
 * Draws the screen's control pictures (slider track and thumb, checkbox, edit and list backs,
 * scroll groove and scroll buttons) and adds each to an asset set. Each picture is painted onto a
 * Canvas in layers: an ink outline from a slightly dilated mask, then a gold or lapis fill, then
 * bevel, shadow or glow effects. The order matters because each later fill paints over the earlier
 * ones. CarvedField is the shared recipe for sunken fields, and the sheets place one cell per
 * state side by side. MakeScreenPieces is the entry point that builds each picture and gives it
 * its file name and description.
 */
#include "tools/contentgen/ScreenAssets.h"

#include <string>

#include "tools/contentgen/Effects.h"
#include "tools/contentgen/Noise.h"
#include "tools/contentgen/Painter.h"
#include "tools/contentgen/Style.h"
#include "tools/contentgen/UiAssets.h"

namespace contentgen {

namespace {

// Rasterizes a rounded rectangle at (x, y), of size bw by bh, into a mask the size of the whole w
// by h canvas, so masks from one canvas line up.
Mask RoundedBox(int w, int h, float x, float y, float bw, float bh, float radius) {
    return Rasterize(Path().AddRoundedRect(x, y, bw, bh, radius), w, h);
}

// A vertical gold gradient running from y=top to y=bottom; passing a top larger than bottom flips
// it, which pressed scroll buttons use.
Paint Gold(float top, float bottom) {
    return LinearGradient({0, top}, {0, bottom},
                          {{0.0f, style::kGoldHigh}, {0.45f, style::kGold}, {1.0f, style::kGoldMid}});
}

// A field carved into stone: a gold rim around a dark lapis floor lit from
// the top left, so the floor's upper-left wall is in shadow. A field that
// stretches downwards too gets a rim of one gold (a gradient from top to
// bottom would repeat its middle).
void CarvedField(Canvas& c, float inset, float radius, bool stretchesDown = false) {
    const int w = c.Width(), h = c.Height();
    // The rim covers the whole canvas and the trim sits one pixel further in, so a one-pixel ink
    // ring is left round the gold.
    const Mask rim = RoundedBox(w, h, 0.5f, 0.5f, w - 1.0f, h - 1.0f, radius);
    Fill(c, rim, style::kInk);
    const Mask trim = RoundedBox(w, h, 1.5f, 1.5f, w - 3.0f, h - 3.0f, radius - 1);
    if (stretchesDown)
        Fill(c, trim, style::kGold);
    else
        Fill(c, trim, Gold(1.5f, h - 1.5f));
    ApplyBevel(c, trim, 1.5f, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.6f), style::kGoldDark.WithAlpha(0.7f));
    // The floor's radius shrinks with the inset so its corners stay roughly concentric with the
    // rim; for example radius 8 and inset 4 give 5.
    const Mask floor = RoundedBox(w, h, inset, inset, w - 2 * inset, h - 2 * inset, radius - inset + 1);
    // Dilating the floor by 0.8 leaves a thin ink line between the gold trim and the floor.
    Fill(c, Dilate(floor, 0.8f), style::kInk);
    Fill(c, floor, style::kLapisDeep.Mix(style::kLapisDark, 0.5f));
    InnerShadow(c, floor, 2, 2, 2.0f, Color::Hex(0x000000, 0.75f));
}

}  // namespace

Canvas SliderTrack() {
    Canvas c(kSliderTrackWidth, kSliderTrackHeight);
    // A radius of half the track's height makes both ends fully round.
    CarvedField(c, 5, kSliderTrackHeight / 2.0f);
    // A turquoise thread along the groove.
    const Mask thread = RoundedBox(c.Width(), c.Height(), 12, kSliderTrackHeight / 2.0f - 1, kSliderTrackWidth - 24.0f,
                                   2, 1);
    Fill(c, thread, style::kTurquoiseDark.WithAlpha(0.8f));
    return c;
}

Canvas SliderThumb() {
    const int w = kSliderThumbWidth, h = kSliderThumbHeight;
    Canvas c(w, h);
    // The body leaves 3 pixels at the sides, 2 at the top and 4 at the bottom, making room for the
    // drop shadow cast 2 pixels down.
    const Mask body = RoundedBox(w, h, 3, 2, w - 6.0f, h - 6.0f, 6);
    DropShadow(c, body, 1, 2, 1.5f, Color::Hex(0x000000, 0.6f));
    Fill(c, Dilate(body, 1.0f), style::kInk);
    Fill(c, body, Gold(2, h - 4.0f));
    ApplyBevel(c, body, 2.5f, 1.2f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.75f), style::kGoldDark.WithAlpha(0.7f));
    // A turquoise gem set in the middle.
    const float cx = w / 2.0f, cy = (h - 4) / 2.0f + 1;
    const Mask gem = Rasterize(Path().AddCircle(cx, cy, 6), w, h);
    // The dilated dark-gold ring forms a setting round the gem; the small white dot drawn after it
    // is a highlight placed toward the light.
    Fill(c, Dilate(gem, 1.0f), style::kGoldDark);
    Fill(c, gem, RadialGradient({cx - 2, cy - 2}, 7, 7,
                                {{0.0f, style::kTurquoiseHigh}, {0.6f, style::kTurquoise}, {1.0f, style::kTurquoiseDark}}));
    Fill(c, Rasterize(Path().AddCircle(cx - 2, cy - 2.2f, 1.6f), w, h), Color::Hex(0xFFFFFF, 0.85f));
    return c;
}

Canvas CheckboxSheet() {
    const int n = kCheckboxCell;
    // Two cells side by side: cell 0 clear, cell 1 checked.
    Canvas sheet(2 * n, n);
    for (int i = 0; i < 2; ++i) {
        Canvas cell(n, n);
        Mask box = RoundedBox(n, n, 3, 3, n - 6.0f, n - 6.0f, 6);
        DropShadow(cell, box, 1, 2, 1.5f, Color::Hex(0x000000, 0.5f));
        // CarvedField fills its whole canvas, so the field is made 6 pixels smaller and drawn at
        // (3, 3) to match the shadowed box.
        Canvas field(n - 6, n - 6);
        CarvedField(field, 5, 6);
        cell.Draw(field, 3, 3);
        if (i == 1) {
            // A gold check mark standing out of the field.
            const Mask tick = Stroke({{n * 0.28f, n * 0.52f}, {n * 0.44f, n * 0.68f}, {n * 0.74f, n * 0.30f}}, 4.5f, n, n);
            DropShadow(cell, tick, 1, 1, 1.0f, Color::Hex(0x000000, 0.7f));
            Fill(cell, Dilate(tick, 0.8f), style::kInk);
            Fill(cell, tick, Gold(n * 0.3f, n * 0.7f));
            ApplyBevel(cell, tick, 1.5f, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.7f),
                       style::kGoldDark.WithAlpha(0.6f));
        }
        sheet.Draw(cell, i * n, 0);
    }
    return sheet;
}

Canvas EditBack() {
    Canvas c(kEditWidth, kEditHeight);
    CarvedField(c, 4, 8);
    return c;
}

Canvas ListBack() {
    // Drawn as a nine-part frame (corners of a third): the floor is plain so
    // that it stretches without seams.
    Canvas c(kListBack, kListBack);
    CarvedField(c, 5, 10, true);
    return c;
}

Canvas ScrollBack() {
    Canvas c(kScrollWidth, kScrollBackHeight);
    const Mask groove = RoundedBox(c.Width(), c.Height(), 5, 1, kScrollWidth - 10.0f, kScrollBackHeight - 2.0f, 4);
    Fill(c, Dilate(groove, 0.8f), style::kInk);
    Fill(c, groove, style::kLapisDeep);
    InnerShadow(c, groove, 1, 1, 1.5f, Color::Hex(0x000000, 0.7f));
    return c;
}

Canvas ScrollButtonSheet(int kind) {
    // Kind 0 is the thumb, with its own height; kinds 1 and 2 are square arrow buttons.
    const int w = kScrollWidth, h = kind == 0 ? kScrollThumbHeight : kScrollWidth;
    Canvas sheet(4 * w, h);
    for (int s = 0; s < 4; ++s) {
        Canvas cell(w, h);
        // Cells run left to right: normal, over, pressed, disabled.
        const bool over = s == 1, pressed = s == 2, disabled = s == 3;
        const Mask body = RoundedBox(w, h, 2, 1, w - 4.0f, h - 2.0f, 4);
        Fill(cell, Dilate(body, 0.8f), style::kInk);
        if (disabled)
            Fill(cell, body, LinearGradient({0, 0}, {0, float(h)}, {{0.0f, Color::Hex(0xC8C4BC)}, {1.0f, Color::Hex(0x807C74)}}));
        else
            Fill(cell, body, Gold(pressed ? float(h) : 1.0f, pressed ? 1.0f : h - 1.0f));
        if (over) OuterGlow(cell, body, 0.5f, 1.0f, style::kTurquoiseHigh.WithAlpha(0.9f));
        ApplyBevel(cell, body, 1.5f, 1.0f, BevelProfile::Dome, Color::Hex(0xFFFFFF, 0.7f), style::kGoldDark.WithAlpha(0.7f));
        if (kind != 0) {
            const float cx = w / 2.0f, cy = h / 2.0f;
            // d flips the arrow: with d = -1 (kind 1) the base sits at cy+2.5 and the tip at
            // cy-3.5, so it points up; with d = 1 (kind 2) it points down.
            const float d = kind == 1 ? -1.0f : 1.0f;
            const Mask arrow = Rasterize(Path().AddPolygon({{cx - 5, cy - 2.5f * d}, {cx + 5, cy - 2.5f * d}, {cx, cy + 3.5f * d}}), w, h);
            Fill(cell, arrow, disabled ? Color::Hex(0x5A5A5A) : style::kLapisDark);
        } else {
            // Three grip lines across the thumb.
            for (int i = -1; i <= 1; ++i)
                Fill(cell, Stroke({{6, h / 2.0f + i * 4.0f}, {w - 6.0f, h / 2.0f + i * 4.0f}}, 1.2f, w, h),
                     style::kGoldDark.WithAlpha(0.8f));
        }
        sheet.Draw(cell, s * w, 0);
    }
    return sheet;
}

void MakeScreenPieces(AssetSet& set) {
    set.AddPicture("images/slider_track.png", SliderTrack(), "slider track (nine-part frame)");
    set.AddPicture("images/slider_thumb.png", SliderThumb(), "slider thumb");
    set.AddPicture("images/checkbox.png", CheckboxSheet(),
                   "2 cells of " + std::to_string(kCheckboxCell) + " x " + std::to_string(kCheckboxCell) +
                       ": clear, checked");
    set.AddPicture("images/edit_back.png", EditBack(), "edit field back; white text, insets 12 8");
    set.AddPicture("images/list_back.png", ListBack(), "list back, nine-part frame, corners 64 x 64");
    set.AddPicture("images/scroll_back.png", ScrollBack(), "scroll bar groove");
    // Indexed by kind, in the same order as ScrollButtonSheet's kinds.
    const char* names[] = {"scroll_thumb", "scroll_up", "scroll_down"};
    for (int kind = 0; kind < 3; ++kind)
        set.AddPicture(std::string("images/") + names[kind] + ".png", ScrollButtonSheet(kind),
                       "4 cells: normal, over, pressed, disabled");
}

}  // namespace contentgen

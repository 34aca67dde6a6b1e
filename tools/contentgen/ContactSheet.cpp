/*
 * Builds one large preview sheet of everything in an asset set. Pictures and font samples are
 * placed left to right by Flow, which wraps at the sheet width, then drawn over a grey
 * checkerboard with their labels. Beside the pictures as they are, it composes mock scenes the way
 * the game would: stripes with holes cut and filled, the main menu and a level in play. Layout
 * runs first, collecting every item with its position, because the sheet's height is only known
 * once the last row is placed.
 */
#include "tools/contentgen/ContactSheet.h"

#include <algorithm>

#include "tools/contentgen/Style.h"

namespace contentgen {

namespace {

constexpr int kSheetWidth = 1640;
constexpr int kGap = 12;

const BakedFont* LabelFont(const AssetSet& set) {
    // The fonts are searched by name; with no "body" font the sheet is drawn without labels.
    for (const auto& f : set.Fonts())
        if (f.first == "body") return &f.second;
    return nullptr;
}

const Canvas* FindPicture(const AssetSet& set, const std::string& path) {
    for (const auto& p : set.Pictures())
        if (p.path == path) return &p.canvas;
    return nullptr;
}

// Places items left to right, wrapping at the sheet's width.
class Flow {
public:
    explicit Flow(int top) : mY(top) {}
    // The top-left corner for an item of that size.
    std::pair<int, int> Place(int w, int h) {
        // Wraps when the item would pass the right margin, unless the row is empty, so an item
        // wider than the sheet gets a row of its own. With 800-wide items at x = 12 and then 824,
        // both fit; the third, at 1636, wraps.
        if (mX + w > kSheetWidth - kGap && mX > kGap) NewLine();
        const std::pair<int, int> at{mX, mY};
        mX += w + kGap;
        mRowHeight = std::max(mRowHeight, h);
        return at;
    }
    void NewLine() {
        // Moves down by the tallest item of the row just closed.
        mY += mRowHeight + kGap;
        mX = kGap;
        mRowHeight = 0;
    }
    // Includes the open row's height, so it is right whether or not NewLine was called last.
    int Bottom() const { return mY + mRowHeight + kGap; }

private:
    int mX = kGap;
    int mY;
    int mRowHeight = 0;
};

// A picture tinted the way the game tints shapes: colour times pixel.
Canvas Tinted(const Canvas& picture, const Color& tint) {
    Canvas out(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const Color p = picture.Get(x, y);
            // Straight colour times the tint, alpha kept, blended onto a transparent canvas.
            out.Blend(x, y, {p.r * tint.r, p.g * tint.g, p.b * tint.b, p.a}, 1.0f, BlendMode::Over);
        }
    return out;
}

// A stripe of parts with holes cut by masks, holes, glyphs, and some holes
// filled, as the stripe composes its picture.
Canvas MockStripe(const AssetSet& set, int offset) {
    // Nine names for nine parts; circle appears twice so the index can wrap at 9.
    static const char* const kShapes[] = {"circle", "square", "triangle", "star", "diamond",
                                          "hexagon", "cross", "crescent", "circle"};
    const int part = style::kPart;
    Canvas stripe(part * 9, part);
    for (int i = 0; i < 9; ++i) {
        // Part backgrounds cycle through stripe_part_0 .. 2 by (i + offset) % 3; a missing one
        // leaves that part transparent.
        const Canvas* piece = FindPicture(set, "images/stripe_part_" + std::to_string((i + offset) % 3) + ".png");
        if (piece) stripe.Draw(*piece, i * part, 0);
    }
    const Canvas* glyphs = FindPicture(set, "images/hieroglyphs.png");
    for (int i = 0; i < 9; ++i) {
        const std::string name = kShapes[(i + offset) % 9];
        const Canvas* mask = FindPicture(set, "images/mask_" + name + ".png");
        const Canvas* hole = FindPicture(set, "images/hole_" + name + ".png");
        // A shape missing its mask or hole picture is left as plain background.
        if (!mask || !hole) continue;
        // The mask picture's alpha is read without bounds checks over a kPart square, so mask
        // pictures must be at least part-sized.
        for (int y = 0; y < part; ++y)
            for (int x = 0; x < part; ++x) {
                Canvas::Pixel& p = stripe.At(i * part + x, y);
                // Where the mask is opaque keep is 0 and the stripe pixel is cleared: this cuts
                // the hole.
                const float keep = 1.0f - mask->At(x, y).a;
                p = {p.r * keep, p.g * keep, p.b * keep, p.a * keep};
            }
        stripe.Draw(*hole, i * part, 0);
        if (glyphs) {
            const int cw = style::kGlyphWidth, gh = style::kGlyphHeight;
            for (int k = 0; k < 2; ++k) {
                // Two glyph columns per part, half a part apart, one glyph near the top and one
                // near the bottom of each column.
                const int gx = i * part + k * (part / 2);
                const int top = (i * 3 + k + offset) % style::kGlyphCount;
                const int bottom = (i * 5 + k * 3 + offset + 1) % style::kGlyphCount;
                stripe.Draw(glyphs->Crop(top * cw, 0, cw, gh), gx, style::kGlyphOffset);
                stripe.Draw(glyphs->Crop(bottom * cw, 0, cw, gh), gx, part - gh - style::kGlyphOffset);
            }
        }
        // Every third part, counted with the offset, has its hole filled with a border and a
        // tinted shape.
        if ((i + offset) % 3 == 0) {
            const Canvas* border = FindPicture(set, "images/border_" + name + ".png");
            const Canvas* shape = FindPicture(set, "images/shape_" + name + ".png");
            if (border) stripe.Draw(*border, i * part, 0);
            if (shape) stripe.Draw(Tinted(*shape, style::kShapeTints[(i + offset) % 7]), i * part, 0);
        }
    }
    return stripe;
}

const BakedFont* FindFont(const AssetSet& set, const std::string& name) {
    for (const auto& f : set.Fonts())
        if (f.first == name) return &f.second;
    return nullptr;
}

// One cell of a button sheet with a centred label, as the button widget
// draws it.
void Button(Canvas& screen, const AssetSet& set, const std::string& sheet, int state, int x, int y,
            const std::string& label, const BakedFont& font) {
    const Canvas* picture = FindPicture(set, sheet);
    if (!picture) return;
    // The sheet holds four equal-width state cells side by side, cropped by `state`.
    const int w = picture->Width() / 4, h = picture->Height();
    screen.Draw(picture->Crop(state * w, 0, w, h), x, y);
    // The label is centred vertically in the cell and lifted one pixel except in state 2; state 3
    // draws it grey.
    const int baseline = y + (h - font.picture.Height()) / 2 + font.ascent - (state == 2 ? 0 : 1);
    DrawText(screen, font, x + (w - TextWidth(font, label)) / 2, baseline, label,
             state == 3 ? Color::Hex(0xB0B0B0) : Color::Hex(0xFFFFFF));
}

// The main menu as the game will show it.
Canvas MockMenu(const AssetSet& set) {
    Canvas screen(style::kScreenWidth, style::kScreenHeight);
    const Canvas* back = FindPicture(set, "images/menu_back.png");
    const BakedFont* title = FindFont(set, "title");
    const BakedFont* body = FindFont(set, "body");
    // Without the background or either font the mock stays a blank screen.
    if (!back || !title || !body) return screen;
    screen.Draw(*back, 0, 0);
    const style::Box t = style::kMenuTitle;
    if (const Canvas* logo = FindPicture(set, "images/logo.png"))
        screen.Draw(*logo, t.x + (t.w - logo->Width()) / 2, t.y + (t.h - logo->Height()) / 2);
    const char* labels[] = {"Play", "Continue", "Options", "Quit"};
    // Buttons 66 px apart; Continue is drawn in state 1 and Options in state 3, the others in
    // state 0.
    for (int i = 0; i < 4; ++i)
        Button(screen, set, "images/button_large.png", i == 1 ? 1 : (i == 2 ? 3 : 0), style::kMenuButtons.x,
               style::kMenuButtons.y + i * 66, labels[i], *title);
    DrawText(screen, *body, 12, style::kScreenHeight - 10, "Version 1.0", Color::Hex(0xE0D0B0));
    return screen;
}

// A level in play, composed from the pictures the way the game draws it.
Canvas MockGame(const AssetSet& set) {
    Canvas screen(style::kScreenWidth, style::kScreenHeight);
    const Canvas* back = FindPicture(set, "images/game_back.png");
    const BakedFont* title = FindFont(set, "title");
    const BakedFont* body = FindFont(set, "body");
    if (!back || !title || !body) return screen;
    screen.Draw(*back, 0, 0);
    const style::Box a = style::kStripeArea;
    // Five stripes stacked upwards from the bottom of the stripe area: i = 0 sits at a.y + a.h -
    // kPart.
    for (int i = 0; i < 5; ++i) screen.Draw(MockStripe(set, i), a.x, a.y + a.h - (i + 1) * style::kPart);
    static const char* const kShapes[] = {"star", "circle", "cross", "hexagon", "triangle", "crescent", "diamond", "square"};
    const style::Box p = style::kPipeline;
    for (int i = 0; i < 7; ++i) {
        const Canvas* shape = FindPicture(set, std::string("images/shape_") + kShapes[i] + ".png");
        // Shapes 78 px apart; the tint index (i x 3) % 7 runs 0, 3, 6, 2, 5, 1, 4, so the seven
        // shapes use each tint once.
        if (shape) screen.Draw(Tinted(*shape, style::kShapeTints[(i * 3) % 7]), p.x + 20 + i * 78, p.y);
    }
    const Canvas* door = FindPicture(set, "images/door.png");
    if (door) screen.Draw(*door, style::kDiscard.x, style::kDiscard.y);
    const style::Box q = style::kScorePlaque;
    DrawText(screen, *body, q.x + 12, q.y + 26, "Score", Color::Hex(0xF2C14E));
    DrawText(screen, *title, q.x + 12, q.y + 70, "12 450");
    DrawText(screen, *body, q.x + 4, q.y + 130, "Level 3", Color::Hex(0xFFFFFF));
    DrawText(screen, *body, q.x + 4, q.y + 156, "Stripes left: 4", Color::Hex(0x9AF2E4));
    Button(screen, set, "images/button_small.png", 0, 626, 380, "Menu", *body);
    const Canvas* cursor = FindPicture(set, "images/cursor_hand.png");
    if (cursor) screen.Draw(*cursor, 300 - cursor->Width() / 2, 330 - cursor->Height() / 2);
    return screen;
}

}  // namespace

Canvas Enlarged(const Canvas& picture, int factor) {
    Canvas out(picture.Width() * factor, picture.Height() * factor);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.At(x, y) = picture.At(x / factor, y / factor);
    return out;
}

Canvas MakeContactSheet(const AssetSet& set) {
    const BakedFont* font = LabelFont(set);
    // Two pixels are added between a picture and its label.
    const int labelHeight = font ? font->picture.Height() + 2 : 0;

    // Lay out first (to know the height), then draw.
    struct Item {
        int x, y;
        Canvas picture;
        std::string label;
    };
    std::vector<Item> items;
    Flow flow(kGap);
    auto add = [&](Canvas picture, const std::string& label) {
        // An item is as wide as its picture or its label, whichever is wider.
        const int w = std::max(picture.Width(), font ? TextWidth(*font, label) : 0);
        const auto at = flow.Place(w, picture.Height() + labelHeight);
        items.push_back({at.first, at.second, std::move(picture), label});
    };
    for (const auto& p : set.Pictures()) {
        // Drops everything up to the first '/'; a path without one is kept whole, since npos + 1
        // wraps to 0.
        const std::string name = p.path.substr(p.path.find('/') + 1);
        // Pictures wider than 600 or taller than 400 are halved, those fitting in 64 x 64 are
        // doubled, the rest shown as they are.
        if (p.canvas.Width() > 600 || p.canvas.Height() > 400)
            add(p.canvas.Downscaled(2), name + " (1/2)");
        else if (p.canvas.Width() <= 64 && p.canvas.Height() <= 64)
            add(Enlarged(p.canvas, 2), name + " (x2)");
        else
            add(p.canvas, name);
    }
    flow.NewLine();
    for (const auto& p : set.Pictures()) {
        if (p.path.rfind("images/shape_", 0) != 0) continue;
        // One row per shape picture, with the shape tinted in each of the game's tints.
        for (const Color& tint : style::kShapeTints) add(Tinted(p.canvas, tint), "");
        flow.NewLine();
    }
    for (int i = 0; i < 3; ++i) add(MockStripe(set, i), "");
    flow.NewLine();
    // Fonts as text on the stone and on lapis, where the game shows them.
    for (const auto& f : set.Fonts()) {
        const BakedFont& font = f.second;
        const std::string lines[] = {"Zelq: The Temple Puzzle - Score 12 450", "abcdefghijklmnopqrstuvwxyz 0123456789",
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ \x22!?&%()[]{}\xA9\xC9\xE9\xE8\xE7\xFC\xDF\x80\x85"};
        const int lineHeight = font.picture.Height();
        // The sample is as wide as the sheet less its margins and holds six lines plus 8 px of
        // padding.
        Canvas sample(kSheetWidth - 2 * kGap, 6 * lineHeight + 8);
        for (int y = 0; y < sample.Height(); ++y)
            for (int x = 0; x < sample.Width(); ++x)
                sample.Blend(x, y, y < sample.Height() / 2 ? style::kSand : style::kLapisDark, 1, BlendMode::Over);
        // Six lines cycle the three texts, so each appears once on sand and once on lapis.
        for (int i = 0; i < 6; ++i) DrawText(sample, font, 8, 4 + i * lineHeight + font.ascent, lines[i % 3]);
        add(sample, "fonts/" + f.first + ".png");
    }
    flow.NewLine();
    add(MockMenu(set), "the main menu, composed");
    add(MockGame(set), "a level in play, composed");

    // The height comes from the finished layout, which is why every item was placed before
    // anything is drawn.
    Canvas sheet(kSheetWidth, flow.Bottom());
    for (int y = 0; y < sheet.Height(); ++y)
        for (int x = 0; x < sheet.Width(); ++x)
            sheet.Blend(x, y, Color::Hex(((x / 8 + y / 8) % 2) ? 0x6A6A6A : 0x7A7A7A), 1.0f, BlendMode::Over);
    for (const Item& item : items) {
        sheet.Draw(item.picture, item.x, item.y);
        if (font && !item.label.empty())
            DrawText(sheet, *font, item.x, item.y + item.picture.Height() + font->ascent + 1, item.label);
    }
    return sheet;
}

}  // namespace contentgen

#include "tools/contentgen/ContactSheet.h"

#include <algorithm>

#include "tools/contentgen/Style.h"

namespace contentgen {

namespace {

constexpr int kSheetWidth = 1700;
constexpr int kGap = 12;

const BakedFont* LabelFont(const AssetSet& set) {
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
        if (mX + w > kSheetWidth - kGap && mX > kGap) NewLine();
        const std::pair<int, int> at{mX, mY};
        mX += w + kGap;
        mRowHeight = std::max(mRowHeight, h);
        return at;
    }
    void NewLine() {
        mY += mRowHeight + kGap;
        mX = kGap;
        mRowHeight = 0;
    }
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
            out.Blend(x, y, {p.r * tint.r, p.g * tint.g, p.b * tint.b, p.a}, 1.0f, BlendMode::Over);
        }
    return out;
}

// A stripe of parts with holes cut by masks, holes, glyphs, and some holes
// filled, as the stripe composes its picture.
Canvas MockStripe(const AssetSet& set, int offset) {
    static const char* const kShapes[] = {"circle", "square", "triangle", "star", "diamond",
                                          "hexagon", "cross", "crescent", "circle"};
    const int part = style::kPart;
    Canvas stripe(part * 9, part);
    for (int i = 0; i < 9; ++i) {
        const Canvas* piece = FindPicture(set, "images/stripe_part_" + std::to_string((i + offset) % 3) + ".png");
        if (piece) stripe.Draw(*piece, i * part, 0);
    }
    const Canvas* glyphs = FindPicture(set, "images/hieroglyphs.png");
    for (int i = 0; i < 9; ++i) {
        const std::string name = kShapes[(i + offset) % 9];
        const Canvas* mask = FindPicture(set, "images/mask_" + name + ".png");
        const Canvas* hole = FindPicture(set, "images/hole_" + name + ".png");
        if (!mask || !hole) continue;
        for (int y = 0; y < part; ++y)
            for (int x = 0; x < part; ++x) {
                Canvas::Pixel& p = stripe.At(i * part + x, y);
                const float keep = 1.0f - mask->At(x, y).a;
                p = {p.r * keep, p.g * keep, p.b * keep, p.a * keep};
            }
        stripe.Draw(*hole, i * part, 0);
        if (glyphs) {
            const int cw = style::kGlyphWidth, gh = style::kGlyphHeight;
            for (int k = 0; k < 2; ++k) {
                const int gx = i * part + k * (part / 2);
                const int top = (i * 3 + k + offset) % style::kGlyphCount;
                const int bottom = (i * 5 + k * 3 + offset + 1) % style::kGlyphCount;
                stripe.Draw(glyphs->Crop(top * cw, 0, cw, gh), gx, style::kGlyphOffset);
                stripe.Draw(glyphs->Crop(bottom * cw, 0, cw, gh), gx, part - gh - style::kGlyphOffset);
            }
        }
        if ((i + offset) % 3 == 0) {
            const Canvas* border = FindPicture(set, "images/border_" + name + ".png");
            const Canvas* shape = FindPicture(set, "images/shape_" + name + ".png");
            if (border) stripe.Draw(*border, i * part, 0);
            if (shape) stripe.Draw(Tinted(*shape, style::kShapeTints[(i + offset) % 7]), i * part, 0);
        }
    }
    return stripe;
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
        const int w = std::max(picture.Width(), font ? TextWidth(*font, label) : 0);
        const auto at = flow.Place(w, picture.Height() + labelHeight);
        items.push_back({at.first, at.second, std::move(picture), label});
    };
    for (const auto& p : set.Pictures()) {
        const std::string name = p.path.substr(p.path.find('/') + 1);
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
        for (const Color& tint : style::kShapeTints) add(Tinted(p.canvas, tint), "");
        flow.NewLine();
    }
    for (int i = 0; i < 3; ++i) add(MockStripe(set, i), "");
    flow.NewLine();
    for (const auto& f : set.Fonts()) add(f.second.picture, "fonts/" + f.first + ".png");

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

/*
 * Turns one face into an image font. FreeType renders each requested character, and the glyphs are
 * laid side by side in a single-row picture, each in a cell at least as wide as its pen advance.
 * Each cell is painted with drop shadow, outline and gradient fill, in that order. A text table
 * records the blank width, the cell height and each character's cell width. TextWidth and DrawText
 * read the font back by finding each character's cell, and any character without one moves the pen
 * by the blank width.
 */
#include "tools/contentgen/FontBaker.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "tools/contentgen/Effects.h"

namespace contentgen {

namespace {

// Windows-1252 codes 0x80..0x9F that name characters, with their code points.
const struct {
    unsigned char code;
    unsigned long unicode;
} kCp1252High[] = {{0x80, 0x20AC}, {0x85, 0x2026}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C},
                   {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x99, 0x2122}};

// Codes not in the table pass through unchanged, which matches Unicode for 0xA0..0xFF.
unsigned long CodePoint(unsigned char code) {
    for (const auto& c : kCp1252High)
        if (c.code == code) return c.unicode;
    return code;
}

// FreeType's library and face, released together.
class Face {
public:
    // A throwing constructor never runs the destructor, so the library is released here by hand
    // when the face fails.
    Face(const std::string& path, int pixelSize) {
        if (FT_Init_FreeType(&mLibrary)) throw std::runtime_error("FreeType cannot start");
        if (FT_New_Face(mLibrary, path.c_str(), 0, &mFace)) {
            FT_Done_FreeType(mLibrary);
            throw std::runtime_error("cannot read the font face " + path);
        }
        FT_Set_Pixel_Sizes(mFace, 0, FT_UInt(pixelSize));
    }
    ~Face() {
        FT_Done_Face(mFace);
        FT_Done_FreeType(mLibrary);
    }
    // Copying is forbidden so that each FreeType handle is freed exactly once.
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
    FT_Face operator->() const { return mFace; }
    FT_Face Get() const { return mFace; }

private:
    FT_Library mLibrary = nullptr;
    FT_Face mFace = nullptr;
};

// One glyph's coverage as FreeType rendered it, and where it stands.
struct Rendered {
    unsigned char code = 0;
    int left = 0;     // ink's left edge from the pen
    int top = 0;      // ink's top above the baseline
    int advance = 0;  // pen movement, whole pixels
    Mask ink;
};

}  // namespace

// Linear search; returns null for a character that was not baked.
const BakedFont::Glyph* BakedFont::Find(unsigned char code) const {
    for (const Glyph& g : glyphs)
        if (g.code == code) return &g;
    return nullptr;
}

std::vector<unsigned char> DefaultCharacters() {
    std::vector<unsigned char> out;
    // Starts at 33: the space gets no cell and is drawn as the blank width.
    for (int c = 33; c <= 126; ++c) out.push_back((unsigned char)c);
    for (const auto& c : kCp1252High) out.push_back(c.code);
    // 0xA0 is a second blank; it is left out like the first.
    for (int c = 0xA1; c <= 0xFF; ++c) out.push_back((unsigned char)c);
    return out;
}

BakedFont BakeFont(const FontStyle& style, const std::vector<unsigned char>& characters) {
    Face face(style.facePath, style.pixelSize);

    std::vector<Rendered> glyphs;
    int maxTop = 0;
    int maxBottom = 0;
    for (unsigned char code : characters) {
        // Index 0 is FreeType's missing glyph, so a character the face lacks is an error rather
        // than a box.
        const FT_UInt index = FT_Get_Char_Index(face.Get(), CodePoint(code));
        if (index == 0 || FT_Load_Glyph(face.Get(), index, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
            throw std::runtime_error("the face " + style.facePath + " has no glyph for character " +
                                     std::to_string(int(code)));
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Rendered r;
        r.code = code;
        r.left = slot->bitmap_left;
        r.top = slot->bitmap_top;
        // Advances are in 26.6 fixed point; adding 32 before shifting rounds to the nearest pixel,
        // e.g. 600 (9.375 px) gives 632 >> 6 = 9.
        r.advance = int((slot->advance.x + 32) >> 6);
        r.ink = Mask(int(bitmap.width), int(bitmap.rows));
        for (int y = 0; y < int(bitmap.rows); ++y)
            for (int x = 0; x < int(bitmap.width); ++x)
                r.ink.At(x, y) = float(bitmap.buffer[y * bitmap.pitch + x]) / 255.0f;
        maxTop = std::max(maxTop, r.top);
        // Rows below the baseline; max over all glyphs so descenders fit.
        maxBottom = std::max(maxBottom, int(bitmap.rows) - r.top);
        glyphs.push_back(std::move(r));
    }
    // The space is loaded only for its advance, which becomes the blank width.
    FT_Load_Char(face.Get(), ' ', FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT);
    const int blank = int((face->glyph->advance.x + 32) >> 6);
    // Cap height is taken as 72 percent of the ascender, converted from 26.6 units and rounded.
    const int capHeight = int(std::lround(double(face->size->metrics.ascender) / 64.0 * 0.72));

    // Room for the outline around the ink; the cell never gets narrower than
    // the glyph's advance. Cells are as wide as the pen moves, so every pixel
    // of room spaces the letters further apart: the outline's fraction of a
    // pixel and the soft shadow's right side may be cut at the cell's edge.
    const int spread = int(std::lround(style.outline));
    const int soft = int(std::ceil(style.shadowBlur * 2));
    // With the title style (outline 2.2, blur 1.5, shadowDy 3), spread is 2 and soft is 3, so
    // padTop is 5 and padBottom is 8.
    const int padTop = spread + soft + std::max(0, -style.shadowDy);
    const int padBottom = spread + soft + std::max(0, style.shadowDy);
    const int height = padTop + maxTop + maxBottom + padBottom;
    const int baseline = padTop + maxTop;

    struct Cell {
        int origin;  // the pen's position inside the cell
        int width;
    };
    std::vector<Cell> cells;
    int total = 0;
    for (const Rendered& r : glyphs) {
        const int inkLeft = r.left - spread;
        const int inkRight = r.left + r.ink.Width() + spread;
        // Clamping to 0 and to the advance keeps the pen origin inside the cell and the cell at
        // least an advance wide. For example, left 1, ink width 10, spread 2 and advance 12 give
        // inkLeft -1 and inkRight 13, so the cell is 14 wide with the origin at 1.
        const int first = std::min(0, inkLeft);
        const int last = std::max(r.advance, inkRight);
        cells.push_back({-first, last - first});
        total += last - first;
    }

    BakedFont font;
    // At least one pixel wide, so an empty character list still yields a valid canvas.
    font.picture = Canvas(std::max(total, 1), height);
    font.blankWidth = blank;
    font.ascent = baseline;
    // The gradient runs vertically in cell coordinates, which is the same for every cell because
    // all share the baseline.
    const Paint fill = LinearGradient({0, float(baseline - capHeight)}, {0, float(baseline)}, style.fill);
    int x = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Rendered& r = glyphs[i];
        const Cell& cell = cells[i];
        Mask ink(cell.width, height);
        for (int y = 0; y < r.ink.Height(); ++y)
            for (int gx = 0; gx < r.ink.Width(); ++gx) {
                const int cx = cell.origin + r.left + gx;
                const int cy = baseline - r.top + y;
                // The check guards against ink from outside the rendered bounds.
                if (cx >= 0 && cy >= 0 && cx < cell.width && cy < height) ink.At(cx, cy) = r.ink.At(gx, y);
            }
        // The outline is the ink grown by `outline` pixels. The shadow is painted first, then the
        // outline, then the ink with the gradient, so each layer covers the one before.
        const Mask body = style.outline > 0 ? Dilate(ink, style.outline) : ink;
        Canvas glyph(cell.width, height);
        DropShadow(glyph, body, style.shadowDx, style.shadowDy, style.shadowBlur, style.shadowColor);
        Fill(glyph, body, style.outlineColor);
        Fill(glyph, ink, fill);
        font.picture.Draw(glyph, x, 0);
        // Records where the cell starts in the strip and how wide it is; DrawText and TextWidth
        // rely on these.
        font.glyphs.push_back({r.code, x, cell.width});
        x += cell.width;
    }

    // The first line holds the blank width and the height. Each character then follows with its
    // width, sixteen per line.
    font.metrics = std::to_string(blank) + " " + std::to_string(height) + "\n";
    int column = 0;
    for (const BakedFont::Glyph& g : font.glyphs) {
        font.metrics += char(g.code);
        font.metrics += " " + std::to_string(g.width);
        font.metrics += (++column % 16 == 0) ? "\n" : " ";
    }
    // Turns the trailing space of a short last line into a newline; a full last line already ends
    // in one.
    if (font.metrics.back() == ' ') font.metrics.back() = '\n';
    return font;
}

int TextWidth(const BakedFont& font, const std::string& text) {
    int width = 0;
    for (char c : text) {
        const BakedFont::Glyph* g = font.Find((unsigned char)c);
        width += g ? g->width : font.blankWidth;
    }
    return width;
}

// Rows are copied from the cell's top, so the baseline lands on `baseline`. Each channel is
// multiplied by the tint, fully transparent pixels are skipped, and the returned value is the pen
// position after the text.
int DrawText(Canvas& canvas, const BakedFont& font, int x, int baseline, const std::string& text, const Color& tint) {
    const int top = baseline - font.ascent;
    for (char c : text) {
        const BakedFont::Glyph* g = font.Find((unsigned char)c);
        if (!g) {
            x += font.blankWidth;
            continue;
        }
        for (int y = 0; y < font.picture.Height(); ++y)
            for (int i = 0; i < g->width; ++i) {
                const Color p = font.picture.Get(g->x + i, y);
                if (p.a <= 0) continue;
                canvas.Blend(x + i, top + y, {p.r * tint.r, p.g * tint.g, p.b * tint.b, p.a * tint.a}, 1.0f,
                             BlendMode::Over);
            }
        x += g->width;
    }
    return x;
}

}  // namespace contentgen

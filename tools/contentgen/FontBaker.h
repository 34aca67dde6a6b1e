#pragma once
#include <string>
#include <vector>

#include "tools/contentgen/Canvas.h"
#include "tools/contentgen/Painter.h"

namespace contentgen {

// How one image font looks: the face and size, the fill (a vertical
// gradient from the top of the capitals to the baseline; white takes the
// label colour unchanged when the game tints text) and the dark outline and
// drop shadow that keep it readable on busy pictures.
struct FontStyle {
    std::string facePath;
    int pixelSize = 16;
    Stops fill = {{0.0f, Color::Hex(0xFFFFFF)}};
    float outline = 1.0f;
    Color outlineColor = Color::Hex(0x2A180C);
    int shadowDx = 1;
    int shadowDy = 1;
    float shadowBlur = 0.6f;
    Color shadowColor = Color::Hex(0x000000, 0.6f);
};

// A baked image font: the glyphs side by side in one picture row, and the
// metrics text the engine reads beside it: the blank's width, the ascent,
// then each character (one byte of the game's 8-bit code page) and its width,
// in picture order. A glyph's width is its cell's width, so cells also set
// the spacing. The engine takes the whole picture as standing above the
// baseline (its ascent is the picture's height, whatever the file says), so
// the file gives that height; `ascent` here is the baseline's row in the
// picture, where this tool's own drawing puts the letters' feet.
struct BakedFont {
    struct Glyph {
        unsigned char code = 0;
        int x = 0;
        int width = 0;
    };
    Canvas picture;
    std::string metrics;
    int blankWidth = 0;
    int ascent = 0;
    std::vector<Glyph> glyphs;

    const Glyph* Find(unsigned char code) const;
};

// The characters baked: printable ASCII and the letters and signs of the
// game's code page (Windows-1252) above it, the blank excepted.
std::vector<unsigned char> DefaultCharacters();

// Renders the characters through FreeType. Throws std::runtime_error when the
// face cannot be read or a character is missing from it.
BakedFont BakeFont(const FontStyle& style, const std::vector<unsigned char>& characters);

// Text in a baked font, each glyph tinted by `tint` the way the game tints
// text; `baseline` is the row the letters stand on. Returns the pen's end.
int DrawText(Canvas& canvas, const BakedFont& font, int x, int baseline, const std::string& text,
             const Color& tint = Color::Hex(0xFFFFFF));
int TextWidth(const BakedFont& font, const std::string& text);

}  // namespace contentgen

#pragma once
#include <string>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"

namespace Brisk {

class Graphics;

// The interface through which text is measured and drawn. Texts are single
// bytes in the game's code page; implementations index their tables with the
// byte as unsigned char.
//
// Positions handed to the draw operations are in context coordinates: x is
// the left end of the text and y its baseline. The clip rectangle is the
// context's clip, in destination pixels.
class Font {
public:
    Font() = default;
    Font(const Font&) = default;
    Font& operator=(const Font&) = default;
    virtual ~Font();

    // Metrics. They never prepare anything: a font that rebuilds itself lazily
    // reports its previous values until the next measure or draw.
    virtual int GetAscent() const;
    virtual int GetAscentPadding() const;
    // height - ascent
    virtual int GetDescent() const;
    virtual int GetHeight() const;
    virtual int GetLineSpacingOffset() const;
    // height + line spacing offset: the distance between two baselines.
    virtual int GetLineSpacing() const;

    // Width of the text in pixels; the base measures nothing (0).
    virtual int StringWidth(const std::string& text);
    // StringWidth of the one-character text.
    virtual int CharWidth(char c);
    // Width of `c` following `prev` (0 for none); the base ignores `prev`.
    virtual int CharWidthKern(char c, char prev);

    // Draws the text in `color`; the base draws nothing.
    virtual void DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                            const Rect& clip);
    // Draws the text in the font's own colours; the base draws nothing.
    virtual void DrawStringPlain(Graphics* g, int x, int y, const std::string& text, const Rect& clip);

    // A new font like this one, owned by the caller.
    virtual Font* Duplicate() = 0;

    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
};

}  // namespace Brisk

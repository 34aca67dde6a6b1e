#pragma once
#include "platform/CodePage.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A rectangle of a pixel buffer: left, top, width, height.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A 32-bit pixel buffer to draw text into: 0xAARRGGBB words, `pitch` bytes
// from one row to the next.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// Pixels of a character height of `pointSize` points at `pixelsPerInch`:
// pointSize x pixelsPerInch / 72, rounded to the nearest integer, halves
// away from zero.
int PointsToPixels(int pointSize, int pixelsPerInch);

// A typeface installed on this machine, opened at one pixel size. The face
// asked for by name ("Tahoma", "Arial", "Courier New", "SansSerif") is mapped
// to the closest installed face through the system's font configuration; a
// generic family (sans-serif, serif, monospace) chosen from the name stands
// behind it, so some face is always found when any is installed.
//
// Texts are bytes of the game's code page. A byte whose character the face has
// no glyph for measures 0 and draws nothing.
//
// A face is used by one thread at a time; different faces may be used on
// different threads.
class SystemFontFace {
public:
    // Null when no face could be found or opened; `error` (when given) tells why.
    // `pixelHeight` is the character height (the em size), as a point size turned
    // into pixels gives it. Bold and italic are synthesised when the matched face
    // has no such style.
    static std::unique_ptr<SystemFontFace> Open(const std::string& faceName, int pixelHeight, bool bold,
                                                bool italic, bool underline, std::string* error = nullptr);
    ~SystemFontFace();
    SystemFontFace(const SystemFontFace&) = delete;
    SystemFontFace& operator=(const SystemFontFace&) = delete;

    // A new face opened with the same request.
    std::unique_ptr<SystemFontFace> Clone() const;

    // Pixels from the top of a line to the baseline.
    int Ascent() const { return mAscent; }
    // Pixels of one line: ascent + descent.
    int Height() const { return mHeight; }
    // The family of the face actually used, e.g. "DejaVu Sans".
    const std::string& FamilyName() const { return mFamily; }
    // The file of the face actually used.
    const std::string& FilePath() const { return mFilePath; }

    // Advance of one byte in pixels (0 when the face has no glyph for it).
    int CharAdvance(unsigned char byte);
    // Width of the widest line of the text; "\r\n", "\r" and "\n" break lines.
    int TextWidth(const std::string& text);

    // Draws the text on one line, the top of its line cell at (x, top), each
    // glyph's anti-aliased coverage blended over the pixels in the colour's red,
    // green and blue. The alpha of touched pixels grows by the coverage over
    // what is left (opaque pixels stay opaque). Nothing is drawn outside `clip`
    // or the buffer.
    void DrawText(const PixelTarget& target, const PixelRect& clip, int x, int top, const std::string& text,
                  uint32_t rgb);

private:
    struct Impl;
    struct Glyph;
    explicit SystemFontFace(std::unique_ptr<Impl> impl);
    int GlyphIndex(unsigned char byte);
    // The byte's glyph rendered once and kept; null when it shows nothing.
    const Glyph* RenderedGlyph(unsigned char byte);

    std::unique_ptr<Impl> mImpl;
    int mAscent = 0;
    int mHeight = 0;
    std::string mFamily;
    std::string mFilePath;
};

}  // namespace platform

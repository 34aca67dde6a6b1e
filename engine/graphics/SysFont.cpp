/*
 * Wraps a platform system font face so engine text can be measured and drawn with it. The
 * constructor turns the point size at 96 pixels per inch into a negative logical height, opens the
 * face with the positive height, and caches its ascent and height. DrawString works on destination
 * images that are TextSurfaces. It translates the position, intersects the clip with TextBounds,
 * asks the surface for pixels with BeginSystemText, draws through DrawCell in those pixels'
 * coordinates, and then calls EndSystemText. A copy clones the face, so each font owns its own.
 */
#include "engine/graphics/SysFont.h"
#include "engine/base/TruncToInt.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

namespace Brisk {

namespace {

// The sum is formed in double, so an int too large for float's mantissa is not rounded before
// TruncToInt sees it.
int TruncSum(int value, float translation) { return TruncToInt(double(value) + double(translation)); }

// Packs the colour as 0x00RRGGBB from the low 8 bits of each channel and drops alpha; red 255,
// green 128, blue 0 give 0x00FF8000.
uint32_t RgbOf(const Color& color) {
    return (uint32_t(color.red & 0xFF) << 16) | (uint32_t(color.green & 0xFF) << 8) | uint32_t(color.blue & 0xFF);
}

}  // namespace

TextSurface::~TextSurface() = default;

// mLogicalHeight is set in the initialiser list before the body runs, so the body can open the
// face with its negation.
SysFont::SysFont(BriskAppBase* app, const std::string& faceName, int pointSize, int charSet, bool bold,
                 bool italic, bool underline)
    : mApp(app),
      mFaceName(faceName),
      mPointSize(pointSize),
      mCharSet(charSet),
      mBold(bold),
      mItalic(italic),
      mUnderline(underline),
      mLogicalHeight(LogicalHeight(pointSize, kPixelsPerInch)) {
    // The logical height is negative: a character height, not a cell height.
    mFace = platform::SystemFontFace::Open(mFaceName, -mLogicalHeight, mBold, mItalic, mUnderline);
    // Without a face, ascent and height keep the values Font gave them, and measuring and drawing
    // below return early.
    if (mFace) {
        mAscent = mFace->Ascent();
        mHeight = mFace->Height();
    }
}

SysFont::SysFont(const SysFont& other)
    : Font(other),
      mApp(other.mApp),
      mFaceName(other.mFaceName),
      mPointSize(other.mPointSize),
      mCharSet(other.mCharSet),
      mBold(other.mBold),
      mItalic(other.mItalic),
      mUnderline(other.mUnderline),
      mLogicalHeight(other.mLogicalHeight) {
    // A copy of a faceless font stays faceless.
    if (other.mFace) mFace = other.mFace->Clone();
}

SysFont::~SysFont() = default;

int SysFont::LogicalHeight(int pointSize, int pixelsPerInch) {
    // Negates what PointsToPixels returns, so negating it again gives the positive pixel height
    // back.
    return -platform::PointsToPixels(pointSize, pixelsPerInch);
}

int SysFont::StringWidth(const std::string& text) { return mFace ? mFace->TextWidth(text) : 0; }

void SysFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                         const Rect& clip) {
    // A null Graphics or a missing face draws nothing.
    if (!g || !mFace) return;
    auto* surface = dynamic_cast<TextSurface*>(g->GetDestImage());
    if (!surface) return;
    const int left = TruncSum(x, g->GetTransX());
    // y is the baseline, and the cell top lies ascent - 1 above it: y 100 and ascent 12 give 89
    // before the translation.
    const int top = TruncSum(y - mAscent + 1, g->GetTransY());
    // Only pixels that are both inside the clip and reachable by the glyphs are requested, and an
    // empty overlap skips the surface entirely.
    const Rect area = clip.Intersection(TextBounds(left, top, text));
    if (area.width <= 0 || area.height <= 0) return;
    SystemTextTarget target;
    // On false, EndSystemText must not be called, so the method returns here.
    if (!surface->BeginSystemText(area, RgbOf(color), target)) return;
    // Turns destination coordinates into buffer coordinates: area.x 50 with originX 40 gives 10.
    const Rect within(area.x - target.originX, area.y - target.originY, area.width, area.height);
    DrawCell(target.pixels, within, left - target.originX, top - target.originY, text, color);
    surface->EndSystemText();
}

// Height 16, x 10, top 20 and advance 50 give side 16 and below 9, so the bounds are Rect(-6, 11,
// 82, 34).
Rect SysFont::TextBounds(int x, int top, const std::string& text) {
    // The text is drawn on one line, whatever breaks it holds.
    long long advance = 0;
    if (mFace)
        for (unsigned char c : text) advance += mFace->CharAdvance(c);
    const long long side = std::max(mHeight, 1), below = side / 2 + 1;
    const long long left = (long long)x - side, right = (long long)x + advance + side;
    const long long upper = (long long)top - below, lower = (long long)top + mHeight + below;
    // Clamping to half the int range keeps the width and height subtractions on the next line from
    // overflowing.
    auto clamp = [](long long v) { return int(std::clamp<long long>(v, INT_MIN / 2, INT_MAX / 2)); };
    return Rect(clamp(left), clamp(upper), clamp(right) - clamp(left), clamp(lower) - clamp(upper));
}

void SysFont::DrawStringPlain(Graphics*, int, int, const std::string&, const Rect&) {}

// Returns a new heap copy, which the caller owns.
Font* SysFont::Duplicate() { return new SysFont(*this); }

void SysFont::DrawStringToPixels(const platform::PixelTarget& target, const Rect& clip, int x, int y,
                                 const std::string& text, const Color& color) {
    // y is the baseline; the glyph cell's top lies ascent - 1 above it.
    DrawCell(target, clip, x, y - mAscent + 1, text, color);
}

void SysFont::DrawCell(const platform::PixelTarget& target, const Rect& clip, int x, int top,
                       const std::string& text, const Color& color) {
    // A missing face draws nothing.
    if (!mFace) return;
    const uint32_t rgb = RgbOf(color);
    platform::PixelRect area;
    area.x = clip.x;
    area.y = clip.y;
    area.width = clip.width;
    area.height = clip.height;
    mFace->DrawText(target, area, x, top, text, rgb);
}

}  // namespace Brisk

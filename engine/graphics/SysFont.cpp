#include "engine/graphics/SysFont.h"
#include "engine/base/TruncToInt.h"

#include <cmath>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

namespace Brisk {

namespace {

int TruncSum(int value, float translation) { return TruncToInt(double(value) + double(translation)); }

}  // namespace

TextSurface::~TextSurface() = default;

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
    if (other.mFace) mFace = other.mFace->Clone();
}

SysFont::~SysFont() = default;

int SysFont::LogicalHeight(int pointSize, int pixelsPerInch) {
    return -platform::PointsToPixels(pointSize, pixelsPerInch);
}

int SysFont::StringWidth(const std::string& text) { return mFace ? mFace->TextWidth(text) : 0; }

void SysFont::DrawString(Graphics* g, int x, int y, const std::string& text, const Color& color,
                         const Rect& clip) {
    if (!g || !mFace) return;
    auto* surface = dynamic_cast<TextSurface*>(g->GetDestImage());
    if (!surface) return;
    platform::PixelTarget target;
    if (!surface->BeginSystemText(target)) return;
    DrawCell(target, clip, TruncSum(x, g->GetTransX()), TruncSum(y - mAscent + 1, g->GetTransY()), text, color);
    surface->EndSystemText();
}

void SysFont::DrawStringPlain(Graphics*, int, int, const std::string&, const Rect&) {}

Font* SysFont::Duplicate() { return new SysFont(*this); }

void SysFont::DrawStringToPixels(const platform::PixelTarget& target, const Rect& clip, int x, int y,
                                 const std::string& text, const Color& color) {
    // y is the baseline; the glyph cell's top lies ascent - 1 above it.
    DrawCell(target, clip, x, y - mAscent + 1, text, color);
}

void SysFont::DrawCell(const platform::PixelTarget& target, const Rect& clip, int x, int top,
                       const std::string& text, const Color& color) {
    if (!mFace) return;
    const uint32_t rgb =
        (uint32_t(color.red & 0xFF) << 16) | (uint32_t(color.green & 0xFF) << 8) | uint32_t(color.blue & 0xFF);
    platform::PixelRect area;
    area.x = clip.x;
    area.y = clip.y;
    area.width = clip.width;
    area.height = clip.height;
    mFace->DrawText(target, area, x, top, text, rgb);
}

}  // namespace Brisk

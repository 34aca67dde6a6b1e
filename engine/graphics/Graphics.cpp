#include "engine/graphics/Graphics.h"
#include "engine/base/TruncToInt.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/graphics/Font.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/Transform2D.h"

namespace Brisk {

namespace {


// True when the rectangle has a size and lies wholly inside an image of the
// given size. Sums are formed in 64 bits so that huge values cannot wrap.
bool SourceInside(const Rect& r, int imageWidth, int imageHeight) {
    return r.x >= 0 && r.y >= 0 && r.width > 0 && r.height > 0 && int64_t(r.x) + r.width <= imageWidth &&
           int64_t(r.y) + r.height <= imageHeight;
}

bool IsEmpty(const Rect& r) { return r.width < 1 || r.height < 1; }

// The intersection of two rectangles, empty when either has no size.
Rect Intersect(const Rect& a, const Rect& b) {
    if (IsEmpty(a) || IsEmpty(b)) return Rect();
    const int64_t left = std::max<int64_t>(a.x, b.x);
    const int64_t top = std::max<int64_t>(a.y, b.y);
    const int64_t right = std::min<int64_t>(int64_t(a.x) + a.width, int64_t(b.x) + b.width);
    const int64_t bottom = std::min<int64_t>(int64_t(a.y) + a.height, int64_t(b.y) + b.height);
    if (right <= left || bottom <= top) return Rect();
    return Rect(int(left), int(top), int(right - left), int(bottom - top));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Indices [first, last) of the tiles of a run of `count` tiles of size `step`
// starting at `origin` (destination pixels) that may touch the span
// [clipStart, clipStart + clipLength). A margin of one tile on each side keeps
// the choice safe against rounding; the clip cuts whatever is drawn anyway.
void TileRange(int count, double origin, int step, int clipStart, int clipLength, int& first, int& last) {
    first = 0;
    last = std::max(count, 0);
    if (step <= 0 || last == 0) return;
    const double lo = std::floor((double(clipStart) - origin) / step) - 1.0;
    const double hi = std::ceil((double(clipStart) + clipLength - origin) / step) + 1.0;
    if (lo > 0) first = lo >= last ? last : int(lo);
    if (hi < last) last = hi <= first ? first : int(hi);
}

}  // namespace

Image* Graphics::GetEmptyImage() {
    // Width and height 0, one cel row and column, no animation.
    static Image sEmptyImage;
    return &sEmptyImage;
}

Graphics::Graphics(Image* image) {
    mDestImage = image ? image : GetEmptyImage();
    mClipRect = Rect(0, 0, mDestImage->GetWidth(), mDestImage->GetHeight());
}

Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

Graphics* Graphics::Create() { return new Graphics(*this); }

void Graphics::Translate(int dx, int dy) {
    mTransX += float(dx);
    mTransY += float(dy);
}

void Graphics::TranslateF(float dx, float dy) {
    mTransX += dx;
    mTransY += dy;
}

void Graphics::NarrowClip(int x, int y, int width, int height) {
    mClipRect = Intersect(mClipRect, Rect(TruncToInt(double(x) + mTransX), TruncToInt(double(y) + mTransY), width, height));
}

void Graphics::NarrowClip(const Rect& rect) { NarrowClip(rect.x, rect.y, rect.width, rect.height); }

void Graphics::SaveState() { mStateStack.push_back(static_cast<const GraphicsState&>(*this)); }

void Graphics::RestoreState() {
    if (mStateStack.empty()) return;
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

Color Graphics::TintColor() const { return mTintImages ? mColor : Color::White; }

// ---------------------------------------------------------------------------
// Shapes

void Graphics::FillRect(int x, int y, int width, int height) {
    if (mColor.alpha == 0) return;
    const Rect r =
        Intersect(Rect(TruncToInt(double(x) + mTransX), TruncToInt(double(y) + mTransY), width, height), mClipRect);
    if (IsEmpty(r)) return;
    mDestImage->FillRect(r, mColor, mDrawMode);
}

void Graphics::FillRect(const Rect& rect) { FillRect(rect.x, rect.y, rect.width, rect.height); }

void Graphics::DrawRect(int x, int y, int width, int height) {
    if (mColor.alpha == 0) return;
    // A negative size covers no pixel; the side fills would otherwise draw
    // stray lines outside the rectangle.
    if (width < 0 || height < 0 || width == INT_MAX || height == INT_MAX) return;
    const int X = TruncToInt(double(x) + mTransX);
    const int Y = TruncToInt(double(y) + mTransY);
    const Rect covered(X, Y, width + 1, height + 1);
    // The image's own outline is used only for a rectangle wholly inside the
    // clip with sides of two pixels or more; thinner ones go through the
    // clipped fills, which never receive a negative size.
    if (width >= 1 && height >= 1 && Intersect(covered, mClipRect) == covered) {
        mDestImage->DrawRect(Rect(X, Y, width, height), mColor, mDrawMode);
        return;
    }
    // Each pixel of the outline is drawn once: a flat rectangle has no
    // separate bottom row, a thin one no separate right column.
    FillRect(x, y, width + 1, 1);
    if (height > 0) FillRect(x, y + height, width + 1, 1);
    FillRect(x, y + 1, 1, height - 1);
    if (width > 0) FillRect(x + width, y + 1, 1, height - 1);
}

void Graphics::DrawRect(const Rect& rect) { DrawRect(rect.x, rect.y, rect.width, rect.height); }

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
    double X1 = double(x1) + mTransX;
    double Y1 = double(y1) + mTransY;
    double X2 = double(x2) + mTransX;
    double Y2 = double(y2) + mTransY;
    const double left = mClipRect.x;
    const double right = double(mClipRect.x) + mClipRect.width;  // first column outside
    const double top = mClipRect.y;
    const double bottom = double(mClipRect.y) + mClipRect.height;

    if (X1 > X2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    if (X1 < left) {
        if (X2 < left) return;
        Y1 += (Y2 - Y1) / (X2 - X1) * (left - X1);
        X1 = left;
    }
    if (X2 >= right) {
        if (X1 >= right) return;
        const double r = right - 1;
        Y2 += (Y2 - Y1) / (X2 - X1) * (r - X2);
        X2 = r;
    }
    if (Y1 > Y2) {
        std::swap(X1, X2);
        std::swap(Y1, Y2);
    }
    if (Y1 < top) {
        if (Y2 < top) return;
        X1 += (X2 - X1) / (Y2 - Y1) * (top - Y1);
        Y1 = top;
    }
    if (Y2 >= bottom) {
        if (Y1 >= bottom) return;
        const double b = bottom - 1;
        X2 += (X2 - X1) / (Y2 - Y1) * (b - Y2);
        Y2 = b;
    }
    mDestImage->DrawLine(X1, Y1, X2, Y2, mColor, mDrawMode);
}

// ---------------------------------------------------------------------------
// Images

void Graphics::BlitClipped(Image* image, int x, int y, const Rect& srcRect) {
    const int X = TruncToInt(double(x) + mTransX);
    const int Y = TruncToInt(double(y) + mTransY);
    const Rect clipped = Intersect(Rect(X, Y, srcRect.width, srcRect.height), mClipRect);
    if (IsEmpty(clipped)) return;
    // The source moves by what the clip cut away on the left and top.
    const Rect src(int(srcRect.x + (int64_t(clipped.x) - X)), int(srcRect.y + (int64_t(clipped.y) - Y)),
                   clipped.width, clipped.height);
    mDestImage->Blit(image, clipped.x, clipped.y, src, TintColor(), mDrawMode);
}

void Graphics::DrawImage(Image* image, int x, int y) {
    if (!image) return;
    BlitClipped(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& srcRect) {
    // A source that is not wholly inside the picture (a negative cel, a bad
    // rectangle from a script) is refused before any pixel is read.
    if (!image || !SourceInside(srcRect, image->GetWidth(), image->GetHeight())) return;
    BlitClipped(image, x, y, srcRect);
}

void Graphics::DrawImage(Image* image, int x, int y, int width, int height) {
    if (!image) return;
    DrawImage(image, Rect(x, y, width, height), Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void Graphics::DrawImage(Image* image, const Rect& destRect, const Rect& srcRect) {
    DrawImageFlipped(image, destRect, srcRect, false);
}

void Graphics::DrawImageFlipped(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror) {
    if (!image || !SourceInside(srcRect, image->GetWidth(), image->GetHeight()) || IsEmpty(destRect)) return;
    const Rect dest(TruncToInt(double(destRect.x) + mTransX), TruncToInt(double(destRect.y) + mTransY), destRect.width,
                    destRect.height);
    if (mirror)
        mDestImage->BlitStretchedMirrored(image, dest, srcRect, mClipRect, TintColor(), mDrawMode, mQuickScaling);
    else
        mDestImage->BlitStretched(image, dest, srcRect, mClipRect, TintColor(), mDrawMode, mQuickScaling);
}

void Graphics::DrawImageAtFloat(Image* image, float x, float y) {
    if (!image) return;
    DrawImageAtFloat(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void Graphics::DrawImageAtFloat(Image* image, float x, float y, const Rect& srcRect) {
    if (!image || !SourceInside(srcRect, image->GetWidth(), image->GetHeight())) return;
    mDestImage->BlitAtFloat(image, x + mTransX, y + mTransY, srcRect, mClipRect, TintColor(), mDrawMode);
}

void Graphics::DrawImageAtAngle(Image* image, float x, float y, double angle, float centerX, float centerY) {
    if (!image) return;
    DrawImageAtAngle(image, x, y, angle, centerX, centerY, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void Graphics::DrawImageAtAngle(Image* image, float x, float y, double angle, float centerX, float centerY,
                                const Rect& srcRect) {
    if (!image || !SourceInside(srcRect, image->GetWidth(), image->GetHeight())) return;
    mDestImage->BlitRotated(image, x + mTransX, y + mTransY, srcRect, mClipRect, TintColor(), mDrawMode, angle,
                            centerX, centerY);
}

void Graphics::DrawImageAtAngle(Image* image, float x, float y, double angle) {
    if (!image) return;
    DrawImageAtAngle(image, x, y, angle, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

void Graphics::DrawImageAtAngle(Image* image, float x, float y, double angle, const Rect& srcRect) {
    // The centre is halved in integers before it becomes a float.
    DrawImageAtAngle(image, x, y, angle, float(srcRect.width / 2), float(srcRect.height / 2), srcRect);
}

void Graphics::DrawImageAtAngle(Image* image, int x, int y, double angle, int centerX, int centerY,
                                const Rect& srcRect) {
    DrawImageAtAngle(image, float(x), float(y), angle, float(centerX), float(centerY), srcRect);
}

void Graphics::DrawImageAtAngle(Image* image, int x, int y, double angle) {
    DrawImageAtAngle(image, float(x), float(y), angle);
}

void Graphics::DrawImageAtAngle(Image* image, int x, int y, double angle, const Rect& srcRect) {
    DrawImageAtAngle(image, float(x), float(y), angle, srcRect);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& srcRect, float x, float y) {
    if (!image || !SourceInside(srcRect, image->GetWidth(), image->GetHeight())) return;
    mDestImage->BlitMatrix(image, x + mTransX, y + mTransY, matrix, mClipRect, TintColor(), mDrawMode, srcRect,
                           mSmoothSampling);
}

void Graphics::DrawImageTransformed(Image* image, const Transform2D& t, const Rect& srcRect, float x, float y) {
    if (!image) return;
    if (t.mComplex) {
        DrawImageMatrix(image, t.mMatrix, srcRect, x, y);
        return;
    }
    const float hw = float(srcRect.width) * 0.5f;
    const float hh = float(srcRect.height) * 0.5f;
    if (t.mHasRotation) {
        const float cx = hw - t.mTransX1;
        const float cy = hh - t.mTransY1;
        const float px = x + t.mTransX2 - cx + 0.5f;
        const float py = y + t.mTransY2 - cy + 0.5f;
        DrawImageAtAngle(image, TruncToInt(px), TruncToInt(py), double(t.mAngle), TruncToInt(cx), TruncToInt(cy), srcRect);
    } else if (t.mHasScale) {
        const float w2 = hw * t.mScaleX;
        const float h2 = hh * t.mScaleY;
        DrawImage(image,
                  Rect(TruncToInt(x + t.mTransX2 - w2), TruncToInt(y + t.mTransY2 - h2), TruncToInt(2.0f * w2), TruncToInt(2.0f * h2)),
                  srcRect);
    } else {
        const float px = t.mTransX2 + t.mTransX1 + x - hw + 0.5f;
        const float py = t.mTransY2 + t.mTransY1 + y - hh + 0.5f;
        DrawImage(image, TruncToInt(px), TruncToInt(py), srcRect);
    }
}

void Graphics::DrawImageFramed(const Rect& srcRect, const Rect& destRect, Image* image) {
    // Without a middle band there is nothing to tile.
    if (!image || srcRect.width < 1 || srcRect.height < 1) return;
    const int sx = srcRect.x, sy = srcRect.y, sw = srcRect.width, sh = srcRect.height;
    const int dx = destRect.x, dy = destRect.y, dw = destRect.width, dh = destRect.height;
    const int cw = sw / 3, ch = sh / 3;
    const int mw = sw - 2 * cw, mh = sh - 2 * ch;

    // Corners at their natural size.
    DrawImage(image, dx, dy, Rect(sx, sy, cw, ch));
    DrawImage(image, dx + dw - cw, dy, Rect(sx + cw + mw, sy, cw, ch));
    DrawImage(image, dx, dy + dh - ch, Rect(sx, sy + ch + mh, cw, ch));
    DrawImage(image, dx + dw - cw, dy + dh - ch, Rect(sx + cw + mw, sy + ch + mh, cw, ch));

    // Tiles outside the narrowed clips draw nothing; only those that may touch
    // the clip are visited, so a huge destination costs no more than the
    // visible area.
    const int64_t colCount64 = (int64_t(dw) - 2 * cw + mw - 1) / mw;
    const int64_t rowCount64 = (int64_t(dh) - 2 * ch + mh - 1) / mh;
    const int colCount = int(std::clamp<int64_t>(colCount64, 0, INT_MAX));
    const int rowCount = int(std::clamp<int64_t>(rowCount64, 0, INT_MAX));

    {
        // Top and bottom edges.
        Graphics g(*this);
        g.NarrowClip(dx + cw, dy, dw - 2 * cw, dh);
        int first, last;
        TileRange(colCount, double(dx) + cw + g.mTransX, mw, g.mClipRect.x, g.mClipRect.width, first, last);
        if (!IsEmpty(g.mClipRect)) {
            for (int k = first; k < last; ++k) {
                const int tx = dx + cw + k * mw;
                g.DrawImage(image, tx, dy, Rect(sx + cw, sy, mw, ch));
                g.DrawImage(image, tx, dy + dh - ch, Rect(sx + cw, sy + ch + mh, mw, ch));
            }
        }
    }
    {
        // Left and right edges.
        Graphics g(*this);
        g.NarrowClip(dx, dy + ch, dw, dh - 2 * ch);
        int first, last;
        TileRange(rowCount, double(dy) + ch + g.mTransY, mh, g.mClipRect.y, g.mClipRect.height, first, last);
        if (!IsEmpty(g.mClipRect)) {
            for (int k = first; k < last; ++k) {
                const int ty = dy + ch + k * mh;
                g.DrawImage(image, dx, ty, Rect(sx, sy + ch, cw, mh));
                g.DrawImage(image, dx + dw - cw, ty, Rect(sx + cw + mw, sy + ch, cw, mh));
            }
        }
    }
    {
        // Centre: columns outside, rows inside.
        Graphics g(*this);
        g.NarrowClip(dx + cw, dy + ch, dw - 2 * cw, dh - 2 * ch);
        int colFirst, colLast, rowFirst, rowLast;
        TileRange(colCount, double(dx) + cw + g.mTransX, mw, g.mClipRect.x, g.mClipRect.width, colFirst, colLast);
        TileRange(rowCount, double(dy) + ch + g.mTransY, mh, g.mClipRect.y, g.mClipRect.height, rowFirst, rowLast);
        if (!IsEmpty(g.mClipRect)) {
            for (int i = colFirst; i < colLast; ++i)
                for (int j = rowFirst; j < rowLast; ++j)
                    g.DrawImage(image, dx + cw + i * mw, dy + ch + j * mh, Rect(sx + cw, sy + ch, mw, mh));
        }
    }
}

void Graphics::DrawImageFramed(const Rect& destRect, Image* image) {
    if (!image) return;
    DrawImageFramed(Rect(0, 0, image->GetWidth(), image->GetHeight()), destRect, image);
}

// ---------------------------------------------------------------------------
// Text

void Graphics::DrawString(const std::string& text, int x, int y) {
    if (!mFont) return;
    if (mColor == Color(0, 0, 0, 0))
        mFont->DrawStringPlain(this, x, y, text, mClipRect);
    else
        mFont->DrawString(this, x, y, text, mColor, mClipRect);
}

int Graphics::StringWidth(const std::string& text) { return mFont ? mFont->StringWidth(text) : 0; }

void Graphics::DrawRun(const std::string& run, int x, int y) {
    if (run.empty()) return;
    DrawString(run, x, y);
}

int Graphics::DrawColoredString(const std::string& text, int x, int y, int width, int justification, bool draw,
                                int start, int length) {
    if (draw && (justification == 0 || justification == 1)) {
        const int w = DrawColoredString(text, x, y, width, -1, false, start, length);
        if (justification == 0)
            x += int((int64_t(width) - w) / 2);
        else
            x += width - w;
    }

    const int textLength = int(std::min<size_t>(text.size(), INT_MAX));
    if (start < 0) start = 0;
    int end = textLength;
    if (length >= 0 && int64_t(start) + length <= textLength) end = start + length;

    std::string run;
    int advance = 0;
    int i = start;
    while (i < end) {
        const char c = text[size_t(i)];
        if (c != '^' || !mColorCodes) {
            run += c;
            ++i;
            continue;
        }
        // A caret too close to the end to start a whole code ends the text.
        if (i > end - 8) break;
        if (text[size_t(i) + 1] == '^') {
            run += '^';
            i += 2;
            continue;
        }
        int rgb = 0;
        for (int k = 1; k <= 6; ++k) rgb = (rgb << 4) | HexDigit(text[size_t(i + k)]);
        if (draw && mFont) {
            DrawRun(run, x + advance, y);
            mColor.red = (rgb >> 16) & 0xFF;
            mColor.green = (rgb >> 8) & 0xFF;
            mColor.blue = rgb & 0xFF;
        }
        advance += StringWidth(run);
        run.clear();
        // The caret, six digits and the closing character, whatever it is.
        i += 8;
    }
    if (draw && mFont) DrawRun(run, x + advance, y);
    advance += StringWidth(run);
    return advance;
}

int Graphics::DrawWrappedString(const Rect& rect, const std::string& text, int lineSpacing, int justification,
                                int* widest) {
    if (!mFont) {
        if (widest) *widest = 0;
        return 0;
    }
    const Color savedColor = mColor;
    int y0 = mFont->GetAscent() - mFont->GetAscentPadding();
    const int s = lineSpacing == -1 ? mFont->GetLineSpacing() : lineSpacing;
    const int textLength = int(std::min<size_t>(text.size(), INT_MAX));

    int lineStart = 0;
    int breakAt = -1;
    int64_t lineWidth = 0;
    char previous = 0;
    int widestLine = 0;
    int i = 0;
    while (i < textLength) {
        char c = text[size_t(i)];
        // Where the measured character begins: the first caret of a pair.
        const int charStart = i;
        if (c == '^' && mColorCodes && i + 1 < textLength) {
            if (text[size_t(i) + 1] == '^') {
                ++i;
            } else {
                i += 8;
                continue;
            }
        }
        if (c == ' ') {
            breakAt = i;
        } else if (c == '\n') {
            breakAt = i;
            lineWidth = int64_t(rect.width) + 1;  // this character ends the line
        }
        lineWidth += mFont->CharWidthKern(c, previous);
        previous = c;
        if (lineWidth <= rect.width) {
            ++i;
            continue;
        }

        int lineEnd;
        if (breakAt >= 0) {
            lineEnd = breakAt;
            i = breakAt + 1;
            if (c != '\n')
                while (i < textLength && text[size_t(i)] == ' ') ++i;
        } else if (charStart == lineStart) {
            // Every line holds at least one character.
            ++i;
            lineEnd = i;
        } else {
            // The overflowing character begins the next line; a doubled caret
            // stays whole so that its second half never starts a colour code.
            i = charStart;
            lineEnd = i;
        }
        const int w = DrawColoredString(text, rect.x, rect.y + y0, rect.width, justification, true, lineStart,
                                        lineEnd - lineStart);
        widestLine = std::max(widestLine, w);
        y0 += s;
        lineStart = i;
        breakAt = -1;
        lineWidth = 0;
        previous = 0;
    }
    if (lineStart < textLength) {
        const int w = DrawColoredString(text, rect.x, rect.y + y0, rect.width, justification, true, lineStart, -1);
        widestLine = std::max(widestLine, w);
        y0 += s;
    }
    mColor = savedColor;
    if (widest) *widest = widestLine;
    return mFont->GetDescent() + y0 - s;
}

int Graphics::GetWrappedStringHeight(int width, const std::string& text, int lineSpacing, int* widest) {
    Graphics measure(nullptr);
    measure.mFont = mFont;
    // Measured as this context would draw it: a context that shows codes as
    // plain text must measure them as plain text too.
    measure.mColorCodes = mColorCodes;
    return measure.DrawWrappedString(Rect(0, 0, width, 0), text, lineSpacing, -1, widest);
}

}  // namespace Brisk

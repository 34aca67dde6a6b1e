/*
 * Implements per-widget behaviour on top of the container tree: visibility, a colour table,
 * activity, placement, coordinate conversion, click-code translation, and small text and digit
 * drawing helpers. State changes report through Invalidate or InvalidateArea, so the parent's
 * repaint tracking sees them. Changes that can alter what lies under the pointer then ask the
 * manager to recheck hover. The press and release hooks turn the input layer's click code into a
 * button and count before calling the button hooks that subclasses override.
 */
#include "engine/app/Widget.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/app/WidgetManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

namespace Brisk {

namespace {
// Opaque black. SetColorAt pads new slots with it, and ColorAt returns it for any index outside
// the table; it has static storage, so ColorAt can hand out a reference to it.
const Color kDefaultColor(0, 0, 0, 255);
}  // namespace

// Code 3 is tested first because the non-negative branch would otherwise take it as a triple left
// click; code 0 falls into that branch as (left, 0).
void ClickCodeToButton(int code, int& button, int& clickCount) {
    if (code == 3) {
        button = BUTTON_MIDDLE;
        clickCount = 1;
    } else if (code >= 0) {
        button = BUTTON_LEFT;
        clickCount = code;
    } else {
        button = BUTTON_RIGHT;
        clickCount = -code;
    }
}

// Detaching here lets the parent drop this widget from its list and the manager forget it while
// the object is still a Widget. The base destructor then releases this widget's own children.
Widget::~Widget() {
    if (mParent) mParent->DetachChild(this);
}

void Widget::SetShown(bool shown) {
    if (shown == mShown) return;
    mShown = shown;
    // Showing marks the widget itself, while hiding marks its area so the widgets behind it
    // repaint. Hover is rechecked after the flag changes because the widget under the pointer may
    // now be a different one.
    if (shown)
        Invalidate();
    else
        InvalidateArea();
    if (mManager) mManager->RecheckHover();
}

void Widget::AssignColors(const int (*rows)[4], int count) {
    // Clearing first leaves the table with exactly count entries. Each SetColorAt also
    // invalidates, and the final Invalidate still runs when count is zero.
    mColors.clear();
    for (int i = 0; i < count; ++i) SetColorAt(i, Color(rows[i][0], rows[i][1], rows[i][2], rows[i][3]));
    Invalidate();
}

void Widget::AssignColors(const int (*rows)[3], int count) {
    mColors.clear();
    for (int i = 0; i < count; ++i) SetColorAt(i, Color(rows[i][0], rows[i][1], rows[i][2], 255));
    Invalidate();
}

// Negative indices are ignored. An index past the end grows the table and fills the gap with
// kDefaultColor: with 2 colours, setting index 4 makes slots 2 and 3 black and slot 4 the given
// colour.
void Widget::SetColorAt(int index, const Color& color) {
    if (index < 0) return;
    if (size_t(index) >= mColors.size()) mColors.resize(size_t(index) + 1, kDefaultColor);
    mColors[size_t(index)] = color;
    Invalidate();
}

Color Widget::ColorAtOr(int index, const Color& fallback) const {
    // Returns by value, so a temporary fallback is fine here, unlike ColorAt, which returns a
    // reference.
    if (index < 0 || size_t(index) >= mColors.size()) return fallback;
    return mColors[size_t(index)];
}

const Color& Widget::ColorAt(int index) const {
    if (index < 0 || size_t(index) >= mColors.size()) return kDefaultColor;
    return mColors[size_t(index)];
}

void Widget::SetInactive(bool inactive) {
    if (inactive == mInactive) return;
    mInactive = inactive;
    // A widget being deactivated is removed from the manager before the repaint. When it becomes
    // active again and the last pointer position lies inside its local bounds, that position is
    // fed to TrackPointer again.
    if (inactive && mManager) mManager->ForgetWidget(this);
    Invalidate();
    if (!inactive && mManager) {
        WidgetManager* manager = mManager;
        int lx = 0, ly = 0;
        // ScreenToLocal subtracts the positions of this widget and every ancestor: a pointer at
        // (110, 50) over a widget at (100, 40) whose root sits at (0, 0) gives (10, 10), which is
        // inside a 20 by 20 widget.
        ScreenToLocal(manager->GetLastPointerX(), manager->GetLastPointerY(), lx, ly);
        if (lx >= 0 && ly >= 0 && lx < mWidth && ly < mHeight)
            manager->TrackPointer(manager->GetLastPointerX(), manager->GetLastPointerY());
    }
}

void Widget::ApplyHoverCursor(bool hovered) {
    // Cursor kind 1 while hovered and 0 otherwise; nothing happens without a manager or a host.
    if (mManager && mManager->GetHost()) mManager->GetHost()->SetCursorKind(hovered ? 1 : 0);
}

void Widget::Reposition(const Rect& rect) { Reposition(rect.x, rect.y, rect.width, rect.height); }

void Widget::Reposition(int x, int y, int width, int height) {
    // Unchanged bounds return early with no repaint. The old area is marked before the fields
    // change, so the region the widget leaves is repainted.
    if (x == mX && y == mY && width == mWidth && height == mHeight) return;
    InvalidateArea();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    // The mark set for the old place would stop the invalidation of the new
    // place early, and widgets in front of the new place would then be
    // painted over. Invalidate the new place in full.
    mInvalidated = false;
    Invalidate();
    // The widget may have moved under the pointer or away from it.
    if (mManager) mManager->RecheckHover();
}

void Widget::MoveTo(int x, int y) { Reposition(x, y, mWidth, mHeight); }

// Adds the offset of this widget and of every ancestor, including the root's own position: (5, 5)
// in a widget at (10, 20) whose parent, a root, is at (100, 0) gives (115, 25). ScreenToLocal is
// the exact inverse.
void Widget::LocalToScreen(int x, int y, int& outX, int& outY) const {
    for (const WidgetContainer* c = this; c; c = c->GetParent()) {
        x += c->GetX();
        y += c->GetY();
    }
    outX = x;
    outY = y;
}

void Widget::ScreenToLocal(int x, int y, int& outX, int& outY) const {
    for (const WidgetContainer* c = this; c; c = c->GetParent()) {
        x -= c->GetX();
        y -= c->GetY();
    }
    outX = x;
    outY = y;
}

void Widget::OnPress(int x, int y, int clickCode) {
    int button = 0, count = 0;
    ClickCodeToButton(clickCode, button, count);
    OnButtonDown(x, y, button, count);
}

void Widget::OnRelease(int x, int y, int clickCode) {
    // OnReleaseAt runs before the button hook, with the same coordinates.
    OnReleaseAt(x, y);
    int button = 0, count = 0;
    ClickCodeToButton(clickCode, button, count);
    OnButtonUp(x, y, button, count);
}

Rect Widget::DrawCenteredShadowLine(Graphics* g, int y, const std::string& text, const Color& color,
                                    const Color& shadowColor, int shadowX, int shadowY) {
    const int width = g->StringWidth(text);
    // A 100-wide widget with 40-wide text gives x = 30. For a shadow of (2, -1), baseline 50,
    // ascent 10 and height 14, the result is Rect(30, 39, 42, 15): only negative offsets move the
    // corner, and each offset widens the box by its size.
    const int x = (mWidth - width) / 2;
    g->SetColor(shadowColor);
    g->DrawString(text, x + shadowX, y + shadowY);
    g->SetColor(color);
    g->DrawString(text, x, y);
    Font* font = g->GetFont();
    // Without a font, the rectangle has zero height and its top sits on the baseline.
    const int ascent = font ? font->GetAscent() : 0;
    const int height = font ? font->GetHeight() : 0;
    return Rect(x + std::min(shadowX, 0), y + std::min(shadowY, 0) - ascent, width + std::abs(shadowX),
                height + std::abs(shadowY));
}

Rect Widget::DrawCenteredLine(Graphics* g, int y, const std::string& text) {
    const int width = g->StringWidth(text);
    const int x = (mWidth - width) / 2;
    g->DrawString(text, x, y);
    Font* font = g->GetFont();
    const int ascent = font ? font->GetAscent() : 0;
    const int height = font ? font->GetHeight() : 0;
    return Rect(x, y - ascent, width, height);
}

int Widget::DrawCodedText(Graphics* g, const std::string& text, int x, int y, int width, int justification,
                          bool draw, int start, int length) {
    // The context's colour-code setting is saved and restored around the call, so callers see it
    // unchanged.
    const bool codes = g->GetColorCodes();
    g->SetColorCodes(true);
    const int result = g->DrawColoredString(text, x, y, width, justification, draw, start, length);
    g->SetColorCodes(codes);
    return result;
}

int Widget::DrawWrappedText(Graphics* g, const Rect& rect, const std::string& text, int lineSpacing,
                            int justification, int* widest) {
    const bool codes = g->GetColorCodes();
    g->SetColorCodes(true);
    const int result = g->DrawWrappedString(rect, text, lineSpacing, justification, widest);
    g->SetColorCodes(codes);
    return result;
}

int Widget::WrappedTextHeight(Graphics* g, int width, const std::string& text, int lineSpacing, int* widest) {
    // Passes straight through and, unlike the drawing helpers, leaves the colour-code setting
    // alone.
    return g->GetWrappedStringHeight(width, text, lineSpacing, widest);
}

// Zero and negative values count as 1 digit; 1000 divides three times and gives 4.
int Widget::DigitCount(int n) {
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

void Widget::DrawDigitStrip(Graphics* g, int value, int x, int y, Image* strip, int spacing) {
    if (!g || !strip || value < 0) return;
    // A strip narrower than 10 pixels gives a cell width of 0 and draws nothing.
    const int cellWidth = strip->GetWidth() / 10;
    if (cellWidth <= 0) return;
    const int digits = DigitCount(value);
    int divisor = 1;
    // The divisor starts at the highest power of ten in the value: for 305 it is 100, so the
    // digits come out 3, 0, 5.
    for (int i = 1; i < digits; ++i) divisor *= 10;
    for (; divisor > 0; divisor /= 10) {
        const int digit = (value / divisor) % 10;
        // Each digit draws through its own context clipped to one cell, with the strip shifted
        // left by digit × cellWidth so that only that digit's cell shows.
        Graphics cell(*g);
        cell.NarrowClip(x, y, cellWidth, strip->GetHeight());
        cell.DrawImage(strip, x - digit * cellWidth, y);
        x += cellWidth + spacing;
    }
}

bool Widget::ContainsPoint(int x, int y) const {
    // The sums are 64-bit so that a right or bottom edge near INT_MAX cannot wrap. The right and
    // bottom edges themselves are outside.
    return x >= mX && y >= mY && int64_t(x) < int64_t(mX) + mWidth && int64_t(y) < int64_t(mY) + mHeight;
}

Rect Widget::InnerBounds() const {
    // The insets are not clamped, so insets larger than the size give a negative width or height.
    return Rect(mX + mInsetLeft, mY + mInsetTop, mWidth - mInsetLeft - mInsetRight,
                mHeight - mInsetTop - mInsetBottom);
}

void Widget::SetInsets(int left, int top, int right, int bottom) {
    // Stores the insets only, with no repaint; the hit test reads them through InnerBounds on its
    // next call.
    mInsetLeft = left;
    mInsetTop = top;
    mInsetRight = right;
    mInsetBottom = bottom;
}

}  // namespace Brisk

#pragma once
// An engine widget: a container with bounds, visibility, colours, focus and
// the input hooks that subclasses override. Widgets become part of the tree
// through AppendChild and leave it through DetachChild; whoever created a
// widget deletes it (a widget still in a tree detaches itself when deleted).
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "engine/app/WidgetContainer.h"

namespace Brisk {

class Image;

// Mouse buttons as the code-taking hooks report them.
enum WidgetButton {
    BUTTON_LEFT = 0,
    BUTTON_RIGHT = 1,
    BUTTON_MIDDLE = 2,
};

// Click codes from the input layer: 1 left, 2 left double click, -1 right,
// -2 right double click, 3 middle. Code 3 gives (middle, 1); codes of 0 or
// more give (left, code); negative codes give (right, -code).
void ClickCodeToButton(int code, int& button, int& clickCount);

class Widget : public WidgetContainer {
public:
    Widget() = default;
    // Detaches the widget when it is still in a tree.
    ~Widget() override;

    // ---- Virtual operations
    virtual void SetShown(bool shown);
    // Rows of red, green, blue, alpha (or red, green, blue with alpha 255).
    virtual void AssignColors(const int (*rows)[4], int count);
    virtual void AssignColors(const int (*rows)[3], int count);
    virtual void SetColorAt(int index, const Color& color);
    virtual Color ColorAtOr(int index, const Color& fallback) const;
    virtual const Color& ColorAt(int index) const;
    virtual void SetInactive(bool inactive);
    virtual void ApplyHoverCursor(bool hovered);
    virtual void Reposition(const Rect& rect);
    virtual void Reposition(int x, int y, int width, int height);
    virtual void MoveTo(int x, int y);
    virtual void LocalToScreen(int x, int y, int& outX, int& outY) const;
    virtual void ScreenToLocal(int x, int y, int& outX, int& outY) const;
    virtual bool AcceptsFocus() { return false; }
    virtual void OnFocusGained() { mHasFocus = true; }
    virtual void OnFocusLost() { mHasFocus = false; }
    virtual void OnChar(char /*character*/) {}
    virtual void OnKeyPressed(int /*keyCode*/) {}
    virtual void OnKeyReleased(int /*keyCode*/) {}
    virtual void OnPointerEnter() {}
    virtual void OnPointerLeave() {}
    virtual void OnPointerMove(int /*x*/, int /*y*/) {}
    virtual void OnButtonDown(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/) {}
    virtual void OnPress(int x, int y, int clickCode);
    virtual void OnButtonUp(int /*x*/, int /*y*/, int /*button*/, int /*clickCount*/) {}
    virtual void OnRelease(int x, int y, int clickCode);
    virtual void OnReleaseAt(int /*x*/, int /*y*/) {}
    virtual void OnPointerDrag(int /*x*/, int /*y*/) {}
    virtual void OnWheel(int /*delta*/) {}
    // A per-pixel refinement of the hit test (local coordinates).
    virtual bool HitsPoint(int /*x*/, int /*y*/) { return true; }
    // Draws the text centred in the widget's width with its baseline at y,
    // first in the shadow colour moved by the offset, then in the colour.
    // Returns the rectangle both cover.
    virtual Rect DrawCenteredShadowLine(Graphics* g, int y, const std::string& text, const Color& color,
                                        const Color& shadowColor, int shadowX, int shadowY);
    // The text centred in the widget's width in the context's colour.
    virtual Rect DrawCenteredLine(Graphics* g, int y, const std::string& text);
    // The context's colour-coded and word-wrapped text drawing with colour
    // codes on for the call.
    virtual int DrawCodedText(Graphics* g, const std::string& text, int x, int y, int width, int justification,
                              bool draw = true, int start = 0, int length = -1);
    virtual int DrawWrappedText(Graphics* g, const Rect& rect, const std::string& text, int lineSpacing = -1,
                                int justification = -1, int* widest = nullptr);
    virtual int WrappedTextHeight(Graphics* g, int width, const std::string& text, int lineSpacing = -1,
                                  int* widest = nullptr);
    // Decimal digits of n: 1 below 10, one more for every further power of ten.
    virtual int DigitCount(int n);
    // Draws the value's digits from a strip of the ten digits 0..9 side by
    // side. A negative value has no picture in the strip and draws nothing.
    virtual void DrawDigitStrip(Graphics* g, int value, int x, int y, Image* strip, int spacing);
    // (x, y) in the parent's coordinates lies inside the bounds.
    virtual bool ContainsPoint(int x, int y) const;
    // The bounds shrunk by the insets.
    virtual Rect InnerBounds() const;

    // ---- State
    bool IsShown() const { return mShown; }
    bool IsPointerVisible() const { return mPointerVisible; }
    void SetPointerVisible(bool on) { mPointerVisible = on; }
    bool IsInactive() const { return mInactive; }
    bool HasFocus() const { return mHasFocus; }
    bool IsPressed() const { return mIsPressed; }
    bool IsHovered() const { return mIsHovered; }
    bool IsNotOpaque() const { return mNotOpaque; }
    void SetNotOpaque(bool on) { mNotOpaque = on; }
    bool HasHoverCursor() const { return mHoverCursor; }
    void SetHoverCursor(bool on) { mHoverCursor = on; }
    void SetInsets(int left, int top, int right, int bottom);
    const std::vector<Color>& GetColors() const { return mColors; }

protected:
    friend class WidgetManager;

    bool mShown = true;
    bool mPointerVisible = true;
    bool mInactive = false;
    bool mHasFocus = false;
    bool mIsPressed = false;
    bool mIsHovered = false;
    bool mNotOpaque = false;
    std::vector<Color> mColors;
    int mInsetLeft = 0;
    int mInsetTop = 0;
    int mInsetRight = 0;
    int mInsetBottom = 0;
    bool mHoverCursor = false;
};

}  // namespace Brisk

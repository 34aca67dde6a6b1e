#pragma once
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"

// The transforms of matrix copies (engine/graphics/Matrix3x3.h,
// engine/graphics/Transform2D.h).
struct Matrix3x3;
class Transform2D;

namespace Brisk {

class Font;
class Image;

// The copyable drawing state: where drawing goes and how. Copying shares the
// image and the font; neither is owned.
class GraphicsState {
public:
    // The destination; never null (a context made without an image draws into
    // the shared empty image).
    Image* mDestImage = nullptr;
    // Added to every position before clipping.
    float mTransX = 0.0f;
    float mTransY = 0.0f;
    // In destination pixels, i.e. already translated.
    Rect mClipRect;
    // Colour of fills, outlines, lines and text; tint of images when tinting is on.
    Color mColor = Color(0, 0, 0, 255);
    Font* mFont = nullptr;
    // Handed to every image operation: 0 normal (alpha blend), 1 additive.
    int mDrawMode = 0;
    // Images are drawn multiplied by the colour.
    bool mTintImages = false;
    // Stretched copies take their fast path.
    bool mQuickScaling = false;
    // "^RRGGBB^" colour codes and doubled carets in strings are interpreted.
    bool mColorCodes = true;
    // Matrix copies filter linearly.
    bool mSmoothSampling = false;
};

// The drawing context through which all 2-D drawing passes. Every request is
// translated, clipped and handed to one drawing operation of the destination
// image, which does the pixel work. Text goes through the current font.
//
// Integer positions are added to the float translation and the sum is
// truncated toward zero; float positions keep the float sum. Widths and
// heights are never translated or scaled.
class Graphics : public GraphicsState {
public:
    // A context on `image` (null: the shared empty image, which clips every
    // drawing away while text measuring still works). The clip is the whole
    // image; the stack of saved states is empty.
    explicit Graphics(Image* image = nullptr);
    // Copies the state of `other`; the stack starts empty.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    // Frees the saved states, never the image or the font.
    virtual ~Graphics();

    // A new context with this one's state, owned by the caller.
    Graphics* Create();

    // The 0 x 0 image a context made without an image draws into.
    static Image* GetEmptyImage();

    // --- state ---
    void SetFont(Font* font) { mFont = font; }
    Font* GetFont() const { return mFont; }
    void SetColor(const Color& color) { mColor = color; }
    const Color& GetColor() const { return mColor; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    int GetDrawMode() const { return mDrawMode; }
    void SetTintImages(bool on) { mTintImages = on; }
    bool GetTintImages() const { return mTintImages; }
    void SetQuickScaling(bool on) { mQuickScaling = on; }
    bool GetQuickScaling() const { return mQuickScaling; }
    void SetSmoothSampling(bool on) { mSmoothSampling = on; }
    bool GetSmoothSampling() const { return mSmoothSampling; }
    void SetColorCodes(bool on) { mColorCodes = on; }
    bool GetColorCodes() const { return mColorCodes; }
    Image* GetDestImage() const { return mDestImage; }
    const Rect& GetClipRect() const { return mClipRect; }
    float GetTransX() const { return mTransX; }
    float GetTransY() const { return mTransY; }

    void Translate(int dx, int dy);
    void TranslateF(float dx, float dy);
    // The clip becomes its intersection with the translated rectangle. Nothing
    // widens the clip except RestoreState.
    void NarrowClip(int x, int y, int width, int height);
    void NarrowClip(const Rect& rect);

    // Pushes a copy of the state.
    void SaveState();
    // Pops the last saved state into the current one; nothing on an empty stack.
    void RestoreState();
    // Number of saved states.
    size_t GetStateDepth() const { return mStateStack.size(); }

    // --- shapes (nothing when the colour's alpha is 0, except lines) ---
    void FillRect(int x, int y, int width, int height);
    void FillRect(const Rect& rect);
    // Outline covering width + 1 by height + 1 pixels.
    void DrawRect(int x, int y, int width, int height);
    void DrawRect(const Rect& rect);
    void DrawLine(int x1, int y1, int x2, int y2);

    // --- images ---
    // The whole image, unstretched.
    void DrawImage(Image* image, int x, int y);
    // Part of the image, unstretched; nothing when the source rectangle is not
    // wholly inside the image.
    void DrawImage(Image* image, int x, int y, const Rect& srcRect);
    // The whole image stretched into (x, y, width, height).
    void DrawImage(Image* image, int x, int y, int width, int height);
    // Part of the image stretched into the destination rectangle.
    void DrawImage(Image* image, const Rect& destRect, const Rect& srcRect);
    // Stretched, and mirrored left to right when `mirror` is set.
    void DrawImageFlipped(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror);
    // At a sub-pixel position.
    void DrawImageAtFloat(Image* image, float x, float y);
    void DrawImageAtFloat(Image* image, float x, float y, const Rect& srcRect);
    // Rotated by `angle` (radians, counter-clockwise on screen) about the centre
    // (relative to the source's top-left); the top-left lies at x, y before
    // rotation. Without a centre the source's middle is used.
    void DrawImageAtAngle(Image* image, float x, float y, double angle, float centerX, float centerY);
    void DrawImageAtAngle(Image* image, float x, float y, double angle, float centerX, float centerY,
                          const Rect& srcRect);
    void DrawImageAtAngle(Image* image, float x, float y, double angle);
    void DrawImageAtAngle(Image* image, float x, float y, double angle, const Rect& srcRect);
    void DrawImageAtAngle(Image* image, int x, int y, double angle, int centerX, int centerY,
                          const Rect& srcRect);
    void DrawImageAtAngle(Image* image, int x, int y, double angle);
    void DrawImageAtAngle(Image* image, int x, int y, double angle, const Rect& srcRect);
    // Through a matrix, the source centred on (x, y).
    void DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& srcRect, float x, float y);
    // The source centred on (x, y) and moved by the transform; simple
    // transforms use rotated, stretched or plain copies.
    void DrawImageTransformed(Image* image, const Transform2D& transform, const Rect& srcRect, float x, float y);
    // A frame of nine parts: corners at their own size, edges and centre tiled.
    void DrawImageFramed(const Rect& srcRect, const Rect& destRect, Image* image);
    void DrawImageFramed(const Rect& destRect, Image* image);

    // --- text (x is the left end, y the baseline) ---
    // In the colour, or in the font's own colours when the colour is 0,0,0,0.
    void DrawString(const std::string& text, int x, int y);
    int StringWidth(const std::string& text);
    // Width of the characters start .. start + length - 1 (a negative length,
    // or one past the end, means up to the end), drawn when `draw` is set.
    // Justification -1 left, 0 centred in `width`, 1 right-aligned; other
    // values act as -1. After drawing, the colour of the last code met stays.
    int DrawColoredString(const std::string& text, int x, int y, int width, int justification, bool draw = true,
                          int start = 0, int length = -1);
    // The text broken into lines within the rectangle's width, the first
    // baseline at ascent - ascent padding below its top. Line spacing -1 is the
    // font's. Returns the height used; `widest` receives the widest line.
    int DrawWrappedString(const Rect& rect, const std::string& text, int lineSpacing = -1, int justification = -1,
                          int* widest = nullptr);
    // The height DrawWrappedString would return for (0, 0, width, 0); nothing
    // is drawn.
    int GetWrappedStringHeight(int width, const std::string& text, int lineSpacing = -1, int* widest = nullptr);

private:
    // The tint handed to image operations.
    Color TintColor() const;
    // Unstretched copy of a source rectangle already known to lie in the image.
    void BlitClipped(Image* image, int x, int y, const Rect& srcRect);
    // Draws one run of text as DrawString does.
    void DrawRun(const std::string& run, int x, int y);

    std::vector<GraphicsState> mStateStack;
};

// Restores the state of a context when it leaves scope, normally or by an
// exception. The code that makes it saves the state first:
//     g->SaveState();
//     GraphicsStateGuard guard(g);
class GraphicsStateGuard {
public:
    explicit GraphicsStateGuard(Graphics* g) : mGraphics(g) {}
    ~GraphicsStateGuard() {
        if (mGraphics) mGraphics->RestoreState();
    }
    GraphicsStateGuard(const GraphicsStateGuard&) = delete;
    GraphicsStateGuard& operator=(const GraphicsStateGuard&) = delete;

    Graphics* GetGraphics() const { return mGraphics; }

private:
    Graphics* mGraphics;
};

}  // namespace Brisk

/*
 * Paints a dialog button from its frame picture, or as a plain button without one. The frame goes
 * first, then the label centred over it in label colour 1 when hovered, else 0. A down button
 * shifts the origin by the pressed offset and shifts it back at the end.
 */
#include "engine/app/DialogButton.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"

namespace Brisk {

DialogButton::DialogButton(Image* frameImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mFrameImage(frameImage) {
    SetHoverCursor(true);
    SetColorAt(0, Color(255, 255, 255, 255));
    SetColorAt(1, Color(255, 255, 255, 255));
}

void DialogButton::Paint(Graphics* g) {
    if (!mFrameImage) {
        ButtonWidget::Paint(g);
        return;
    }
    EnsureFont(12);
    const bool down = DownLook();
    const Rect whole(0, 0, mWidth, mHeight);
    bool moved = false;
    // With no source rectangles (a zero-width normal one) the whole picture is framed and shifted
    // together with the label; otherwise only the label moves.
    if (mNormalRect.width != 0) {
        const Rect& source = down ? mDownRect : mIsHovered ? mOverRect : mNormalRect;
        g->DrawImageFramed(source, whole, mFrameImage);
        if (down) {
            g->Translate(mPressedOffsetX, mPressedOffsetY);
            moved = true;
        }
    } else {
        if (down) {
            g->Translate(mPressedOffsetX, mPressedOffsetY);
            moved = true;
        }
        g->DrawImageFramed(whole, mFrameImage);
    }

    Font* font = mFont.get();
    const int ascent = font ? font->GetAscent() : 0;
    const int padding = font ? font->GetAscentPadding() : 0;
    const int labelWidth = font ? font->StringWidth(mLabel) : 0;
    const int x = (mWidth - labelWidth) / 2 + mLabelOffsetX;
    // Example: height 30, ascent 12 and padding 2 give (30 + 12 - 2 - 2 - 1) / 2 = 18 for the
    // baseline.
    const int y = mLabelOffsetY + (mHeight + ascent - ascent / 6 - padding - 1) / 2;
    g->SetFont(font);
    g->SetTintImages(true);
    g->SetColor(ColorAt(mIsHovered ? 1 : 0));
    g->DrawString(mLabel, x, y);
    g->SetTintImages(false);
    if (moved) g->Translate(-mPressedOffsetX, -mPressedOffsetY);
}

}  // namespace Brisk

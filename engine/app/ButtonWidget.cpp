/*
 * Draws a clickable button and reports pointer and press events to a ButtonListener by its id.
 * Paint picks between picture states (normal, over, down, disabled) and, when the button has no
 * pictures and is not frameless, a bevelled grey box, then draws the label. Tick repeats
 * ButtonDownTick while the button is held and fades the over picture in and out through
 * mOverAlpha. The pointer handlers set up that fade and repaint only when hovering changes the
 * look.
 */
#include "engine/app/ButtonWidget.h"

#include <algorithm>

#include "engine/app/BriskAppBase.h"
#include "engine/app/WidgetManager.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/SysFont.h"

namespace Brisk {

namespace {

const Color kBlack(0, 0, 0, 255);
const Color kWhite(255, 255, 255, 255);
const Color kFace(212, 212, 212, 255);
const Color kShade(132, 132, 132, 255);

}  // namespace

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mListener(listener) {
    SetSeeThrough(true);
    SetColorAt(0, kBlack);  // the label
    SetColorAt(1, kBlack);  // the label while hovered or pressed
}

ButtonWidget::~ButtonWidget() = default;

void ButtonWidget::EnsureFont(int pointSize) {
    // The font is made on first paint, and only when there is a label to measure; a font set
    // through SetButtonFont is kept.
    if (!mFont && !mLabel.empty()) mFont = std::make_unique<SysFont>(gBriskApp.load(), "SansSerif", pointSize);
}

void ButtonWidget::DrawStateImage(Graphics* g, Image* image, const Rect& rect, int x, int y) {
    // A state with a non-empty rectangle is cut from the normal picture at that rectangle;
    // otherwise the state's own picture is drawn whole.
    if (rect.width != 0) {
        if (mNormalImage) g->DrawImage(mNormalImage, x, y, rect);
    } else if (image) {
        g->DrawImage(image, x, y);
    }
}

void ButtonWidget::SetButtonFont(Font* font) { mFont.reset(font ? font->Duplicate() : nullptr); }

bool ButtonWidget::IsShownDown() const { return mIsPressed && mIsHovered && !mInactive; }

bool ButtonWidget::HoverChangesLook() const { return mIsPressed || HasOverState() || !(ColorAt(0) == ColorAt(1)); }

void ButtonWidget::Tick() {
    Widget::Tick();
    // Fires on every tick while the button is held with the pointer over it, for auto-repeat.
    if (mIsPressed && mIsHovered && mListener) mListener->ButtonDownTick(mId);
    if (!mIsPressed && !mIsHovered && mOverAlpha > 0.0) {
        // With no fade-out speed the over picture vanishes at once; otherwise it fades, e.g. a
        // speed of 0.25 takes 4 ticks from 1.0.
        mOverAlpha = mFadeOutSpeed > 0.0 ? std::max(0.0, mOverAlpha - mFadeOutSpeed) : 0.0;
        Invalidate();
    } else if (mIsHovered && mFadeInSpeed > 0.0 && mOverAlpha < 1.0) {
        mOverAlpha = std::min(1.0, mOverAlpha + mFadeInSpeed);
        Invalidate();
    }
}

void ButtonWidget::Paint(Graphics* g) {
    if (mHidden) return;
    EnsureFont(10);
    const bool down = DownLook();

    const int labelWidth = mFont ? mFont->StringWidth(mLabel) : 0;
    const int ascent = mFont ? mFont->GetAscent() : 0;
    int x = 0;
    if (mLabelAlignment == LABEL_CENTERED)
        x = (mWidth - labelWidth) / 2;
    else if (mLabelAlignment == LABEL_RIGHT)
        x = mWidth - labelWidth;
    // Places the label's baseline near the vertical middle; e.g. height 20 and ascent 12 give (20
    // - 2 + 12 - 1) / 2 = 14.
    const int y = (mHeight - ascent / 6 + ascent - 1) / 2;
    g->SetFont(mFont.get());

    if (mNormalImage || mDownImage) {
        if (down) {
            // Without a down picture, the over or normal picture is drawn shifted one pixel down
            // and right to look pressed, like the label below.
            if (HasDownState())
                DrawStateImage(g, mDownImage, mDownRect, 0, 0);
            else if (HasOverState())
                DrawStateImage(g, mOverImage, mOverRect, 1, 1);
            else
                DrawStateImage(g, mNormalImage, mNormalRect, 1, 1);
            g->SetColor(ColorAt(1));
            g->DrawString(mLabel, x + 1, y + 1);
            return;
        }
        if (mInactive && HasDisabledState()) {
            DrawStateImage(g, mDisabledImage, mDisabledRect, 0, 0);
        } else if (mOverAlpha > 0.0 && HasOverState()) {
            if (HasNormalState()) DrawStateImage(g, mNormalImage, mNormalRect, 0, 0);
            const bool tinting = g->GetTintImages();
            g->SetTintImages(true);
            // The over picture is blended over the normal one at the fade's opacity; the tint flag
            // is put back afterwards so later drawing is unchanged.
            g->SetColor(Color(255, 255, 255, int(mOverAlpha * 255.0)));
            DrawStateImage(g, mOverImage, mOverRect, 0, 0);
            g->SetTintImages(tinting);
        } else if ((mIsHovered || mIsPressed) && HasOverState()) {
            DrawStateImage(g, mOverImage, mOverRect, 0, 0);
        } else if (HasNormalState()) {
            DrawStateImage(g, mNormalImage, mNormalRect, 0, 0);
        }
    } else if (!mFrameless) {
        const int w = mWidth, h = mHeight;
        g->SetColor(kFace);
        g->FillRect(0, 0, w, h);
        // Light from the top left: the released box has white top and left
        // edges, the pressed one black ones.
        g->SetColor(down ? kBlack : kWhite);
        g->FillRect(0, 0, w - 1, 1);
        g->FillRect(0, 0, 1, h - 1);
        g->SetColor(down ? kWhite : kBlack);
        g->FillRect(0, h - 1, w, 1);
        g->FillRect(w - 1, 0, 1, h);
        g->SetColor(kShade);
        if (down) {
            // Pressed: the grey inner shade goes on the top and left, and the label is drawn
            // black, shifted by one pixel.
            g->FillRect(1, 1, w - 3, 1);
            g->FillRect(1, 1, 1, h - 3);
            g->SetColor(kBlack);
            g->DrawString(mLabel, x + 1, y + 1);
            return;
        }
        g->FillRect(1, h - 2, w - 2, 1);
        g->FillRect(w - 2, 1, 1, h - 2);
    }
    g->SetColor(ColorAt(mIsHovered ? 1 : 0));
    g->DrawString(mLabel, x, y);
}

void ButtonWidget::SetInactive(bool inactive) {
    Widget::SetInactive(inactive);
    // Only a disabled picture changes the look, so only then is a repaint needed.
    if (HasDisabledState()) Invalidate();
}

void ButtonWidget::OnPointerEnter() {
    // Without a fade-in speed, a fade left from the last leave is dropped so the plain hovered
    // branch draws the over picture.
    if (mFadeInSpeed == 0.0 && mOverAlpha > 0.0) mOverAlpha = 0.0;
    if (HoverChangesLook()) Invalidate();
    if (mListener) mListener->ButtonMouseEnter(mId);
}

void ButtonWidget::OnPointerLeave() {
    if (mFadeOutSpeed == 0.0 && mOverAlpha > 0.0) mOverAlpha = 0.0;
    // The fade-out runs from full.
    if (mFadeOutSpeed > 0.0 && mOverAlpha == 0.0) mOverAlpha = 1.0;
    if (HoverChangesLook()) Invalidate();
    if (mListener) mListener->ButtonMouseLeave(mId);
}

void ButtonWidget::OnPointerMove(int x, int y) {
    if (mListener) mListener->ButtonMouseMove(mId, x, y);
}

void ButtonWidget::OnPress(int x, int y, int clickCode) {
    Widget::OnPress(x, y, clickCode);
    if (mListener) mListener->ButtonPress(mId, clickCode);
    Invalidate();
}

void ButtonWidget::OnReleaseAt(int /*x*/, int /*y*/) {
    // Only a release over the button counts, and only while the program has
    // the focus (a release that comes with losing it does not).
    if (mIsHovered && mManager && mManager->AppHasFocus() && mListener) mListener->ButtonDepress(mId);
    // Repaints on any release so the pressed look goes away even when no depress is reported.
    Invalidate();
}

}  // namespace Brisk

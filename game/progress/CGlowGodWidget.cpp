/*
 * Drives a god's glow picture from pointer hover and scripted flashes. UpdateF turns hover time or
 * flash time into an alpha and stores it in the picture's colour, Draw paints only that picture,
 * and the mouse handlers keep mHovered current and tell the parent. Hover and flash share that one
 * alpha: while a flash runs, mGlowLevel is zeroed and hover is ignored, so after a flash the hover
 * glow starts again from nothing. Flash and DisableGlow only set timer fields, and the picture
 * changes on the next UpdateF.
 */
#include "game/progress/CGlowGodWidget.h"

#include <algorithm>
#include <cmath>

#include "engine/base/TruncToInt.h"
#include "engine/graphics/Graphics.h"
#include "framework/gui/CCursorManager.h"

namespace k7 {

namespace {

constexpr int kHandCursor = 1;
// The flash's half turn: 3.1415, a little short of pi. The sine is taken in
// float, which gives the full 255 at the peak of a flash.
constexpr float kHalfTurn = 3.1415f;

}  // namespace

const std::string CGlowGodWidget::kTypeId = "CGlowGodWidget";

CGlowGodWidget::CGlowGodWidget() : CWidgetComposition("", 0), mGlow(wv::gui::CImage(), "", 0) {}

CGlowGodWidget::CGlowGodWidget(const wv::gui::CLoader::CTemplate* t) : CGlowGodWidget() {
    CGlowGodWidget::LoadFromTemplate(t);
}

CGlowGodWidget::~CGlowGodWidget() = default;

const std::string& CGlowGodWidget::GetTypeId() const { return kTypeId; }

void CGlowGodWidget::LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) {
    if (!t) return;
    std::string image;
    t->FindAttribute("image", image);
    mGlow.SetImage(image);
    const wv::gui::CIntVector size = mGlow.GetImage().GetImageSize();
    Resize(float(size.x), float(size.y));
    t->GetFloatValue("over_glow_time", mOverGlowTime);
    CWidgetComposition::LoadFromTemplate(t);
}

void CGlowGodWidget::Resize(float newWidth, float newHeight) {
    CWidgetComposition::Resize(newWidth, newHeight);
    // Keeps the glow picture the same size as the widget, so the glow always covers it.
    mGlow.Resize(newWidth, newHeight);
}

void CGlowGodWidget::Flash(float period, bool eternal) {
    // An infinite period would hold the god in a flash that never ends and
    // never shows; NaN would stand for no flash and spoil the timer.
    if (!std::isfinite(period)) return;
    // mFlashPeriod above 0 marks a running flash; the negated test also takes a NaN period as
    // none.
    if (!(mFlashPeriod > 0.0f)) {
        mFlashTimer = period;
        mFlashPeriod = period;
        mEternal = eternal;
        return;
    }
    if (!eternal) return;
    // The timer is rescaled to keep its phase: timer 50 of period 200, with an eternal request for
    // period 400, gives timer 100, still a quarter of the way through.
    mFlashTimer = mFlashTimer / mFlashPeriod * period;
    mFlashPeriod = period;
    mEternal = true;
}

void CGlowGodWidget::DisableGlow(bool disabled) {
    mGlowDisabled = disabled;
    // Disabling also ends any running flash; the hover glow then falls from its current level,
    // because rising is false.
    if (disabled) {
        mFlashPeriod = 0.0f;
        mFlashTimer = 0.0f;
    }
}

void CGlowGodWidget::UpdateF(float elapsed) {
    mGlow.Update(elapsed);  // the glow picture's animation
    int alpha = 0;
    if (!(mFlashPeriod > 0.0f)) {
        const bool rising = mHovered && !mGlowDisabled;
        if (mOverGlowTime > 0.0f) {
            mGlowLevel += rising ? elapsed : -elapsed;
            mGlowLevel = std::clamp(mGlowLevel, 0.0f, mOverGlowTime);
            // A level of 50 with an over-glow time of 100 gives floor(0.5 * 255) = 127; the clamp
            // keeps the level, and so the alpha, within 0..255.
            alpha = Brisk::TruncToInt(std::floor(mGlowLevel / mOverGlowTime * 255.0f));
        } else {
            // No rising time: the glow follows the pointer at once.
            mGlowLevel = 0.0f;
            alpha = rising ? 255 : 0;
        }
    } else {
        mGlowLevel = 0.0f;
        // A single flash counts down from the full period, so its sine rises to the peak at half
        // and falls to 0. An eternal flash walks its timer to half the period from either side and
        // stays there, at the peak.
        if (!mEternal) {
            mFlashTimer -= elapsed;
        } else {
            const float half = mFlashPeriod * 0.5f;
            if (mFlashTimer < half)
                mFlashTimer = std::min(mFlashTimer + elapsed, half);
            else if (mFlashTimer > half)
                mFlashTimer = std::max(mFlashTimer - elapsed, half);
        }
        // A timer at or below 0 ends the flash, and the next update goes back to the hover glow.
        if (mFlashTimer <= 0.0f) {
            mFlashTimer = 0.0f;
            mFlashPeriod = 0.0f;
        } else {
            const float wave = std::sin(mFlashTimer / mFlashPeriod * kHalfTurn);
            alpha = std::clamp(Brisk::TruncToInt(std::floor(wave * 255.0f)), 0, 255);
        }
    }
    mGlow.GetImage().SetColor(Brisk::Color(255, 255, 255, alpha));
}

void CGlowGodWidget::Draw(Brisk::Graphics* g) {
    g->SaveState();
    // The guard restores the state saved just above when Draw returns, so the draw mode set here
    // does not carry over to later drawing.
    Brisk::GraphicsStateGuard restore(g);
    PrepareGraphics(g);
    g->SetDrawMode(1);
    mGlow.Draw(g);
}

void CGlowGodWidget::MouseMove(int px, int py) {
    CWidgetComposition::MouseMove(px, py);
    const bool wasHovered = mHovered;
    mHovered = Inside(float(px), float(py));
    // "over" is sent only on the move that enters; the hand cursor is set again on every move
    // while inside.
    if (mHovered && !wasHovered && parent) parent->OnAction("over", this);
    if (mHovered) wv::gui::SetCursor(kHandCursor, false);
}

bool CGlowGodWidget::MouseDown(int px, int py, int button, int modifiers) {
    // The parent hears "pressed" before the children get the press; the result returned is the
    // composition's.
    if (Inside(float(px), float(py)) && parent) parent->OnAction("pressed", this);
    return CWidgetComposition::MouseDown(px, py, button, modifiers);
}

}  // namespace k7

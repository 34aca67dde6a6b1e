/*
 * Runs a god place as a small state machine. ShowGod and HideGod set mState to showing or hiding,
 * and Update moves mTimer through the fade. While the god is shown, Update moves the displayed
 * satisfaction towards the target, times the warning flash and pans the sky, and Draw picks the
 * colour, grey or flashing picture from the same state. The sky is a child widget made from the
 * template, and the two god pictures are offscreen copies of the god's picture, one turned grey.
 * Errors from templates, pictures and updates are shown as board messages and not thrown on.
 */
#include "game/progress/CGodPlace.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/base/TruncToInt.h"
#include "engine/graphics/Graphics.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "game/board/BoardMessage.h"
#include "game/core/CConstantsStore.h"
#include "game/progress/ProgressPictures.h"

namespace k7 {

namespace {

GodPlaceTuning gGodTuning;

// Registers the loader, so each loading of constants group "god_place" refreshes gGodTuning.
const CConstantsSectionRegistrar gGodPlaceSection("god_place", &LoadGodPlaceConstants);

// The turn the warning flash is computed with: 6.283, a little short of 2 pi.
constexpr float kTurn = 6.283f;

Brisk::Color GodWhite(int alpha) { return Brisk::Color(255, 255, 255, std::clamp(alpha, 0, 255)); }

}  // namespace

const GodPlaceTuning& GetGodPlaceTuning() { return gGodTuning; }

void LoadGodPlaceConstants(CConstantsStore::Group& group) {
    const auto number = [&group](const char* key) { return float(CConstantsStore::ParseNumber(group[key])); };
    gGodTuning.dark = number("dark");
    gGodTuning.gray = number("gray");
    gGodTuning.flash = number("flash");
    gGodTuning.aFlashPeriod = number("aflashperiod");
    gGodTuning.bFlashPeriod = number("bflashperiod");
    gGodTuning.satChangeSpeed = number("satchangespeed");
    gGodTuning.highlightColor = CConstantsStore::ParseColor(group["highlight_color"]);
}

const std::string CGodPlace::kTypeId = "CGodPlace";

CGodPlace::CGodPlace() : CWidgetComposition("", 0) {
    // Both god pictures are made offscreen up front; PrepareGodImages later sizes and fills them.
    MakeOffscreen(mColourGod);
    MakeOffscreen(mGreyGod);
}

CGodPlace::CGodPlace(const wv::gui::CLoader::CTemplate* t) : CGodPlace() {
    // Only places made from a template clip; the constructor used for saved games leaves clip as
    // it is.
    clip = true;
    CGodPlace::LoadFromTemplate(t);
}

CGodPlace::~CGodPlace() = default;

const std::string& CGodPlace::GetTypeId() const { return kTypeId; }

void CGodPlace::PlaySound(const std::string& name) { PlayProgressSound(name); }

void CGodPlace::LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) {
    try {
        CWidgetComposition::LoadFromTemplate(t);
        if (!t) return;
        std::string skyId;
        t->FindAttribute("skyimage", skyId);
        // A reload first drops the old sky child; when the new picture is missing, the place stays
        // without a sky.
        if (mSky) RemoveWidget(mSky);
        mSky.reset();
        if (!FindProgressPicture(skyId)) {
            ShowBoardMessage("The god place has no sky picture \"" + skyId + "\".");
            return;
        }
        auto sky = std::make_shared<wv::gui::CImageWidget>(skyId, "", 0);
        AddWidget(sky);
        mSky = sky;
        // The sky's right edge lines up with the place's: a sky 800 wide in a place 300 wide sits
        // at x -500.
        PanSky(-(mSky->GetRect().width - width));
        SetSkyAlpha(0);  // out of sight until a god is shown
    } catch (const std::exception& error) {
        ShowBoardMessage(error.what());
    }
}

void CGodPlace::PrepareGodImages() {
    Brisk::Image* picture = FindProgressPicture(mGodImageId);
    // An unknown picture leaves both images as they were.
    if (!picture) return;
    const int w = picture->GetWidth(), h = picture->GetHeight();
    for (Brisk::DDImage* image : {&mColourGod, &mGreyGod}) {
        MakeBlank(*image, w, h);
        std::unique_ptr<Brisk::Graphics> g(image->MakeGraphics());
        g->DrawImage(picture, 0, 0);
    }
    // Both images get the same picture and only one is then greyed, so the two are the same size
    // and line up when drawn over each other.
    TurnGrey(mGreyGod);
}

void CGodPlace::SetSkyAlpha(int alpha) {
    if (mSky) mSky->GetImage().SetColor(GodWhite(alpha));
}

void CGodPlace::PanSky(float skyX) {
    if (mSky) mSky->MoveTo(skyX, 0.0f);
}

// ---- Operations

void CGodPlace::ShowGod(const std::string& godImageId, float ms) {
    try {
        mShowTime = ms;
        // The offscreen pictures are rebuilt only when the god changes; showing the same god again
        // just restarts the fade from target 0.
        if (godImageId != mGodImageId) {
            mGodImageId = godImageId;
            PrepareGodImages();
        }
        mState = kShowing;
        mTimer = 0.0f;
        mTarget = 0.0f;
        if (mSky) PanSky(-(mSky->GetRect().width - width));
    } catch (const std::exception& error) {
        ShowBoardMessage(error.what());
    }
}

void CGodPlace::HideGod(float ms) {
    // An empty id means no god was ever shown, so there is nothing to fade out.
    if (mGodImageId.empty()) return;
    mHideTime = ms;
    mTimer = 0.0f;
    if (ms > 0.0f)
        mState = kHiding;
    else
        HideNow();
}

void CGodPlace::HideNow() {
    mTarget = 0.0f;
    SetSkyAlpha(0);
    mState = kHidden;
    mTimer = 0.0f;
}

void CGodPlace::EndLevel() {
    // The time within the period under way: above 0 and at most one period.
    if (mFlashPeriod > 0.0f && mFlashTime > mFlashPeriod) {
        mFlashTime = std::fmod(mFlashTime, mFlashPeriod);
        if (mFlashTime == 0.0f) mFlashTime = mFlashPeriod;
    }
    mLevelEnded = true;
}

void CGodPlace::Highlight(float seconds) {
    mHighlightDuration = seconds;
    mHighlightElapsed = 0.0f;
}

void CGodPlace::SetSatisfaction(float satisfaction) {
    mTarget = satisfaction > 0.0f ? std::min(satisfaction, 100.0f) : 0.0f;
}

// ---- Time

void CGodPlace::Update(float elapsed) {
    try {
        if (mHighlightDuration != 0.0f) {
            // Highlight is in seconds while elapsed is in ms, hence the 0.001; a duration of 0
            // means no highlight.
            mHighlightElapsed += elapsed * 0.001f;
            if (mHighlightElapsed >= mHighlightDuration) mHighlightDuration = 0.0f;
        }
        bool shown = mState == kShown;
        if (mState == kShowing) {
            // A show time of 0 or less shows the god at once.
            const float fade = std::clamp(TimelineFraction(mTimer, mShowTime) * 100.0f, 0.0f, 100.0f);
            // The fade drives the target directly: at half the show time it is 50, which gives sky
            // alpha int(50 * 2.55) = 127.
            mTarget = fade;
            SetSkyAlpha(Brisk::TruncToInt(fade * 2.55f));
            if (mTimer >= mShowTime) {
                mState = kShown;
                mTimer = 0.0f;
                // The displayed value starts where the fade ended, and the shown state moves on
                // from there to whatever SetSatisfaction sets.
                mDisplayed = fade;
            }
            // With a show time of 0 the timer stays put and the state turns shown at once. shown
            // stays false for that update, so UpdateShown first runs on the next one.
            if (mShowTime != 0.0f) mTimer += elapsed;
            shown = mState == kShown && mShowTime != 0.0f;
        } else if (mState == kHiding) {
            if (!(mHideTime > 0.0f)) {
                HideNow();
            } else {
                mTimer += elapsed;
                // The target falls linearly from 100 to 0: a hide time of 500 with the timer at
                // 250 gives 50 and sky alpha 127.
                SetSatisfaction((mHideTime - mTimer) / mHideTime * 100.0f);
                SetSkyAlpha(Brisk::TruncToInt(mTarget * 2.55f));
                if (mTimer >= mHideTime) {
                    mState = kHidden;
                    mTimer = 0.0f;
                }
            }
        }
        if (shown) UpdateShown(elapsed);
    } catch (const std::exception& error) {
        ShowBoardMessage(error.what());
    }
    // The children are updated as in every composition: the sky's picture
    // animates, and a child that the place's template adds gets its time
    // (an animation, a fade, a timed button would stand still otherwise).
    CWidgetComposition::Update(elapsed);
}

void CGodPlace::UpdateShown(float elapsed) {
    const GodPlaceTuning& tuning = gGodTuning;
    // satchangespeed is per second: a speed of 20 over a 50 ms update moves the displayed value by
    // 1. A negative speed counts as 0.
    const float step = std::max(tuning.satChangeSpeed, 0.0f) * elapsed * 0.001f;
    if (mDisplayed < mTarget)
        mDisplayed = std::min(mDisplayed + step, mTarget);
    else if (mDisplayed > mTarget)
        mDisplayed = std::max(mDisplayed - step, mTarget);

    // At or above "flash" the warning is idle and its time restarts from 0.
    if (mDisplayed >= tuning.flash) {
        mFlashTime = 0.0f;
    } else {
        mFlashTime += elapsed;
        // While mFlashPeriod is still 0, the first update below "flash" sounds at once. After
        // EndLevel the time keeps growing but never sounds.
        if (mFlashTime >= mFlashPeriod && !mLevelEnded) {
            PlaySound("sound_danger");
            const int period = Brisk::TruncToInt(mFlashPeriod);
            // The time past the old period is kept in whole ms and rescaled to the new period, so
            // the flash keeps its phase.
            const float t = period != 0 ? float(Brisk::TruncToInt(mFlashTime) % period) : 0.0f;
            float next = tuning.bFlashPeriod;
            if (tuning.flash > 0.0f)
                next += (tuning.aFlashPeriod - tuning.bFlashPeriod) / tuning.flash * mDisplayed;
            next = std::max(next, kMinWarningPeriod);
            mFlashTime = mFlashPeriod != 0.0f ? t / mFlashPeriod * next : t;
            mFlashPeriod = next;
        }
    }

    if (mSky) {
        const float span = mSky->GetRect().width - width;
        // Below "dark" the sky pans by its share of the span: span 500, dark 50 and displayed 25
        // give x -250. Satisfaction 0 shows the sky's left edge.
        const float share = tuning.dark > 0.0f && mDisplayed < tuning.dark ? mDisplayed / tuning.dark : 1.0f;
        PanSky(-share * span);
    }
}

// ---- Drawing

void CGodPlace::Draw(Brisk::Graphics* g) {
    // Children, the sky among them, are drawn only while the god is not hidden, before the
    // translate below.
    if (mState != kHidden) CWidgetComposition::Draw(g);
    if (mGodImageId.empty()) return;
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    g->TranslateF(x, y);
    if (mState == kHidden) return;

    // The god is centred in the place: a width of 300 and a picture 200 wide give bx 50.
    const int bx = Brisk::TruncToInt(width * 0.5f - float(mColourGod.GetWidth()) * 0.5f);
    const int by = Brisk::TruncToInt(height * 0.5f - float(mColourGod.GetHeight()) * 0.5f);
    const GodPlaceTuning& tuning = gGodTuning;
    if (mState == kShowing || mState == kHiding) {
        g->SetTintImages(true);
        // While fading, only the colour picture is drawn, with its alpha following the target: a
        // target of 100 gives 255.
        g->SetColor(GodWhite(Brisk::TruncToInt(mTarget * 2.55f)));
        g->DrawImage(&mColourGod, bx, by);
    } else {
        const float s = mDisplayed;
        if (s >= tuning.gray) {
            g->DrawImage(&mColourGod, bx, by);
        } else if (s >= tuning.flash) {
            g->DrawImage(&mGreyGod, bx, by);
            g->SetTintImages(true);
            // The colour picture lies over the grey one with alpha 64 at "flash", rising to 255 at
            // "gray": flash 20, gray 60 and satisfaction 40 give 159.
            g->SetColor(GodWhite(Brisk::TruncToInt((s - tuning.flash) * 191.0f / (tuning.gray - tuning.flash) + 64.0f)));
            g->DrawImage(&mColourGod, bx, by);
        } else if (mFlashPeriod != 0.0f) {
            int grey = 255;
            // The cosine gives 255 at the start of each period and about 1 halfway through. Once
            // the level has ended and the last period is over, the grey picture stays at 255.
            if (!(mLevelEnded && mFlashTime >= mFlashPeriod))
                grey = Brisk::TruncToInt(std::cos(mFlashTime / mFlashPeriod * kTurn) * 127.0f + 128.0f);
            g->SetTintImages(true);
            g->SetColor(GodWhite(grey));
            g->DrawImage(&mGreyGod, bx, by);
            g->SetColor(GodWhite(64));
            g->DrawImage(&mColourGod, bx, by);
        }
    }

    const float d = mHighlightDuration;
    if (d > 0.0f) {
        const float t = mHighlightElapsed, half = d * 0.5f;
        // The alpha rises to 255 at half the duration and falls back: a duration of 2 with 0.5
        // elapsed gives 127.
        const float alpha = half > t ? t * 255.0f / half : (d - t) * 255.0f / half;
        Brisk::Color colour = tuning.highlightColor;
        colour.alpha = std::clamp(Brisk::TruncToInt(alpha), 0, 255);
        // The highlight fills the whole place in draw mode 1, and mode 0 is set again right after
        // the fill.
        g->SetDrawMode(1);
        g->SetColor(colour);
        g->FillRect(0, 0, Brisk::TruncToInt(width), Brisk::TruncToInt(height));
        g->SetDrawMode(0);
    }
}

}  // namespace k7

#pragma once
// A god's picture drawn additively, as a glow that answers the pointer: it
// rises while the pointer is over it and falls when it leaves. Scripts can
// make it flash once (a sine pulse over a period), glow steadily (an eternal
// flash holds at its peak until RemoveEternalFlash) or switch the hover glow
// off. Reports "over" on entry and "pressed" on a press inside to its parent.
//
// Template keyword "god_glow": keys "image" (the glow picture; the widget
// takes its size) and "over_glow_time" (milliseconds the hover glow takes to
// rise fully, 100 when absent; 0 or less: at once).
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/gui/widgets/CImageWidget.h"

namespace k7 {

class CGlowGodWidget : public wv::gui::CWidgetComposition {
public:
    CGlowGodWidget();
    explicit CGlowGodWidget(const wv::gui::CLoader::CTemplate* t);
    ~CGlowGodWidget() override;

    // The glow picture only, additively; the children are not drawn.
    void Draw(Brisk::Graphics* g) override;
    void UpdateF(float elapsed) override;
    const std::string& GetTypeId() const override;
    void Resize(float newWidth, float newHeight) override;
    void MouseMove(int px, int py) override;
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) override;

    // Starts a flash of `period` ms when none runs. While one runs, an
    // eternal request turns it eternal at the same phase with the new period,
    // and a single one is ignored. A period that is not a finite number
    // starts nothing and changes nothing.
    void Flash(float period, bool eternal);
    // The eternal flash falls back over half its period.
    void RemoveEternalFlash() { mEternal = false; }
    // Switches the hover glow off (and ends any flash) or on again.
    void DisableGlow(bool disabled);
    bool IsGlowDisabled() const { return mGlowDisabled; }

    // The glow's alpha as last computed.
    int GetGlowAlpha() const { return mGlow.GetImage().GetColor().alpha; }
    float GetFlashTimer() const { return mFlashTimer; }
    float GetFlashPeriod() const { return mFlashPeriod; }
    bool IsEternal() const { return mEternal; }
    bool IsHovered() const { return mHovered; }
    float GetOverGlowTime() const { return mOverGlowTime; }
    const wv::gui::CImageWidget& GetGlowImage() const { return mGlow; }

    static const std::string kTypeId;  // "CGlowGodWidget"

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    wv::gui::CImageWidget mGlow;
    bool mHovered = false;
    float mGlowLevel = 0.0f;
    float mOverGlowTime = 100.0f;
    float mFlashTimer = 0.0f;
    float mFlashPeriod = 0.0f;
    bool mEternal = false;
    bool mGlowDisabled = false;
};

}  // namespace k7

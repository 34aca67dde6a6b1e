#pragma once
// The engine's own push button: reports the pointer to a ButtonListener under
// its id and draws itself from up to four state pictures (or parts of the
// normal picture) or, without pictures, as a grey bevelled box.
#include <memory>
#include <string>

#include "engine/app/ButtonListener.h"
#include "engine/app/Widget.h"

namespace Brisk {

class Font;
class Image;

class ButtonWidget : public Widget {
public:
    // Label alignments.
    enum { LABEL_CENTERED = 0, LABEL_RIGHT = 1 };

    // The listener (may be null) is not owned.
    ButtonWidget(int id, ButtonListener* listener);
    ~ButtonWidget() override;

    // ---- Added operations
    // With a rectangle of non-zero width: that part of the normal picture at
    // (x, y); otherwise the whole given picture (nothing when null).
    virtual void DrawStateImage(Graphics* g, Image* image, const Rect& rect, int x, int y);
    // The button keeps a copy of the font (the previous one is deleted).
    virtual void SetButtonFont(Font* font);
    // Pressed, under the pointer and not inactive.
    virtual bool IsShownDown() const;

    // ---- Widget operations
    void Tick() override;
    void Paint(Graphics* g) override;
    void SetInactive(bool inactive) override;
    void OnPointerEnter() override;
    void OnPointerLeave() override;
    void OnPointerMove(int x, int y) override;
    void OnPress(int x, int y, int clickCode) override;
    void OnReleaseAt(int x, int y) override;

    Font* GetButtonFont() const { return mFont.get(); }

    int mId;
    std::string mLabel;
    int mLabelAlignment = LABEL_CENTERED;
    // State pictures, not owned.
    Image* mNormalImage = nullptr;
    Image* mOverImage = nullptr;
    Image* mDownImage = nullptr;
    Image* mDisabledImage = nullptr;
    // A state whose rectangle has a width is drawn as that part of the normal picture.
    Rect mNormalRect;
    Rect mOverRect;
    Rect mDownRect;
    Rect mDisabledRect;
    bool mInverted = false;   // the pressed and the released look change places
    bool mHidden = false;     // nothing is painted
    bool mFrameless = false;  // the default look draws no box
    ButtonListener* mListener;
    // Strength 0..1 of the over picture blended over the normal one, and how
    // much of it goes or comes per tick.
    double mOverAlpha = 0.0;
    double mFadeOutSpeed = 0.0;
    double mFadeInSpeed = 0.0;

protected:
    bool HasOverState() const { return mOverImage || mOverRect.width != 0; }
    bool HasDownState() const { return mDownImage || mDownRect.width != 0; }
    bool HasNormalState() const { return mNormalImage || mNormalRect.width != 0; }
    bool HasDisabledState() const { return mDisabledImage || mDisabledRect.width != 0; }
    // The pressed look: shown down, unless inverted.
    bool DownLook() const { return IsShownDown() != mInverted; }
    // Makes the label's font when there is a label and none yet.
    void EnsureFont(int pointSize);
    // Entering or leaving changes what is drawn.
    bool HoverChangesLook() const;

    std::unique_ptr<Font> mFont;
};

}  // namespace Brisk

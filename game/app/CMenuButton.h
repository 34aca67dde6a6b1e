#pragma once
// A button of the game's menus, screens and dialogs: the framework's button,
// pressed by the left mouse button only (a right or middle press does
// nothing to it), which can also ignore presses for a moment after it shows.
// A dialog that opens under a pointer still moving toward what lay there
// before (a shape on the conveyor, a button of the screen behind) must not
// take that click for its own.
//
// Template keyword "menu_button": the framework button's keys, and
// "press_delay" (milliseconds after the button shows during which presses
// are ignored; 0 or absent: none). The time counts while the button is shown
// and gets updates; hidden, or added to a composition, it starts again.
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/widgets/CButtonWidget.h"

namespace k7 {

class CMenuButton : public wv::gui::CButtonWidget {
public:
    // Empty, without children (for archives).
    CMenuButton();
    explicit CMenuButton(const wv::gui::CLoader::CTemplate* t);
    ~CMenuButton() override;

    const std::string& GetTypeId() const override;
    // Counts the time shown, then the button's own update.
    void Update(float elapsed) override;
    // Only the left button (0) presses, and only once the delay has passed.
    bool MouseDown(int px, int py, int button, int modifiers) override;
    void MouseUp(int px, int py, int button) override;
    void OnAddedTo(wv::gui::CWidgetComposition* composition) override;
    // The button's keys, then "press_delay".
    void LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) override;

    void SetPressDelay(float ms) { mPressDelay = ms; }
    float GetPressDelay() const { return mPressDelay; }
    float GetShownTime() const { return mShownTime; }
    // Whether a press now would count.
    bool TakesPresses() const { return mShownTime >= mPressDelay; }

    static const std::string kTypeId;  // "CMenuButton"

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    float mPressDelay = 0.0f;
    // Not saved: a button read back has just shown.
    float mShownTime = 0.0f;
};

}  // namespace k7

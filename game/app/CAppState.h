#pragma once
// One screen of the game (the main menu, the playing screen): a scripted
// window that the application shows as its current state, with a pause
// counter that the scripts raise and lower. The application tells the
// current state when the main window gains or loses the focus, and saves it
// when it is left and asks to be saved.
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "framework/gui/widgets/CLuaWindow.h"

namespace k7 {

class CAppState : public wv::gui::CLuaWindow {
public:
    // No machine, empty id, layer 0 (a state read back from a saved game).
    CAppState();
    // A window without background on the machine, with that id and layer.
    CAppState(wv::lua::CLua* machine, const std::string& id, unsigned int layer);
    ~CAppState() override;

    // Adds 1 (true) or -1 (false) to the pause counter, without a lower
    // bound; returns the amount added.
    int SetPause(bool pause);
    bool IsPaused() const { return mPauseCounter > 0; }
    int GetPauseCounter() const { return mPauseCounter; }

    // The main window gained / lost the focus. Nothing by default.
    virtual void GotFocus() {}
    virtual void LostFocus() {}
    // Whether the state is written to the current profile's saved game when
    // it is left. False by default.
    virtual bool NeedsSaving() const { return false; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    int mPauseCounter = 0;
};

}  // namespace k7

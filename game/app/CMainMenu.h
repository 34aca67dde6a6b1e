#pragma once
// The main menu: a state built from a template whose handlers the scripts
// write; it has no behaviour of its own beyond the window's.
#include "engine/base/ArchiveAccess.h"
#include "framework/gui/CLoader.h"
#include "game/app/CAppState.h"

namespace k7 {

class CMainMenu : public CAppState {
public:
    // A menu read back from a saved game.
    CMainMenu();
    // Empty id, layer 0; the window is loaded from the template (which may be
    // null) and re-templated when its file changes; then the action "init"
    // goes to the handler the template names for it (else the generic one).
    CMainMenu(const wv::gui::CLoader::CTemplate* t, wv::lua::CLua* machine);
    ~CMainMenu() override;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
};

}  // namespace k7

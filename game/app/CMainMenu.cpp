/*
 * Builds the menu from its template, then sends the scripts the action "init" with no source
 * widget.
 */
#include "game/app/CMainMenu.h"

namespace k7 {

CMainMenu::CMainMenu() = default;

CMainMenu::CMainMenu(const wv::gui::CLoader::CTemplate* t, wv::lua::CLua* machine) : CAppState(machine, "", 0) {
    if (t) t->RegisterWidget(this);
    CLuaWindow::LoadFromTemplate(t);
    CLuaWindow::OnAction("init", nullptr);
}

CMainMenu::~CMainMenu() = default;

}  // namespace k7

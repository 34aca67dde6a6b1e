#include "game/app/CGame.h"

#include <memory>

#include "framework/gui/CLiveRef.h"
#include "framework/lua/CallLuaFunction.h"

namespace k7 {

CGame::CGame() = default;

CGame::CGame(const wv::gui::CLoader::CTemplate* t, wv::lua::CLua* machine) : CAppState(machine, "", 0) {
    if (t) t->RegisterWidget(this);
    // The window's own loading: this constructor fires the event itself, once.
    CLuaWindow::LoadFromTemplate(t);
    FireGameEvent("init_and_start_game");
}

CGame::~CGame() = default;

void CGame::LoadFromTemplate(const wv::gui::CLoader::CTemplate* t) {
    CLuaWindow::LoadFromTemplate(t);
    FireGameEvent("init_and_start_game");
}

void CGame::FireGameEvent(const char* name) {
    wv::lua::CLua* machine = GetLuaMachine();
    if (!machine) return;
    // With an owner, the script's references share it (a kept player keeps
    // its game); while the game is still being made they are checked
    // references, which fail in Lua once the game is gone.
    if (std::shared_ptr<wv::gui::CBaseWidget> owner = weak_from_this().lock()) {
        wv::lua::CallLuaFunction(machine, name, std::shared_ptr<CGame>(owner, this),
                                 std::shared_ptr<CPlayer>(owner, &mPlayer));
    } else {
        wv::lua::CallLuaFunction(machine, name, wv::gui::CLiveRef<CGame>(this, GetLifetime()),
                                 wv::gui::CLiveRef<CPlayer>(&mPlayer, GetLifetime()));
    }
}

}  // namespace k7

#include "game/lua/StateLua.h"

#include <memory>

#include "framework/lua/CLua.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/app/CAppState.h"
#include "game/app/CGame.h"
#include "game/app/CLuaLayerWidget.h"
#include "game/app/CMainMenu.h"

namespace k7 {

using Template = wv::gui::CLoader::CTemplate;
// A state made by a script is held by a checked owner: once the application
// has replaced the state, the script's reference fails with a Lua error.
template <class State>
using StateHandle = wv::gui::CLiveHandle<State>;

void RegisterStateLua(lua_State* L) {
    using luabind::class_;
    using luabind::constructor;
    luabind::module(L)[
        class_<CAppState, wv::gui::CLuaWindow, StateHandle<CAppState>>("CAppState")
            .def("SetPause", &CAppState::SetPause)
            .def("IsPaused", &CAppState::IsPaused)
            .def("GotFocus", &CAppState::GotFocus)
            .def("LostFocus", &CAppState::LostFocus),
        class_<CMainMenu, CAppState, StateHandle<CMainMenu>>("CMainMenu")
            .def(constructor<const Template*, wv::lua::CLua*>()),
        class_<CGame, CAppState, StateHandle<CGame>>("CGame")
            .def(constructor<const Template*, wv::lua::CLua*>())
            .def("SetNeedSaving", &CGame::SetNeedSaving),
        wv::lua::DownCastFunction<CGame>("ConvertToCGame")
    ];
}

luabind::scope LayerWidgetLuaClass() {
    return luabind::class_<CLuaLayerWidget, wv::gui::CBaseWidget, std::shared_ptr<CLuaLayerWidget>>("CLuaLayerWidget")
        .def(luabind::constructor<const std::string&, unsigned int>());
}

}  // namespace k7

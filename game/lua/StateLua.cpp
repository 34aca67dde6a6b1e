#include "game/lua/StateLua.h"

#include <memory>

#include "framework/lua/LuabindInclude.h"
#include "game/app/CAppState.h"

namespace k7 {

void RegisterStateLua(lua_State* L) {
    luabind::module(L)[
        luabind::class_<CAppState, wv::gui::CLuaWindow, std::shared_ptr<CAppState>>("CAppState")
            .def("SetPause", &CAppState::SetPause)
            .def("IsPaused", &CAppState::IsPaused)
            .def("GotFocus", &CAppState::GotFocus)
            .def("LostFocus", &CAppState::LostFocus)
    ];
}

}  // namespace k7

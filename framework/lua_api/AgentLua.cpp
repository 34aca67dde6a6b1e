/*
 * Gives scripts the class CBriskWidgetAgent, which they make from an engine widget manager.
 * Scripts see it as a widget composition held by shared pointer, with calls to pause it and to set
 * or clear its manager.
 */
#include "framework/lua_api/AgentLua.h"

#include "engine/app/WidgetManager.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/lua/LuabindInclude.h"

namespace wv {
namespace lua {

using gui::CBriskWidgetAgent;

void RegisterAgentLua(lua_State* L) {
    luabind::module(L)[
        luabind::class_<CBriskWidgetAgent, gui::CWidgetComposition, std::shared_ptr<CBriskWidgetAgent>>(
            "CBriskWidgetAgent")
            .def(luabind::constructor<Brisk::WidgetManager*>())
            .def("Pause", &CBriskWidgetAgent::Pause)
            .def("SetWidgetManager", &CBriskWidgetAgent::SetWidgetManager)
            .def("ClearWidgetManager", &CBriskWidgetAgent::ClearWidgetManager)
    ];
}

}  // namespace lua
}  // namespace wv

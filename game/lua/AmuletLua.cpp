/*
 * Registers the amulet bindings with a Lua state in one luabind module call holding three entries:
 * the place widget class (held by shared pointer, based on the widget composition), the amulet
 * class (built from an int, with the catalogue loader as a class-scope function), and the downcast
 * from a widget handle to a place.
 */
#include "game/lua/AmuletLua.h"

#include <memory>

#include "framework/lua_api/WidgetHandles.h"
#include "game/progress/CAmulet.h"
#include "game/progress/CAmuletPlace.h"

namespace k7 {

namespace {

// Forwards to the catalogue's loader with no object argument, so scripts reach it as
// CAmulet.LoadAmulets rather than through an amulet.
void LoadAmulets() { CAmulet::LoadAmulets(); }

}  // namespace

void RegisterAmuletLua(lua_State* L) {
    using luabind::class_;
    // The amulet a place holds is read in place; the reference keeps its
    // place alive while a script holds it.
    const auto keepsPlace = luabind::dependency(luabind::result, _1);
    // Declaring CWidgetComposition as the base lets a place handle call the composition's bound
    // methods, and the shared_ptr holder lets a script's handle share ownership with the widget
    // tree.
    luabind::module(L)[
        class_<CAmuletPlace, wv::gui::CWidgetComposition, std::shared_ptr<CAmuletPlace>>("CAmuletPlace")
            .def("AddScore", &CAmuletPlace::AddScore)
            .def("IsCompleted", &CAmuletPlace::IsCompleted)
            .def("GetScore", &CAmuletPlace::GetScore)
            .def("ClearScore", &CAmuletPlace::ClearScore)
            .def("SetAmulet", &CAmuletPlace::SetAmulet)
            .def("Flash", &CAmuletPlace::Flash)
            .def("GetAmulet", &CAmuletPlace::GetAmulet, keepsPlace)
            .def("ClearAmulet", &CAmuletPlace::ClearAmulet)
            .def("GetAmuletImage", &CAmuletPlace::GetAmuletImage)
            .def("IsValidAmulet", &CAmuletPlace::IsValidAmulet)
            .def("GetAmuletBarRect", &CAmuletPlace::GetAmuletBarRect)
            .def("GetCompletePercent", &CAmuletPlace::GetCompletePercent),
        class_<CAmulet>("CAmulet")
            .def(luabind::constructor<int>())
            .def("GetPrice", &CAmulet::GetPrice)
            .def("GetImage", &CAmulet::GetImage)
            .def("GetScoreValue", &CAmulet::GetScoreValue)
            .def("GetCoinsValue", &CAmulet::GetCoinsValue)
            .def("GetAmuletName", &CAmulet::GetAmuletName)
            .scope[luabind::def("LoadAmulets", &LoadAmulets)],
        wv::lua::DownCastFunction<CAmuletPlace>("ConvertToCAmuletPlace")
    ];
}

}  // namespace k7

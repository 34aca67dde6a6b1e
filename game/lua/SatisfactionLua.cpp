/*
 * Registers the satisfaction view widget class into a Lua state with a shared_ptr holder and
 * CWidgetComposition as its base, binding its show, hide and set operations directly.
 */
#include "game/lua/SatisfactionLua.h"

#include <memory>

#include "framework/lua/LuabindInclude.h"
#include "game/progress/CSatisfactionView.h"

namespace k7 {

void RegisterSatisfactionLua(lua_State* L) {
    luabind::module(L)[
        luabind::class_<CSatisfactionView, wv::gui::CWidgetComposition, std::shared_ptr<CSatisfactionView>>(
            "CSatisfactionView")
            .def("ShowSatisfaction", &CSatisfactionView::ShowSatisfaction)
            .def("HideSatisfaction", &CSatisfactionView::HideSatisfaction)
            .def("SetSatisfaction", &CSatisfactionView::SetSatisfaction)
    ];
}

}  // namespace k7

/*
 * Binds the progress screen's widget classes for Lua. The shop button is registered straight into
 * a state, while the god widgets are returned as scopes for another registration to place. All
 * three derive from CWidgetComposition with shared_ptr holders, and each comes with a downcast
 * function of its own name.
 */
#include "game/lua/ProgressLua.h"

#include <memory>

#include "framework/lua/CLua.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/progress/CGlowGodWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CShopButton.h"

namespace k7 {

void RegisterShopButtonLua(lua_State* L) {
    luabind::module(L)[
        luabind::class_<CShopButton, wv::gui::CWidgetComposition, std::shared_ptr<CShopButton>>("CShopButton")
            .def("DisableButton", &CShopButton::DisableButton)
            .def("Buy", &CShopButton::Buy)
            .def("SetFrontImage", &CShopButton::SetFrontImage),
        wv::lua::DownCastFunction<CShopButton>("ConvertToCShopButton")
    ];
}

// No constructor is bound, so scripts cannot create a glow widget; its four methods are bound
// directly.
luabind::scope GlowGodLuaClass() {
    return luabind::class_<CGlowGodWidget, wv::gui::CWidgetComposition, std::shared_ptr<CGlowGodWidget>>(
               "CGlowGodWidget")
        .def("Flash", &CGlowGodWidget::Flash)
        .def("RemoveEternalFlash", &CGlowGodWidget::RemoveEternalFlash)
        .def("DisableGlow", &CGlowGodWidget::DisableGlow)
        .def("IsGlowDisabled", &CGlowGodWidget::IsGlowDisabled);
}

// No constructor is bound here either; the god place's level and display methods go to the widget
// unchanged.
luabind::scope GodPlaceLuaClass() {
    return luabind::class_<CGodPlace, wv::gui::CWidgetComposition, std::shared_ptr<CGodPlace>>("CGodPlace")
        .def("ShowGod", &CGodPlace::ShowGod)
        .def("HideGod", &CGodPlace::HideGod)
        .def("StartLevel", &CGodPlace::StartLevel)
        .def("EndLevel", &CGodPlace::EndLevel)
        .def("Highlight", &CGodPlace::Highlight)
        .def("SetSatisfaction", &CGodPlace::SetSatisfaction);
}

// Both casts are joined into one scope by the comma operator, so the caller registers them
// together.
luabind::scope GodLuaCasts() {
    return wv::lua::DownCastFunction<CGlowGodWidget>("ConvertToCGlowGodWidget"),
           wv::lua::DownCastFunction<CGodPlace>("ConvertToCGodPlace");
}

}  // namespace k7

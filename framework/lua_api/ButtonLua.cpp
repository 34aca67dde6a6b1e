/*
 * Gives scripts the class CButtonWidget and a function that down-casts a widget to it. Scripts
 * make a button either from an image, a font and two texts with flags, or from a loader template.
 * In Lua the class derives from CWidgetComposition and is held by shared pointer, so a button also
 * has the composition's methods.
 */
#include "framework/lua_api/ButtonLua.h"

#include "framework/gui/widgets/CButtonWidget.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CButtonWidget;

void RegisterButtonLua(lua_State* L) {
    using luabind::constructor;
    // The states become constants on the class, such as CButtonWidget.pressed, which scripts
    // compare with what GetState returns.
    luabind::module(L)[
        luabind::class_<CButtonWidget, gui::CWidgetComposition, std::shared_ptr<CButtonWidget>>("CButtonWidget")
            .def(constructor<const gui::CImage&, const gui::CFont&, const std::string&, const std::string&,
                             unsigned int>())
            .def(constructor<const gui::CLoader::CTemplate*>())
            .enum_("states")[luabind::value("normal", CButtonWidget::normal),
                             luabind::value("over", CButtonWidget::over),
                             luabind::value("pressed", CButtonWidget::pressed),
                             luabind::value("disabled", CButtonWidget::disabled),
                             luabind::value("state_count", CButtonWidget::state_count)]
            .def("DisableButton", &CButtonWidget::DisableButton)
            .def("GetState", &CButtonWidget::GetState)
            .def("SetText", &CButtonWidget::SetText),
        DownCastFunction<CButtonWidget>("ConvertToCButtonWidget")
    ];
}

}  // namespace lua
}  // namespace wv

/*
 * Gives scripts the class CCheckboxWidget and a function that down-casts a widget to it. Scripts
 * make a checkbox from an image, a font and two texts with flags, or from a loader template. It
 * derives from CWidgetComposition in Lua and is held by shared pointer. Scripts can check it, ask
 * whether it is checked, and set the colour, distance and place of its label.
 */
#include "framework/lua_api/CheckboxLua.h"

#include "framework/gui/widgets/CCheckboxWidget.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CCheckboxWidget;

void RegisterCheckboxLua(lua_State* L) {
    using luabind::constructor;
    // The positions become constants on the class, such as CCheckboxWidget.pos_left.
    luabind::module(L)[
        luabind::class_<CCheckboxWidget, gui::CWidgetComposition, std::shared_ptr<CCheckboxWidget>>(
            "CCheckboxWidget")
            .def(constructor<const gui::CImage&, const gui::CFont&, const std::string&, const std::string&,
                             unsigned int>())
            .def(constructor<const gui::CLoader::CTemplate*>())
            .enum_("positions")[luabind::value("pos_left", CCheckboxWidget::pos_left),
                                luabind::value("pos_right", CCheckboxWidget::pos_right),
                                luabind::value("pos_top", CCheckboxWidget::pos_top),
                                luabind::value("pos_bottom", CCheckboxWidget::pos_bottom)]
            .def("SetLabelColor", &CCheckboxWidget::SetLabelColor)
            .def("SetLabelDistance", &CCheckboxWidget::SetLabelDistance)
            .def("SetLabelPos", &CCheckboxWidget::SetLabelPos)
            .def("Check", &CCheckboxWidget::Check)
            .def("IsChecked", &CCheckboxWidget::IsChecked),
        DownCastFunction<CCheckboxWidget>("ConvertToCCheckboxWidget")
    ];
}

}  // namespace lua
}  // namespace wv

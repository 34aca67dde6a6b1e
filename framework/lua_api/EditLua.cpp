/*
 * Gives scripts the class CEditWidget and a function that down-casts a widget to it. In Lua it
 * derives from CWidgetComposition and is held by shared pointer. Scripts can read and set its
 * text, select text, activate it, justify it and set its colours.
 */
#include "framework/lua_api/EditLua.h"

#include "framework/gui/widgets/CEditWidget.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CEditWidget;

void RegisterEditLua(lua_State* L) {
    using luabind::constructor;
    // The colour slots become constants on the class, such as CEditWidget.color_selection. Two
    // constructors are offered, and only the template one can be called from a script, because its
    // inset argument has no Lua class.
    luabind::module(L)[
        luabind::class_<CEditWidget, gui::CWidgetComposition, std::shared_ptr<CEditWidget>>("CEditWidget")
            // The float insets have no Lua class: scripts make edits from templates.
            .def(constructor<const std::string&, const gui::CImage&, const gui::CFont&, const gui::CInsets&,
                             const std::string&, unsigned int>())
            .def(constructor<const gui::CLoader::CTemplate*>())
            .enum_("colors")[luabind::value("color_text", CEditWidget::color_text),
                             luabind::value("color_selected_text", CEditWidget::color_selected_text),
                             luabind::value("color_selection", CEditWidget::color_selection)]
            .def("SetColor", &CEditWidget::SetColor)
            .def("Activate", &CEditWidget::Activate)
            .def("SetText", &CEditWidget::SetText)
            .def("GetText", &CEditWidget::GetText)
            .def("SelectText", &CEditWidget::SelectText)
            .def("SetJustification", &CEditWidget::SetJustification),
        DownCastFunction<CEditWidget>("ConvertToCEditWidget")
    ];
}

}  // namespace lua
}  // namespace wv

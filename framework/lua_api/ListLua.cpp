/*
 * Exposes the list widget to Lua: one call registers CListWidget, which scripts can build only
 * from a template, its four colour-slot constants as class fields, its line methods, and the
 * down-cast ConvertToCListWidget.
 */
#include "framework/lua_api/ListLua.h"

#include "framework/gui/widgets/CListWidget.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CListWidget;

// Must run after CWidgetComposition is registered, because the class names it as its Lua base;
// RegisterWidgetLuaApi reaches it through its list of families.
void RegisterListLua(lua_State* L) {
    using luabind::constructor;
    // The shared_ptr holder means a script holding a list shares the program's owner instead of
    // starting a second one. The enum values appear on the class table, e.g.
    // CListWidget.text_normal is 0 and CListWidget.selection is 3 in the tests.
    luabind::module(L)[
        luabind::class_<CListWidget, gui::CWidgetComposition, std::shared_ptr<CListWidget>>("CListWidget")
            .def(constructor<const gui::CLoader::CTemplate*>())
            .enum_("colors")[luabind::value("text_normal", CListWidget::text_normal),
                             luabind::value("text_selected", CListWidget::text_selected),
                             luabind::value("text_over", CListWidget::text_over),
                             luabind::value("selection", CListWidget::selection)]
            .def("AddLine", &CListWidget::AddLine)
            .def("EnumLines", &CListWidget::EnumLines)
            // An index past the end raises a Lua error.
            .def("GetLine", &CListWidget::GetLine)
            .def("SelectLine", &CListWidget::SelectLine)
            .def("FindLine", &CListWidget::FindLine)
            .def("SetLine", &CListWidget::SetLine)
            .def("SelectedLine", &CListWidget::SelectedLine)
            .def("SetJustification", &CListWidget::SetJustification)
            .def("SetColor", &CListWidget::SetColor)
            .def("ClearLines", &CListWidget::ClearLines)
            .def("RemoveLine", &CListWidget::RemoveLine),
        DownCastFunction<CListWidget>("ConvertToCListWidget")
    ];
}

}  // namespace lua
}  // namespace wv

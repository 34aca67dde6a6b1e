/*
 * Exposes the scroll bar to Lua as CScrollWidget, a CWidgetComposition on the Lua side held by
 * shared_ptr, with value, maximum and page-size accessors and the down-cast
 * ConvertToCScrollWidget.
 */
#include "framework/lua_api/ScrollLua.h"

#include "framework/gui/widgets/CScrollWidget.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CScrollWidget;

// Lua picks a constructor by its arguments: either a template, or four images followed by a string
// and an unsigned number.
void RegisterScrollLua(lua_State* L) {
    using luabind::constructor;
    luabind::module(L)[
        luabind::class_<CScrollWidget, gui::CWidgetComposition, std::shared_ptr<CScrollWidget>>("CScrollWidget")
            .def(constructor<const gui::CLoader::CTemplate*>())
            .def(constructor<const gui::CImage&, const gui::CImage&, const gui::CImage&, const gui::CImage&,
                             const std::string&, unsigned int>())
            .def("SetValue", &CScrollWidget::SetValue)
            .def("GetValue", &CScrollWidget::GetValue)
            .def("SetMaxValue", &CScrollWidget::SetMaxValue)
            .def("GetMaxValue", &CScrollWidget::GetMaxValue)
            .def("SetPageSize", &CScrollWidget::SetPageSize)
            .def("GetPageSize", &CScrollWidget::GetPageSize),
        DownCastFunction<CScrollWidget>("ConvertToCScrollWidget")
    ];
}

}  // namespace lua
}  // namespace wv

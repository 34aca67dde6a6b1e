/*
 * Exposes the slider to Lua as CSliderWidget, a CWidgetComposition on the Lua side held by
 * shared_ptr, with value and label accessors and the down-cast ConvertToCSliderWidget.
 */
#include "framework/lua_api/SliderLua.h"

#include "framework/gui/widgets/CSliderWidget.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CSliderWidget;

// A script that passes a CIntInsets to the seven-argument constructor matches neither overload and
// gets luabind's "No matching overload" error, which the tests check.
void RegisterSliderLua(lua_State* L) {
    using luabind::constructor;
    luabind::module(L)[
        luabind::class_<CSliderWidget, gui::CWidgetComposition, std::shared_ptr<CSliderWidget>>("CSliderWidget")
            .def(constructor<const gui::CLoader::CTemplate*>())
            // The float insets have no Lua class: scripts make sliders from templates.
            .def(constructor<const gui::CImage&, const gui::CImage&, const gui::CFont&, const std::string&,
                             const gui::CInsets&, const std::string&, unsigned int>())
            .def("SetValue", &CSliderWidget::SetValue)
            .def("GetValue", &CSliderWidget::GetValue)
            .def("SetLabelColor", &CSliderWidget::SetLabelColor)
            .def("SetLabelDistance", &CSliderWidget::SetLabelDistance),
        DownCastFunction<CSliderWidget>("ConvertToCSliderWidget")
    ];
}

}  // namespace lua
}  // namespace wv

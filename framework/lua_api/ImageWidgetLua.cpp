/*
 * Gives scripts the class CImageWidget and a function that down-casts a widget to it. Scripts make
 * one from a loader template, from an image id with a name and flags, or from a CImage with a name
 * and flags. In Lua it derives from CBaseWidget and is held by shared pointer.
 */
#include "framework/lua_api/ImageWidgetLua.h"

#include "framework/gui/widgets/CImageWidget.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CImage;
using gui::CImageWidget;

void RegisterImageWidgetLua(lua_State* L) {
    using luabind::constructor;
    // SetImage is bound twice under one name, and luabind picks the version by the argument's
    // type, an id string or a CImage. The static_casts pick each member function out of its
    // overloads.
    luabind::module(L)[
        luabind::class_<CImageWidget, gui::CBaseWidget, std::shared_ptr<CImageWidget>>("CImageWidget")
            .def(constructor<const gui::CLoader::CTemplate*>())
            .def(constructor<const std::string&, const std::string&, unsigned int>())
            .def(constructor<const CImage&, const std::string&, unsigned int>())
            .def("SetImage", static_cast<void (CImageWidget::*)(const std::string&)>(&CImageWidget::SetImage))
            .def("SetImage", static_cast<void (CImageWidget::*)(const CImage&)>(&CImageWidget::SetImage))
            // The widget's own image, changed in place; it keeps the widget alive.
            .def("GetImage", static_cast<CImage& (CImageWidget::*)()>(&CImageWidget::GetImage),
                 luabind::dependency(luabind::result, _1)),
        DownCastFunction<CImageWidget>("ConvertToCImageWidget")
    ];
}

}  // namespace lua
}  // namespace wv

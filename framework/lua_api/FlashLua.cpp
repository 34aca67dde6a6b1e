/*
 * Gives scripts two flash widgets and a down-cast function for each. Both can play a flash and can
 * be made from a loader template. The hint widget can also have its insets and arrow offset set
 * and can point at something.
 */
#include "framework/lua_api/FlashLua.h"

#include "framework/gui/widgets/CFlashHintWidget.h"
#include "framework/gui/widgets/CFlashWidget.h"
#include "framework/lua/CLua.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CFlashHintWidget;
using gui::CFlashWidget;
using Template = gui::CLoader::CTemplate;

void RegisterFlashLua(lua_State* L) {
    using luabind::constructor;
    // Both classes are held by shared pointer. The hint derives from CLuaWindow in Lua, and one of
    // its constructors takes the CLua machine it runs in. The plain flash widget derives from
    // CBaseWidget.
    luabind::module(L)[
        luabind::class_<CFlashHintWidget, gui::CLuaWindow, std::shared_ptr<CFlashHintWidget>>("CFlashHintWidget")
            .def(constructor<const Template*>())
            .def(constructor<const gui::CImage&, const gui::CImage&, const gui::CImage&, const std::string&, CLua*,
                             const std::string&, unsigned int>())
            .def("PlayFlash", &CFlashHintWidget::PlayFlash)
            .def("SetInsets", &CFlashHintWidget::SetInsets)
            .def("PointHintTo", &CFlashHintWidget::PointHintTo)
            .def("SetArrowOffset", &CFlashHintWidget::SetArrowOffset),
        luabind::class_<CFlashWidget, gui::CBaseWidget, std::shared_ptr<CFlashWidget>>("CFlashWidget")
            .def(constructor<const Template*>())
            .def(constructor<const std::string&, const std::string&, unsigned int>())
            .def("PlayFlash", &CFlashWidget::PlayFlash),
        DownCastFunction<CFlashHintWidget>("ConvertToCFlashHintWidget"),
        DownCastFunction<CFlashWidget>("ConvertToCFlashWidget")
    ];
}

}  // namespace lua
}  // namespace wv

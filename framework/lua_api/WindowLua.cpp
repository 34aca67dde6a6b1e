/*
 * Registers the window classes for Lua. CBaseWindow derives there from CWidgetComposition and
 * CLuaWindow from CBaseWindow, both held by shared_ptr, and each gets its own down-cast. Both
 * CLuaWindow constructors also take the CLua machine whose handlers the window calls, and the
 * tests pass the script's own machine.
 */
#include "framework/lua_api/WindowLua.h"

#include "framework/gui/widgets/CBaseWindow.h"
#include "framework/gui/widgets/CLuaWindow.h"
#include "framework/lua/CLua.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CBaseWindow;
using gui::CLuaWindow;
using Template = gui::CLoader::CTemplate;

// Must run after RegisterWidgetBaseLua and before any family whose Lua base is CLuaWindow.
void RegisterWindowLua(lua_State* L) {
    using luabind::constructor;
    // ConvertToCBaseWindow also accepts a CLuaWindow, because dynamic_cast allows derived types,
    // and Lua then sees it as CLuaWindow, since WidgetToLua presents the most derived registered
    // class.
    luabind::module(L)[
        luabind::class_<CBaseWindow, gui::CWidgetComposition, std::shared_ptr<CBaseWindow>>("CBaseWindow")
            .def(constructor<const Template*>())
            .def(constructor<const gui::CImage&, const std::string&, unsigned int>())
            .def("Close", &CBaseWindow::Close)
            .def("ReturnResult", &CBaseWindow::ReturnResult)
            .def("WaitForResult", &CBaseWindow::WaitForResult),
        luabind::class_<CLuaWindow, CBaseWindow, std::shared_ptr<CLuaWindow>>("CLuaWindow")
            .def(constructor<const Template*, CLua*>())
            .def(constructor<CLua*, const gui::CImage&, const std::string&, unsigned int>())
            .def("SetGenericActionHandler", &CLuaWindow::SetGenericActionHandler)
            .def("SetActionHandler", &CLuaWindow::SetActionHandler)
            .def("SetUpdateHandler", &CLuaWindow::SetUpdateHandler),
        DownCastFunction<CLuaWindow>("ConvertToCLuaWindow"),
        DownCastFunction<CBaseWindow>("ConvertToCBaseWindow")
    ];
}

}  // namespace lua
}  // namespace wv

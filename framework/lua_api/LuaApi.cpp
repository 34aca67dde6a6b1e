#include "framework/lua_api/LuaApi.h"

#include <stdexcept>
#include <typeinfo>

#include <luabind/detail/class_registry.hpp>

#include "framework/gui/CBaseWidget.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CCursorManager.h"
#include "framework/gui/CWidgetComposition.h"
#include "framework/lua_api/AgentLua.h"
#include "framework/lua_api/ButtonLua.h"
#include "framework/lua_api/CheckboxLua.h"
#include "framework/lua_api/EditLua.h"
#include "framework/lua_api/EngineTypesLua.h"
#include "framework/lua_api/FlashLua.h"
#include "framework/lua_api/ImageLua.h"
#include "framework/lua_api/ImageWidgetLua.h"
#include "framework/lua_api/LabelLua.h"
#include "framework/lua_api/ListLua.h"
#include "framework/lua_api/ScrollLua.h"
#include "framework/lua_api/SliderLua.h"
#include "framework/lua_api/TemplateLua.h"
#include "framework/lua_api/ValueTypesLua.h"
#include "framework/lua_api/WidgetBaseLua.h"
#include "framework/lua_api/WidgetHandles.h"
#include "framework/lua_api/WindowLua.h"

namespace wv {
namespace lua {

namespace {

using Registration = void (*)(lua_State*);

// The binding layer needs every base class registered before the classes
// derived from it.
constexpr Registration kGuiRegistrations[] = {
    &RegisterWidgetBaseLua,   // CBaseWidget, CWidgetComposition
    &RegisterEngineTypesLua,  // BriskResourceManager, CFont, BriskFont, BriskWidgetManager, CLua
    &RegisterImageLua,        // CImage
    &RegisterValueTypesLua,   // CColor, CIntInsets, CFRect, CRect
    &RegisterTemplateLua,     // CLoader, CChildIterator, CTemplate, string_table, CStringTable
};

// The widget families. A widget class joins the interface through a file
// pair of its own beside this one (see LabelLua.cpp): one function
// Register<Family>Lua(lua_State*) that registers its classes with their
// constants, a std::shared_ptr holder of the class itself and its base as
// the Lua base, and its "ConvertTo<Class>" down-cast made by
// DownCastFunction; then one line in this list, after the family of its
// base class (CWidgetComposition and CBaseWidget are always there; a class
// derived from CLuaWindow goes after RegisterWindowLua). Widgets returned to
// scripts go through WidgetToLua, widgets taken from them through their
// existing owner (AddWidgetFromLua shows how). The folder's sources are
// built without further listing; its scripts' tests sit in tests/ by family.
constexpr Registration kWidgetRegistrations[] = {
    &RegisterScrollLua,       // CScrollWidget
    &RegisterListLua,         // CListWidget
    &RegisterSliderLua,       // CSliderWidget
    &RegisterCheckboxLua,     // CCheckboxWidget
    &RegisterLabelLua,        // CHyperlinkWidget, CLabelWidget
    &RegisterImageWidgetLua,  // CImageWidget
    &RegisterEditLua,         // CEditWidget
    &RegisterButtonLua,       // CButtonWidget
    &RegisterWindowLua,       // CBaseWindow, CLuaWindow
    &RegisterFlashLua,        // CFlashHintWidget, CFlashWidget
    &RegisterAgentLua,        // CBriskWidgetAgent
};

bool IsRegistered(lua_State* L, const std::type_info& type) {
    return luabind::detail::class_registry::get_registry(L)->find_class(luabind::type_id(type)) != nullptr;
}

}  // namespace

void RegisterGuiLuaApi(lua_State* L) {
    if (IsRegistered(L, typeid(gui::CBaseWidget)))
        throw std::logic_error("The framework's Lua interface is already registered on this state.");
    for (Registration r : kGuiRegistrations) r(L);
    RegisterWidgetLuaApi(L);
}

void RegisterWidgetLuaApi(lua_State* L) {
    if (!IsRegistered(L, typeid(gui::CWidgetComposition)))
        throw std::logic_error("The widget classes need the widget base classes registered first.");
    if (IsRegistered(L, typeid(gui::CBriskWidgetAgent)))
        throw std::logic_error("The widget classes are already registered on this state.");
    luabind::module(L)[
        luabind::def("ApplyCursor", &gui::ApplyCursor),
        luabind::def("SetCursor", &gui::SetCursor)
    ];
    for (Registration r : kWidgetRegistrations) r(L);
    luabind::module(L)[DownCastFunction<gui::CWidgetComposition>("ConvertToCWidgetComposition")];
}

}  // namespace lua
}  // namespace wv

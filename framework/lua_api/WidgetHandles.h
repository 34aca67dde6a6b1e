#pragma once
// How widgets cross into Lua. The program owns its widgets through shared
// pointers; a script that holds a widget holds one more of those (the same
// owner, never a second one), so a widget a script keeps in a global stays
// alive after the tree lets it go and is never reached through a freed
// pointer. Widgets made by a script are held the same way from the start,
// and a composition that adopts one shares that owner.
//
// A widget whose lifetime the program has ended (a replaced screen state)
// can no longer be used from a script that kept it: it fails with a Lua
// error, like a widget that is gone.
//
// Only a widget that is still being made (its constructor reports "init" to
// a Lua window) has no owner yet; it goes to Lua as a checked reference
// (gui::CLiveRef): a script that keeps it and uses it after the widget is
// gone gets a Lua error.
#include <memory>
#include <string>

#include "framework/gui/CBaseWidget.h"
#include "framework/lua/LuabindInclude.h"

namespace wv {
namespace gui {
class CWidgetComposition;
}

namespace lua {

// Lua's nil as an object to return from a bound function.
inline luabind::object LuaNil(lua_State* L) {
    lua_pushnil(L);
    luabind::object nil(luabind::from_stack(L, -1));
    lua_pop(L, 1);
    return nil;
}

// The widget as a Lua value: nil for null or for a widget whose lifetime has
// ended, the shared owner (checked, see gui::CLiveHandle) when there is one,
// else a checked reference. Lua sees the most derived registered class.
template <class Widget>
luabind::object WidgetToLua(lua_State* L, Widget* widget) {
    if (!widget || widget->gui::CBaseWidget::LifetimeEnded()) return LuaNil(L);
    if (std::shared_ptr<gui::CBaseWidget> owner = widget->weak_from_this().lock())
        return luabind::object(L, gui::CLiveHandle<Widget>(std::shared_ptr<Widget>(owner, widget)));
    return luabind::object(L, gui::CLiveRef<Widget>(widget, widget->gui::CBaseWidget::GetLifetime()));
}

// The checked down-cast behind the "ConvertTo..." functions: the widget as a
// `Target` when it is one (or derives from one), else nil.
template <class Target>
luabind::object ConvertWidgetTo(gui::CBaseWidget* widget, lua_State* L) {
    return WidgetToLua(L, dynamic_cast<Target*>(widget));
}

// Registers "ConvertTo<name>" for `Target`.
template <class Target>
luabind::scope DownCastFunction(const char* name) {
    return luabind::def(name, &ConvertWidgetTo<Target>);
}

// A composition adopting a widget from a script: the child joins the
// composition under the owner it already has. A null child, or one that has
// no owner because it is still being made, is refused with an error.
void AddWidgetFromLua(gui::CWidgetComposition& composition, gui::CBaseWidget* child);

}  // namespace lua
}  // namespace wv

#include "game/lua/KeycodesLua.h"

#include "framework/lua/LuabindInclude.h"

namespace k7 {

// Carries the key codes as class constants, which Lua reads as the fields of
// the table "keycodes".
struct CDummyKeycodeClass {};

void RegisterKeycodesLua(lua_State* L) {
    using luabind::value;
    // Key handlers receive virtual-key codes; these are the keys a script
    // most often waits for.
    luabind::module(L)[
        luabind::class_<CDummyKeycodeClass>("keycodes")
            .enum_("codes")[value("KEYCODE_BACK", 8), value("KEYCODE_TAB", 9), value("KEYCODE_RETURN", 13),
                            value("KEYCODE_ESCAPE", 27), value("KEYCODE_SPACE", 32), value("KEYCODE_LEFT", 37),
                            value("KEYCODE_UP", 38), value("KEYCODE_RIGHT", 39), value("KEYCODE_DOWN", 40),
                            value("KEYCODE_DELETE", 46), value("KEYCODE_F1", 112)]
    ];
}

}  // namespace k7

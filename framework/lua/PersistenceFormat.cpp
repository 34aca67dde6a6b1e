#include "framework/lua/PersistenceFormat.h"

#include <cstdarg>

namespace wv {
namespace lua {
namespace persistence {

void Fail(lua_State* L, const char* format, ...) {
    va_list args;
    va_start(args, format);
    lua_pushvfstring(L, format, args);
    va_end(args);
    lua_error(L);
    for (;;) {}  // lua_error does not return
}

// Out of line, so that its debug record does not enlarge the frames of the
// recursive writer and reader.
__attribute__((noinline)) int UpvalueCount(lua_State* L, int index) {
    lua_Debug info;
    lua_pushvalue(L, index);
    lua_getinfo(L, ">u", &info);
    return info.nups;
}

int RunProtected(lua_State* L, lua_CFunction body, void* state, int count, int results) {
    if (!lua_checkstack(L, count + 2)) {
        lua_pushliteral(L, "Lua stack overflow");
        return LUA_ERRMEM;
    }
    const int first = lua_gettop(L) - count + 1;
    lua_pushcfunction(L, body);
    lua_pushlightuserdata(L, state);
    for (int i = 0; i < count; ++i) lua_pushvalue(L, first + i);
    return lua_pcall(L, count + 1, results, 0);
}

}  // namespace persistence
}  // namespace lua
}  // namespace wv

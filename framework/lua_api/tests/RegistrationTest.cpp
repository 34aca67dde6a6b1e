// Registering the interface: the order it needs and what a state gets.
#include <gtest/gtest.h>

#include <stdexcept>

#include "framework/lua/LuabindInclude.h"
#include "framework/lua_api/LuaApi.h"

namespace {

struct State {
    State() : L(luaL_newstate()) {
        luaL_openlibs(L);
        luabind::open(L);
    }
    ~State() { lua_close(L); }
    lua_State* L;
};

TEST(LuaApiRegistration, WidgetClassesNeedTheirBases) {
    State s;
    EXPECT_THROW(wv::lua::RegisterWidgetLuaApi(s.L), std::logic_error);
}

TEST(LuaApiRegistration, OncePerState) {
    State s;
    wv::lua::RegisterGuiLuaApi(s.L);
    // The binding layer aborts on a class registered twice.
    EXPECT_THROW(wv::lua::RegisterGuiLuaApi(s.L), std::logic_error);
    EXPECT_THROW(wv::lua::RegisterWidgetLuaApi(s.L), std::logic_error);
    EXPECT_EQ(0, luaL_dostring(s.L, "assert(CLabelWidget(nil):GetId() == '')")) << lua_tostring(s.L, -1);
}

}  // namespace

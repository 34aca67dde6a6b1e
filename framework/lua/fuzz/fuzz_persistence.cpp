// libFuzzer target: the persistence reader on arbitrary bytes, untrusted (no
// code, no raw userdata). A stream it accepts is written again, and what the
// writer makes of the value must read back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/lua/fuzz/FuzzState.h"

namespace {

int Collect(lua_State*, const void* bytes, size_t count, void* data) {
    static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), count);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lua_State* L = NewFuzzState();
    wv::lua::PersistenceBytes in{reinterpret_cast<const char*>(data), size};
    lua_getglobal(L, "readPerms");
    if (wv::lua::PersistenceRead(L, wv::lua::ReadPersistenceBytes, &in) == LUA_OK) {
        lua_getglobal(L, "writePerms");
        lua_insert(L, -2);
        std::string again;
        if (wv::lua::PersistenceWrite(L, Collect, &again) == LUA_OK) {
            lua_getglobal(L, "readPerms");
            wv::lua::PersistenceBytes second{again.data(), again.size()};
            if (wv::lua::PersistenceRead(L, wv::lua::ReadPersistenceBytes, &second) != LUA_OK) __builtin_trap();
        }
    }
    lua_close(L);
    return 0;
}

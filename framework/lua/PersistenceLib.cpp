// The Lua library table "persistence": "persist" and "unpersist".
#include "framework/lua/Persistence.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace wv {
namespace lua {
namespace {

// The growing output of "persist", kept in a userdata whose finaliser frees
// it, so that a failed write loses nothing but garbage.
struct Output {
    char* bytes;
    size_t size;
    size_t capacity;
};

const char* const kOutputMeta = "wv.persistence.output";

void Release(Output* out) {
    std::free(out->bytes);
    out->bytes = nullptr;
    out->size = out->capacity = 0;
}

int FreeOutput(lua_State* L) {
    Release(static_cast<Output*>(lua_touserdata(L, 1)));
    return 0;
}

int AppendOutput(lua_State*, const void* bytes, size_t count, void* data) {
    Output* out = static_cast<Output*>(data);
    if (count > out->capacity - out->size) {
        if (count > SIZE_MAX / 2 - out->size) return 1;
        size_t capacity = out->capacity ? out->capacity : 256;
        while (capacity - out->size < count) capacity *= 2;
        char* grown = static_cast<char*>(std::realloc(out->bytes, capacity));
        if (!grown) return 1;
        out->bytes = grown;
        out->capacity = capacity;
    }
    std::memcpy(out->bytes + out->size, bytes, count);
    out->size += count;
    return 0;
}

// persist(permanents, root) -> the stream as a string
int Persist(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 2);
    Output* out = static_cast<Output*>(lua_newuserdata(L, sizeof(Output)));
    out->bytes = nullptr;
    out->size = out->capacity = 0;
    if (luaL_newmetatable(L, kOutputMeta)) {
        lua_pushcfunction(L, FreeOutput);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    if (PersistenceWrite(L, AppendOutput, out) != LUA_OK) return lua_error(L);
    lua_pushlstring(L, out->bytes ? out->bytes : "", out->size);
    Release(out);
    return 1;
}

// unpersist(permanents, stream [, trust]) -> root
int Unpersist(lua_State* L) {
    luaL_checktype(L, 2, LUA_TSTRING);
    luaL_checktype(L, 1, LUA_TTABLE);
    const bool trust = lua_toboolean(L, 3);
    lua_settop(L, 2);  // the stream stays referenced until reading ends
    PersistenceBytes stream;
    stream.bytes = lua_tolstring(L, 2, &stream.size);
    lua_pushvalue(L, 1);
    if (PersistenceRead(L, ReadPersistenceBytes, &stream, trust) != LUA_OK) return lua_error(L);
    return 1;
}

const luaL_Reg kFunctions[] = {
    {"persist", Persist},
    {"unpersist", Unpersist},
    {nullptr, nullptr},
};

int OpenLibrary(lua_State* L) {
    luaL_newlib(L, kFunctions);
    return 1;
}

}  // namespace

void OpenPersistenceLib(lua_State* L) {
    luaL_requiref(L, "persistence", OpenLibrary, 1);
    lua_pop(L, 1);
}

}  // namespace lua
}  // namespace wv

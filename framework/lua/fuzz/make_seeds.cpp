// Writes the seed corpus of the persistence fuzz target: streams of a few
// small values, into <folder>/persistence/.
// usage: make_seeds <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "framework/lua/fuzz/FuzzState.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    // Each seed becomes a file in the persistence subfolder, named after its key in the returned
    // table.
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "persistence";
    std::filesystem::create_directories(folder);
    lua_State* L = NewFuzzState();
    // Each seed is written with the fuzz target's permanents.
    const char* seeds = R"(
        local make, shared = readPerms.make, readPerms.shared
        local cyclic = {1, 'two', 3.5, false, [true] = 'seven'}
        cyclic.self = cyclic
        cyclic.shared = {shared, shared}
        local done = coroutine.create(function() end)
        coroutine.resume(done)
        return {
            number = 0.1,
            text = 'a\0b',
            cyclic = cyclic,
            meta = setmetatable({x = 1}, {__index = shared, __persist = true}),
            restored = setmetatable({}, {__persist = function() return make end}),
            waiting = coroutine.create(make),
            done = done,
            globals = _G,
            code = {function() return 1 end},
        }
    )";
    if (luaL_dostring(L, seeds) != LUA_OK) {
        std::fprintf(stderr, "make_seeds: %s\n", lua_tostring(L, -1));
        return 1;
    }
    // The returned table is the only value on the stack, so its index stays fixed while lua_next
    // walks it.
    const int list = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, list)) {
        // Every key in the returned table is a text, so it can serve directly as the file name.
        const std::string name = lua_tostring(L, -2);
        lua_getglobal(L, "persistence");
        lua_getfield(L, -1, "persist");
        lua_getglobal(L, "writePerms");
        // This copies the seed value above writePerms, so persist receives the permanents first
        // and the value second.
        lua_pushvalue(L, -4);
        // If persist raises an error, the tool reports which seed failed and exits with status 1.
        if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
            std::fprintf(stderr, "make_seeds: %s: %s\n", name.c_str(), lua_tostring(L, -1));
            return 1;
        }
        size_t size = 0;
        const char* bytes = lua_tolstring(L, -1, &size);
        std::ofstream(folder / name, std::ios::binary).write(bytes, std::streamsize(size));
        // This pops the result, the persistence table and the value, leaving the key for the next
        // lua_next.
        lua_pop(L, 3);
    }
    // The root nil, which a table cannot hold.
    std::ofstream(folder / "nil_root", std::ios::binary).write("\0\0\0\0\0\0\0\0", 8);
    lua_close(L);
    return 0;
}

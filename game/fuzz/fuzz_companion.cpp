// libFuzzer target: the scripts' reader of a saved game's ".lua" companion on
// arbitrary text. The companion has no C++ reader: the shipped scripts read
// it with `read_saved_numbers` (content/scripts/main.lua), which this target
// takes from the script and runs in a framework Lua machine (file names go
// through the game's file funnel, as in the game) over the text, written to a
// file as the game leaves it beside the saved game. It is fed the text
// itself, past anything that pairs the companion with its saved game. A Lua
// error, a value that is not a number or a key that was not asked for is a
// fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <lua.hpp>

#include "framework/lua/CLua.h"
#include "game/fuzz/FuzzGameData.h"
#include "game/lua/FileLua.h"

namespace {

class FuzzMachine : public wv::lua::CLua {
public:
    FuzzMachine() : CLua("", false) {}
    void OnError(lua_State*, const std::exception*) override { __builtin_trap(); }
};

// The function's text, from its first line to the first "end" that starts a line.
std::string ScriptFunction(const std::string& script, const std::string& name) {
    const size_t start = script.find("\nfunction " + name + "(");
    if (start == std::string::npos) return "";
    const size_t end = script.find("\nend", start + 1);
    if (end == std::string::npos) return "";
    return script.substr(start + 1, end + 4 - start - 1);
}

const char* const kCheck = R"(
    local keys = {"stripes_filled", "spawn_timer", "discards", "bonuses", "inserted", "amulets_used", "lotus",
                  "sat_level", "sat_added", "scene_reached", "hints_seen", "scene_pending", "scene_level"}
    function fuzz_read(file)
        local into = {}
        read_saved_numbers(file, keys, into)
        for key, value in pairs(into) do
            local known = false
            for _, k in ipairs(keys) do known = known or k == key end
            if not known or type(value) ~= "number" then error("read " .. tostring(key)) end
        end
    end
)";

std::unique_ptr<FuzzMachine> gMachine;
std::string gFile;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!fuzzgame::SetUpGameData()) std::abort();
    std::ifstream in("scripts/main.lua", std::ios::binary);
    std::stringstream script;
    script << in.rdbuf();
    const std::string function = ScriptFunction(script.str(), "read_saved_numbers");
    if (function.empty()) {
        std::fprintf(stderr, "fuzz: scripts/main.lua has no read_saved_numbers\n");
        std::abort();
    }
    gMachine = std::make_unique<FuzzMachine>();
    gMachine->Open();
    // The reader reads through the game's whole-file function, as in the game.
    k7::RegisterFileLua(gMachine->GetState());
    if (!gMachine->RunString(function) || !gMachine->RunString(kCheck)) std::abort();
    gFile = "/tmp/fuzz_companion_" + std::to_string(::getpid()) + ".lua";
    std::atexit([] { std::remove(gFile.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(gFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    lua_State* L = gMachine->GetState();
    lua_getglobal(L, "fuzz_read");
    lua_pushstring(L, gFile.c_str());
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) __builtin_trap();
    return 0;
}

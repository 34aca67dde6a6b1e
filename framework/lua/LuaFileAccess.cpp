#include "framework/lua/LuaFileAccess.h"

#include "platform/DataPath.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <stdexcept>
#include <string>

namespace wv {
namespace lua {
namespace {

// data_path(text) -> the file system path. C++ objects live only inside the
// inner block, so that a Lua error raised afterwards unwinds nothing.
int DataPathToFile(lua_State* L) {
    size_t len = 0;
    const char* path = luaL_checklstring(L, 1, &len);
    // Lua's own functions would stop reading the name at the zero byte and
    // open another file than the one named.
    if (std::char_traits<char>::find(path, len, '\0'))
        return luaL_error(L, "the file name '%s' holds a zero byte", path);
    bool failed = false;
    {
        try {
            std::string file = platform::FilePath(std::string(path, len));
            lua_pushlstring(L, file.data(), file.size());
        } catch (const std::exception&) {
            failed = true;
        }
    }
    if (failed) return luaL_error(L, "cannot map the path '%s'", path);
    return 1;
}

// Wraps the functions in Lua: each maps its path arguments (when they are
// texts; io.input/io.output also take files, dofile/io.lines nil) and then
// calls the function it wraps. The Lua-file searcher of require is replaced by one that
// looks along package.path with mapped names.
const char kInstall[] = R"lua(
local map = ...
local type, error = type, error
local function mapped(f)
  return function(p, ...)
    if type(p) == "string" then p = map(p) end
    return f(p, ...)
  end
end
io.open = mapped(io.open)
io.lines = mapped(io.lines)
io.input = mapped(io.input)
io.output = mapped(io.output)
dofile = mapped(dofile)
loadfile = mapped(loadfile)
os.remove = mapped(os.remove)
local rename = os.rename
os.rename = function(a, b)
  if type(a) == "string" then a = map(a) end
  if type(b) == "string" then b = map(b) end
  return rename(a, b)
end
local open, gsub, gmatch = io.open, string.gsub, string.gmatch
local function searchpath(name, path, sep, rep)
  sep = sep or "."
  rep = rep or "/"
  if sep ~= "" then
    name = gsub(name, "%" .. sep, (gsub(rep, "%%", "%%%%")))
  end
  local tried = {}
  for template in gmatch(path, "[^;]+") do
    local candidate = map((gsub(template, "%?", (gsub(name, "%%", "%%%%")))))
    local f = open(candidate, "r")
    if f then
      f:close()
      return candidate
    end
    tried[#tried + 1] = "\n\tno file '" .. candidate .. "'"
  end
  return nil, table.concat(tried)
end
package.searchpath = searchpath
local loadfile = loadfile
package.searchers[2] = function(name)
  local file, err = searchpath(name, package.path)
  if not file then return err end
  local loader, msg = loadfile(file)
  if not loader then
    error("error loading module '" .. name .. "' from file '" .. file .. "':\n\t" .. msg, 2)
  end
  return loader, file
end
)lua";

}  // namespace

void InstallFileAccess(lua_State* L) {
    const int base = lua_gettop(L);
    if (luaL_loadbuffer(L, kInstall, sizeof kInstall - 1, "=file access") == LUA_OK) {
        lua_pushcfunction(L, DataPathToFile);
        if (lua_pcall(L, 1, 0, 0) == LUA_OK) {
            lua_settop(L, base);
            return;
        }
    }
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "unknown error";
    lua_settop(L, base);
    throw std::runtime_error("Cannot set up the Lua file functions: " + message);
}

}  // namespace lua
}  // namespace wv

#pragma once

struct lua_State;

namespace wv {
namespace lua {

// Routes the file names that scripts hand to Lua's own file functions through
// the data-path funnel: io.open, io.lines, io.input, io.output, dofile,
// loadfile, os.remove, os.rename, package.searchpath and the Lua-file
// searcher of require. Needs the base, package, io and os libraries open.
void InstallFileAccess(lua_State* L);

}  // namespace lua
}  // namespace wv

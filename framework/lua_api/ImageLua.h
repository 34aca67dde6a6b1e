#pragma once
struct lua_State;

namespace wv {
namespace lua {

// "CImage": an image reference made from an image id, with its flag constants.
void RegisterImageLua(lua_State* L);

}  // namespace lua
}  // namespace wv

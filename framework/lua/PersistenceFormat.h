#pragma once
// What the persistence writer and reader share: record tags, type codes, the
// nesting limit and the key that stands for the global table.
//
// The code that runs inside the protected write or read holds no C++ object
// with a destructor: Lua reports errors by longjmp, which would skip it.
#include <lua.hpp>

#include <cstdint>

namespace wv {
namespace lua {
namespace persistence {

enum Tag : int32_t { kTagOld = 0, kTagNew = 1 };

enum Type : int32_t {
    kTypeBoolean = 1,
    kTypeLightUserdata = 2,
    kTypeNumber = 3,
    kTypeString = 4,
    kTypeTable = 5,
    kTypeFunction = 6,
    kTypeUserdata = 7,
    kTypeThread = 8,
    kTypePrototype = 9,
    kTypeUpvalue = 10,
    kTypePermanent = 101,
};

// Flag of a table or full userdata body: literal contents, or a restoring
// function chosen by the value's __persist metafield.
enum Special : int32_t { kLiteral = 0, kRestored = 1 };

// Records nest no deeper than this, on writing and on reading; beyond it the
// operation fails instead of running out of C stack.
constexpr int kMaxDepth = 2000;

// Lua stack slots one level of writing or reading may use at most.
constexpr int kSlotsPerLevel = 8;

// The global table, unless the permanents list it, is written as a permanent
// whose key is the light userdata with pointer value 0; no script can make
// that value, so the key cannot clash with a key of the scripts.
inline void PushGlobalsKey(lua_State* L) { lua_pushlightuserdata(L, nullptr); }
inline bool IsGlobalsKey(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TLIGHTUSERDATA && lua_touserdata(L, index) == nullptr;
}

// Raises a Lua error whose value is the formatted message, without the
// position prefix luaL_error would add.
[[noreturn]] void Fail(lua_State* L, const char* format, ...);

// The number of upvalues of the function at `index`.
int UpvalueCount(lua_State* L, int index);

// Runs `body` protected with `state` as its one argument and the `count`
// values below the top as further arguments (they stay on the stack). Returns
// the status; on an error the error value is pushed, on success the body's
// `results` results are.
int RunProtected(lua_State* L, lua_CFunction body, void* state, int count, int results);

}  // namespace persistence
}  // namespace lua
}  // namespace wv

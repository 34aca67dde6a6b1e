#include "framework/lua/Persistence.h"
#include "framework/lua/PersistenceFormat.h"

#include <cmath>
#include <cstring>

namespace wv {
namespace lua {
namespace {

using namespace persistence;

// Stack slots of the protected writer.
enum WriterSlot {
    kWriterState = 1,
    kPermanents,
    kRoot,
    kReferences,  // value -> reference, for every value but NaN and -0
    kPrototypes,  // function dump -> reference of its prototype record
    kUpvalues,    // upvalue identity (light userdata) -> reference
    kGlobals,
};

struct Writer {
    lua_Writer write;
    void* userData;
    int32_t counter;  // last reference given out
    size_t used;
    unsigned char staged[4096];
};

Writer& State(lua_State* L) { return *static_cast<Writer*>(lua_touserdata(L, kWriterState)); }

void Flush(lua_State* L, Writer& w) {
    if (w.used == 0) return;
    const size_t used = w.used;
    w.used = 0;
    if (w.write(L, w.staged, used, w.userData) != 0) Fail(L, "The persistence writer failed");
}

void Put(lua_State* L, const void* bytes, size_t count) {
    Writer& w = State(L);
    if (w.used + count > sizeof w.staged) Flush(L, w);
    if (count > sizeof w.staged) {
        if (w.write(L, bytes, count, w.userData) != 0) Fail(L, "The persistence writer failed");
        return;
    }
    std::memcpy(w.staged + w.used, bytes, count);
    w.used += count;
}

void PutU8(lua_State* L, unsigned value) {
    const unsigned char byte = static_cast<unsigned char>(value);
    Put(L, &byte, 1);
}

void PutI32(lua_State* L, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                    static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    Put(L, bytes, 4);
}

void PutU64(lua_State* L, uint64_t v) {
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(v >> (8 * i));
    Put(L, bytes, 8);
}

// A length of a string, a memory block or a dump, as the stream's int32.
int32_t Length(lua_State* L, size_t length) {
    if (length > static_cast<size_t>(INT32_MAX)) Fail(L, "Value too large to persist");
    return static_cast<int32_t>(length);
}

void PutBlock(lua_State* L, const void* bytes, size_t length) {
    PutI32(L, Length(L, length));
    Put(L, bytes, length);
}

int32_t NextReference(lua_State* L) {
    Writer& w = State(L);
    if (w.counter == INT32_MAX) Fail(L, "Too many values to persist");
    return ++w.counter;
}

void PutNil(lua_State* L) {
    PutI32(L, kTagOld);
    PutI32(L, 0);
}

// Writes tag 1 and the next reference, which it returns.
int32_t PutNewHead(lua_State* L) {
    const int32_t reference = NextReference(L);
    PutI32(L, kTagNew);
    PutI32(L, reference);
    return reference;
}

// Writes the head of a record for the key on top, which is popped. A key
// that `table` (key -> reference) holds is written as a back-reference and
// gives true; a new key is entered there under the next reference, written
// with tag 1, and gives false: its type and body follow.
bool PutHead(lua_State* L, int table) {
    lua_pushvalue(L, -1);
    lua_rawget(L, table);
    if (!lua_isnil(L, -1)) {
        PutI32(L, kTagOld);
        PutI32(L, static_cast<int32_t>(lua_tointeger(L, -1)));
        lua_pop(L, 2);
        return true;
    }
    lua_pop(L, 1);
    lua_pushinteger(L, PutNewHead(L));
    lua_rawset(L, table);
    return false;
}

void WriteValue(lua_State* L, int depth);

// The number on top gets no entry in the reference table when it is NaN (no
// table can hold it as a key) or negative zero (it would be found as 0).
bool Registrable(lua_State* L) {
    if (lua_type(L, -1) != LUA_TNUMBER) return true;
    const lua_Number n = lua_tonumber(L, -1);
    return !std::isnan(n) && !(n == 0 && std::signbit(n));
}

// The value's metatable decides how a table or full userdata is written.
// Returns the special flag and pushes what follows it: the metatable (nil
// when there is none) for a literal value, else the restoring function.
int32_t Special(lua_State* L, int value, bool isTable) {
    if (!lua_getmetatable(L, value)) {
        if (!isTable) Fail(L, "Type not literally persistable by default");
        lua_pushnil(L);
        return kLiteral;
    }
    lua_pushliteral(L, "__persist");
    lua_rawget(L, -2);
    switch (lua_type(L, -1)) {
    case LUA_TNIL:
        if (!isTable) Fail(L, "Type not literally persistable by default");
        break;
    case LUA_TBOOLEAN:
        if (!lua_toboolean(L, -1)) Fail(L, "Metatable forbade persistence");
        break;
    case LUA_TFUNCTION:
        lua_pushvalue(L, value);
        lua_call(L, 1, 1);
        if (lua_type(L, -1) != LUA_TFUNCTION) Fail(L, "__persist function did not return a function");
        lua_remove(L, -2);  // the metatable
        return kRestored;
    default:
        Fail(L, "__persist not nil, boolean, or function");
    }
    lua_pop(L, 1);  // the __persist field
    return kLiteral;
}

void WriteTable(lua_State* L, int table, int depth) {
    const int32_t flag = Special(L, table, true);
    PutI32(L, flag);
    WriteValue(L, depth + 1);  // the restoring function or the metatable
    if (flag == kRestored) return;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        lua_pushvalue(L, -2);
        WriteValue(L, depth + 1);  // the key copy
        WriteValue(L, depth + 1);  // the value
    }
    PutNil(L);
}

void WriteUserdata(lua_State* L, int value, int depth) {
    const int32_t flag = Special(L, value, false);
    PutI32(L, flag);
    if (flag == kLiteral) PutBlock(L, lua_touserdata(L, value), lua_rawlen(L, value));
    WriteValue(L, depth + 1);  // the restoring function or the metatable
}

int AddToBuffer(lua_State*, const void* bytes, size_t size, void* buffer) {
    luaL_addlstring(static_cast<luaL_Buffer*>(buffer), static_cast<const char*>(bytes), size);
    return 0;
}

// Pushes the dump of the function at `function` as a string. Kept out of
// line: its buffer must not enlarge the frames of the recursion.
__attribute__((noinline)) void PushDump(lua_State* L, int function) {
    lua_pushvalue(L, function);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    if (lua_dump(L, AddToBuffer, &buffer) != 0) Fail(L, "Unable to dump a Lua function");
    luaL_pushresult(&buffer);
    lua_remove(L, -2);
}

void WriteFunction(lua_State* L, int function, int depth) {
    const int count = UpvalueCount(L, function);
    PutU8(L, static_cast<unsigned>(count));

    // The prototype: the same code is written once and referred to after.
    PushDump(L, function);
    lua_pushvalue(L, -1);
    if (!PutHead(L, kPrototypes)) {
        PutI32(L, kTypePrototype);
        size_t length = 0;
        const char* dump = lua_tolstring(L, -1, &length);
        PutBlock(L, dump, length);
    }
    lua_pop(L, 1);

    // The upvalues, each an object of its own so that sharing survives.
    for (int i = 1; i <= count; ++i) {
        lua_pushlightuserdata(L, lua_upvalueid(L, function, i));
        if (PutHead(L, kUpvalues)) continue;
        PutI32(L, kTypeUpvalue);
        if (!lua_getupvalue(L, function, i)) lua_pushnil(L);
        WriteValue(L, depth + 1);
    }

    // The environment: functions have none of their own in this Lua; their
    // globals come through the _ENV upvalue written above.
    PutNil(L);
}

__attribute__((noinline)) bool IsRunning(lua_State* thread) {
    lua_Debug frame;
    return lua_getstack(thread, 0, &frame) != 0;
}

void WriteThread(lua_State* L, int value, int depth) {
    lua_State* thread = lua_tothread(L, value);
    if (thread == L) Fail(L, "Can't persist currently running thread");
    // A coroutine that has started and not ended (suspended in a yield, or
    // resuming another) holds call frames that cannot be rebuilt.
    const int status = lua_status(thread);
    if (status == LUA_YIELD || (status == LUA_OK && IsRunning(thread)))
        Fail(L, "Attempt to persist a suspended thread");
    // Not started: its stack holds the function and the arguments it will
    // start with. Ended, normally or by an error: nothing is kept.
    const int size = status == LUA_OK ? lua_gettop(thread) : 0;
    PutI32(L, size);
    for (int i = 1; i <= size; ++i) {
        if (!lua_checkstack(thread, 1)) Fail(L, "Lua stack overflow");
        lua_pushvalue(thread, i);
        lua_xmove(thread, L, 1);
        WriteValue(L, depth + 1);
    }
    PutI32(L, 0);     // no call records
    PutI32(L, 0);     // base
    PutI32(L, size);  // top
    PutNil(L);        // no open upvalues
}

// Writes the value on top of the stack and pops it.
void WriteValue(lua_State* L, int depth) {
    if (depth > kMaxDepth) Fail(L, "Value nested too deeply to persist");
    luaL_checkstack(L, kSlotsPerLevel, "persisting");
    const int value = lua_gettop(L);
    const int type = lua_type(L, value);
    if (type == LUA_TNIL) {
        PutNil(L);
        lua_pop(L, 1);
        return;
    }
    if (!Registrable(L)) {
        PutNewHead(L);
    } else {
        lua_pushvalue(L, value);
        if (PutHead(L, kReferences)) {
            lua_pop(L, 1);
            return;
        }
    }

    lua_pushvalue(L, value);
    lua_gettable(L, kPermanents);
    if (lua_isnil(L, -1) && lua_rawequal(L, value, kGlobals)) {
        lua_pop(L, 1);
        PushGlobalsKey(L);
    }
    if (!lua_isnil(L, -1)) {
        PutI32(L, kTypePermanent);
        WriteValue(L, depth + 1);
        lua_pop(L, 1);  // the value
        return;
    }
    lua_pop(L, 1);

    switch (type) {
    case LUA_TBOOLEAN:
        PutI32(L, kTypeBoolean);
        PutI32(L, lua_toboolean(L, value) ? 1 : 0);
        break;
    case LUA_TLIGHTUSERDATA:
        PutI32(L, kTypeLightUserdata);
        PutU64(L, reinterpret_cast<uintptr_t>(lua_touserdata(L, value)));
        break;
    case LUA_TNUMBER: {
        PutI32(L, kTypeNumber);
        const double number = lua_tonumber(L, value);
        uint64_t bits;
        std::memcpy(&bits, &number, sizeof bits);
        PutU64(L, bits);
        break;
    }
    case LUA_TSTRING: {
        PutI32(L, kTypeString);
        size_t length = 0;
        const char* text = lua_tolstring(L, value, &length);
        PutBlock(L, text, length);
        break;
    }
    case LUA_TTABLE:
        PutI32(L, kTypeTable);
        WriteTable(L, value, depth);
        break;
    case LUA_TFUNCTION:
        if (lua_iscfunction(L, value)) Fail(L, "Attempt to persist a C function");
        PutI32(L, kTypeFunction);
        WriteFunction(L, value, depth);
        break;
    case LUA_TUSERDATA:
        PutI32(L, kTypeUserdata);
        WriteUserdata(L, value, depth);
        break;
    case LUA_TTHREAD:
        PutI32(L, kTypeThread);
        WriteThread(L, value, depth);
        break;
    default:
        Fail(L, "Type not literally persistable by default");
    }
    lua_settop(L, value - 1);
}

// The protected body: (writer state, permanents, root).
int WriteProtected(lua_State* L) {
    // Strong tables for the whole write: no value written, and so no upvalue
    // identity, can be collected and its address reused before the end.
    lua_newtable(L);  // kReferences
    lua_newtable(L);  // kPrototypes
    lua_newtable(L);  // kUpvalues
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushvalue(L, kRoot);
    WriteValue(L, 0);
    Flush(L, State(L));
    return 0;
}

}  // namespace

int PersistenceWrite(lua_State* L, lua_Writer writer, void* userData) {
    if (lua_gettop(L) < 2 || lua_type(L, -2) != LUA_TTABLE) {
        lua_pushliteral(L, "Persistence needs a permanents table below the root");
        return LUA_ERRRUN;
    }
    Writer state;
    state.write = writer;
    state.userData = userData;
    state.counter = 0;
    state.used = 0;
    return RunProtected(L, WriteProtected, &state, 2, 0);
}

}  // namespace lua
}  // namespace wv

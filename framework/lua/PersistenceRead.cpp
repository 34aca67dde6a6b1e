#include "framework/lua/Persistence.h"
#include "framework/lua/PersistenceFormat.h"

#include <algorithm>
#include <cstring>

namespace wv {
namespace lua {
namespace {

using namespace persistence;

// Stack slots of the protected reader.
enum ReaderSlot {
    kReaderState = 1,
    kPermanents,
    kValues,           // reference -> value rebuilt (kNilMark for nil)
    kPrototypes,       // reference -> function dump
    kUpvalueOwners,    // reference -> the closure that first holds the upvalue
    kUpvalueIndices,   // reference -> its upvalue index in that closure
    kNilMark,          // stands for a nil value in kValues
};

struct Reader {
    lua_Reader read;
    void* userData;
    const char* next;  // unread bytes of the current piece
    size_t left;
    bool ended;
    bool trust;
    int32_t counter;   // last reference given out
};

Reader& State(lua_State* L) { return *static_cast<Reader*>(lua_touserdata(L, kReaderState)); }

bool Refill(lua_State* L, Reader& r) {
    while (!r.ended && r.left == 0) {
        size_t size = 0;
        const char* piece = r.read(L, r.userData, &size);
        if (!piece || size == 0) {
            r.ended = true;
        } else {
            r.next = piece;
            r.left = size;
        }
    }
    return r.left > 0;
}

void Take(lua_State* L, void* out, size_t count) {
    Reader& r = State(L);
    auto* to = static_cast<unsigned char*>(out);
    while (count > 0) {
        if (!Refill(L, r)) Fail(L, "Persistence stream ends early");
        const size_t n = std::min(count, r.left);
        std::memcpy(to, r.next, n);
        to += n;
        r.next += n;
        r.left -= n;
        count -= n;
    }
}

uint64_t TakeBytesLE(lua_State* L, int width) {
    unsigned char bytes[8];
    Take(L, bytes, width);
    uint64_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | bytes[i];
    return v;
}

int32_t TakeI32(lua_State* L) { return static_cast<int32_t>(static_cast<uint32_t>(TakeBytesLE(L, 4))); }

// Pushes a string of the next `length` bytes. Memory grows only with the
// bytes that actually arrive, so a hostile length cannot make a large block.
// Out of line: its buffer must not enlarge the frames of the recursion.
__attribute__((noinline)) void PushBytes(lua_State* L, int32_t length) {
    if (length < 0) Fail(L, "Persistence stream has a negative length");
    Reader& r = State(L);
    size_t count = static_cast<size_t>(length);
    Refill(L, r);
    if (r.left >= count) {
        lua_pushlstring(L, r.next, count);
        r.next += count;
        r.left -= count;
        return;
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    while (count > 0) {
        if (!Refill(L, r)) Fail(L, "Persistence stream ends early");
        const size_t n = std::min(count, r.left);
        luaL_addlstring(&buffer, r.next, n);
        r.next += n;
        r.left -= n;
        count -= n;
    }
    luaL_pushresult(&buffer);
}

// A new object's reference must be the next number: references are given
// out in the order the records appear.
void CheckNewReference(lua_State* L, int32_t reference) {
    Reader& r = State(L);
    if (r.counter == INT32_MAX || reference != r.counter + 1)
        Fail(L, "Persistence stream has reference %d out of order", static_cast<int>(reference));
    r.counter = reference;
}

int32_t TakeTag(lua_State* L) {
    const int32_t tag = TakeI32(L);
    if (tag != kTagOld && tag != kTagNew) Fail(L, "Persistence stream has a bad record tag %d", static_cast<int>(tag));
    return tag;
}

// Enters the value on top under `reference`; the value stays.
void Register(lua_State* L, int32_t reference) {
    if (lua_isnil(L, -1))
        lua_pushvalue(L, kNilMark);
    else
        lua_pushvalue(L, -1);
    lua_rawseti(L, kValues, reference);
}

void PushOld(lua_State* L, int32_t reference) {
    if (reference == 0) {
        lua_pushnil(L);
        return;
    }
    if (reference < 0 || reference > State(L).counter)
        Fail(L, "Persistence stream refers to unknown reference %d", static_cast<int>(reference));
    lua_rawgeti(L, kValues, reference);
    // Not yet there: the object is still being built (a value that its own
    // restoring function or permanent key refers to), or it is no value at
    // all (a prototype or an upvalue).
    if (lua_isnil(L, -1))
        Fail(L, "Persistence stream refers to reference %d, which holds no complete value",
             static_cast<int>(reference));
    if (lua_rawequal(L, -1, kNilMark)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

__attribute__((noinline)) void FailUnknownKey(lua_State* L, int key) {
    switch (lua_type(L, key)) {
    case LUA_TSTRING:
        Fail(L, "Unknown permanent key \"%s\"", lua_tostring(L, key));
    case LUA_TNUMBER:
        Fail(L, "Unknown permanent key %f", lua_tonumber(L, key));
    case LUA_TBOOLEAN:
        Fail(L, "Unknown permanent key %s", lua_toboolean(L, key) ? "true" : "false");
    default:
        Fail(L, "Unknown permanent key (a %s value)", luaL_typename(L, key));
    }
}

// Replaces the key on top by the value the permanents table gives for it.
void ResolvePermanent(lua_State* L) {
    const int key = lua_gettop(L);
    if (lua_isnil(L, key)) Fail(L, "Persistence stream has a nil permanent key");
    lua_pushvalue(L, key);
    lua_gettable(L, kPermanents);
    if (lua_isnil(L, -1)) {
        if (!IsGlobalsKey(L, key)) FailUnknownKey(L, key);
        lua_pop(L, 1);
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    }
    lua_remove(L, key);
}

void ReadRecord(lua_State* L, int depth);

// Attaches the record read next as the metatable of the object on top when
// it is a table; any other value is dropped.
void ReadMetatable(lua_State* L, int depth) {
    ReadRecord(L, depth + 1);
    if (lua_istable(L, -1))
        lua_setmetatable(L, -2);
    else
        lua_pop(L, 1);
}

// The value a restoring function gives: read the function, call it with no
// arguments, keep its one result.
void ReadRestored(lua_State* L, int32_t reference, int depth) {
    ReadRecord(L, depth + 1);
    if (lua_type(L, -1) != LUA_TFUNCTION) Fail(L, "Persistence stream has a restoring value that is not a function");
    lua_call(L, 0, 1);
    Register(L, reference);
}

int32_t TakeSpecial(lua_State* L) {
    const int32_t flag = TakeI32(L);
    if (flag != kLiteral && flag != kRestored) Fail(L, "Persistence stream has a bad special flag %d", static_cast<int>(flag));
    return flag;
}

void ReadTable(lua_State* L, int32_t reference, int depth) {
    if (TakeSpecial(L) == kRestored) {
        ReadRestored(L, reference, depth);
        return;
    }
    lua_newtable(L);
    const int table = lua_gettop(L);
    Register(L, reference);
    ReadMetatable(L, depth);
    // Raw stores, the mirror of the raw traversal that wrote them: a
    // metatable with __newindex must not reroute or refuse the entries.
    for (;;) {
        ReadRecord(L, depth + 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            break;
        }
        ReadRecord(L, depth + 1);
        lua_rawset(L, table);
    }
}

void ReadUserdata(lua_State* L, int32_t reference, int depth) {
    if (TakeSpecial(L) == kRestored) {
        ReadRestored(L, reference, depth);
        return;
    }
    if (!State(L).trust) Fail(L, "Refusing to read userdata memory from an untrusted persistence stream");
    PushBytes(L, TakeI32(L));
    size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    void* block = lua_newuserdata(L, size);
    if (size > 0) std::memcpy(block, bytes, size);
    lua_remove(L, -2);
    Register(L, reference);
    ReadMetatable(L, depth);
}

// Pushes the dump of the prototype record read next.
void PushPrototype(lua_State* L) {
    const int32_t tag = TakeTag(L);
    const int32_t reference = TakeI32(L);
    if (tag == kTagOld) {
        lua_rawgeti(L, kPrototypes, reference);
        if (!lua_isstring(L, -1))
            Fail(L, "Persistence stream refers to unknown prototype %d", static_cast<int>(reference));
        return;
    }
    CheckNewReference(L, reference);
    if (TakeI32(L) != kTypePrototype) Fail(L, "Persistence stream has a function without a prototype");
    PushBytes(L, TakeI32(L));
    lua_pushvalue(L, -1);
    lua_rawseti(L, kPrototypes, reference);
}

// Replaces the dump on top by a closure of it.
__attribute__((noinline)) void LoadPrototype(lua_State* L) {
    PersistenceBytes dump;
    dump.bytes = lua_tolstring(L, -1, &dump.size);
    if (lua_load(L, ReadPersistenceBytes, &dump, "=persisted function", "b") != LUA_OK)
        Fail(L, "Persistence stream has a damaged function: %s", lua_tostring(L, -1));
    lua_remove(L, -2);
}

// Reads upvalue `index` of the closure at `function`: a new upvalue gets its
// value, an upvalue met before is joined to the closure that first held it.
void ReadUpvalue(lua_State* L, int function, int index, int depth) {
    const int32_t tag = TakeTag(L);
    const int32_t reference = TakeI32(L);
    if (tag == kTagOld) {
        lua_rawgeti(L, kUpvalueOwners, reference);
        lua_rawgeti(L, kUpvalueIndices, reference);
        if (!lua_isfunction(L, -2) || !lua_isnumber(L, -1))
            Fail(L, "Persistence stream refers to unknown upvalue %d", static_cast<int>(reference));
        lua_upvaluejoin(L, function, index, lua_gettop(L) - 1, static_cast<int>(lua_tointeger(L, -1)));
        lua_pop(L, 2);
        return;
    }
    CheckNewReference(L, reference);
    if (TakeI32(L) != kTypeUpvalue) Fail(L, "Persistence stream has a function with a bad upvalue");
    lua_pushvalue(L, function);
    lua_rawseti(L, kUpvalueOwners, reference);
    lua_pushinteger(L, index);
    lua_rawseti(L, kUpvalueIndices, reference);
    ReadRecord(L, depth + 1);
    lua_setupvalue(L, function, index);
}

void ReadFunction(lua_State* L, int32_t reference, int depth) {
    if (!State(L).trust) Fail(L, "Refusing to read a Lua function from an untrusted persistence stream");
    unsigned char count = 0;
    Take(L, &count, 1);
    PushPrototype(L);
    LoadPrototype(L);
    const int function = lua_gettop(L);
    if (UpvalueCount(L, function) != count)
        Fail(L, "Persistence stream has a function whose upvalues do not match its code");
    Register(L, reference);
    for (int i = 1; i <= count; ++i) ReadUpvalue(L, function, i, depth);
    // The environment: always nil, globals come through the _ENV upvalue.
    const int32_t tag = TakeI32(L);
    if (TakeI32(L) != 0 || tag != kTagOld) Fail(L, "Persistence stream gives a function an environment");
}

void ReadThread(lua_State* L, int32_t reference, int depth) {
    lua_State* thread = lua_newthread(L);
    Register(L, reference);
    const int32_t size = TakeI32(L);
    if (size < 0) Fail(L, "Persistence stream has a thread with a negative stack size");
    for (int32_t i = 0; i < size; ++i) {
        ReadRecord(L, depth + 1);
        if (!lua_checkstack(thread, 1)) Fail(L, "Persistence stream has a thread stack that is too large");
        lua_xmove(L, thread, 1);
    }
    // Only threads that have not started (or have ended) are written: no
    // call records, the stack from slot 0, no open upvalues.
    const int32_t calls = TakeI32(L);
    const int32_t base = TakeI32(L);
    const int32_t top = TakeI32(L);
    const int32_t tag = TakeI32(L);
    const int32_t upvalue = TakeI32(L);
    if (calls != 0 || base != 0 || top != size || tag != kTagOld || upvalue != 0)
        Fail(L, "Persistence stream has a thread that was running; it cannot be restored");
}

// Reads one record and pushes its value.
void ReadRecord(lua_State* L, int depth) {
    if (depth > kMaxDepth) Fail(L, "Persistence stream nested too deeply");
    luaL_checkstack(L, kSlotsPerLevel, "reading a persisted value");
    const int32_t tag = TakeTag(L);
    const int32_t reference = TakeI32(L);
    if (tag == kTagOld) {
        PushOld(L, reference);
        return;
    }
    CheckNewReference(L, reference);
    const int32_t type = TakeI32(L);
    switch (type) {
    case kTypePermanent:
        ReadRecord(L, depth + 1);
        ResolvePermanent(L);
        break;
    case kTypeBoolean: {
        const int32_t value = TakeI32(L);
        if (value != 0 && value != 1) Fail(L, "Persistence stream has a bad boolean %d", static_cast<int>(value));
        lua_pushboolean(L, value);
        break;
    }
    case kTypeLightUserdata:
        lua_pushlightuserdata(L, reinterpret_cast<void*>(static_cast<uintptr_t>(TakeBytesLE(L, 8))));
        break;
    case kTypeNumber: {
        const uint64_t bits = TakeBytesLE(L, 8);
        double number;
        std::memcpy(&number, &bits, sizeof number);
        lua_pushnumber(L, number);
        break;
    }
    case kTypeString:
        PushBytes(L, TakeI32(L));
        break;
    case kTypeTable:
        ReadTable(L, reference, depth);
        return;
    case kTypeFunction:
        ReadFunction(L, reference, depth);
        return;
    case kTypeUserdata:
        ReadUserdata(L, reference, depth);
        return;
    case kTypeThread:
        ReadThread(L, reference, depth);
        return;
    case kTypePrototype:
    case kTypeUpvalue:
        Fail(L, "Persistence stream has %s record out of place", type == kTypePrototype ? "a prototype" : "an upvalue");
    default:
        Fail(L, "Persistence stream has an unknown type code %d", static_cast<int>(type));
    }
    // Values that hold no others are entered once complete.
    Register(L, reference);
}

// The protected body: (reader state, permanents).
int ReadProtected(lua_State* L) {
    lua_newtable(L);  // kValues
    lua_newtable(L);  // kPrototypes
    lua_newtable(L);  // kUpvalueOwners
    lua_newtable(L);  // kUpvalueIndices
    lua_newtable(L);  // kNilMark
    ReadRecord(L, 0);
    if (Refill(L, State(L))) Fail(L, "Persistence stream has data after its end");
    return 1;
}

}  // namespace

const char* ReadPersistenceBytes(lua_State*, void* userData, size_t* size) {
    PersistenceBytes* in = static_cast<PersistenceBytes*>(userData);
    *size = in->size;
    in->size = 0;
    return *size ? in->bytes : nullptr;
}

int PersistenceRead(lua_State* L, lua_Reader reader, void* userData, bool trustCode) {
    if (lua_gettop(L) < 1 || lua_type(L, -1) != LUA_TTABLE) {
        lua_pushliteral(L, "Persistence needs a permanents table on top of the stack");
        return LUA_ERRRUN;
    }
    Reader state;
    state.read = reader;
    state.userData = userData;
    state.next = nullptr;
    state.left = 0;
    state.ended = false;
    state.trust = trustCode;
    state.counter = 0;
    return RunProtected(L, ReadProtected, &state, 1, 1);
}

}  // namespace lua
}  // namespace wv

/*
 * Tests the Lua persistence library through its script functions (persist, unpersist) and its C++
 * entry points (PersistenceWrite, PersistenceRead). The tests check exact byte layouts, that
 * values come back with identity and sharing, closures, threads, error texts, and stack balance.
 * Each test gets a fresh lua_State from SetUp, with the standard libraries, the persistence
 * library and the prelude's globals. TearDown closes that state. Hex and Unhex let expected
 * streams be written as spaced hex text, Collect gathers written bytes into a std::string, and
 * Pieces with NextPiece feed a stream back in chunks of a chosen size.
 */
#include "framework/lua/Persistence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using wv::lua::OpenPersistenceLib;
using wv::lua::PersistenceRead;
using wv::lua::PersistenceWrite;

namespace {

// Lua helpers the scripts below use: rt writes and reads back with trust.
const char* const kPrelude = R"(
persist, unpersist = persistence.persist, persistence.unpersist
function rt(perms, value) return unpersist(perms, persist(perms, value), true) end
-- The error a call raises, or nil when it succeeds.
function failure(f, ...) local ok, e = pcall(f, ...) if ok then return nil end return e end
)";

// Each byte becomes two lowercase digits, high nibble first; for example, byte 0xf8 gives "f8".
// Both sides of a stream comparison go through this, so a gtest failure prints readable text and
// embedded zero bytes do not cut the message short.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Spaces are dropped first so expected streams can be grouped by field. Each following pair of
// digits is parsed in base 16, so "0a 00" gives the bytes 0x0a and 0x00. A lone trailing digit is
// ignored, because the loop needs both i and i+1 to be in range.
std::string Unhex(const std::string& text) {
    std::string out;
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return out;
}

// Writer callback for PersistenceWrite, where data must point to a std::string. Each chunk is
// appended in order, and returning 0 lets the write go on. The lambda further down returns 1
// instead and makes the write fail.
int Collect(lua_State*, const void* bytes, size_t count, void* data) {
    static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), count);
    return 0;
}

// Hands a stream out `piece` bytes at a time.
struct Pieces {
    // The whole stream being fed to the reader.
    std::string bytes;
    // Read position: the count of bytes already handed out.
    size_t at = 0;
    // Largest chunk one call may return. SIZE_MAX hands out the rest of the stream at once.
    size_t piece = 1;
};

// Reader callback for PersistenceRead. It hands out min(piece, remaining) bytes from `at`, then
// advances `at`. When nothing remains, size is 0 and it returns nullptr to mark the end. For
// example, a 10-byte stream with piece 3 comes out as chunks of 3, 3, 3 and 1, then nullptr.
const char* NextPiece(lua_State*, void* data, size_t* size) {
    Pieces* p = static_cast<Pieces*>(data);
    *size = std::min(p->piece, p->bytes.size() - p->at);
    const char* out = p->bytes.data() + p->at;
    p->at += *size;
    return *size ? out : nullptr;
}

// Fixture that owns one Lua state per test. Its helpers always restore the stack top they started
// from, except where Read leaves a value on purpose.
class PersistenceTest : public ::testing::Test {
protected:
    // The prelude must run after OpenPersistenceLib, because it reads the persistence global.
    // ASSERT_EQ stops the test if the prelude fails.
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        OpenPersistenceLib(L);
        ASSERT_EQ(Run(kPrelude), "");
    }
    void TearDown() override { lua_close(L); }

    // Runs a chunk; returns its error message, or "" when it succeeds.
    std::string Run(const std::string& code) {
        // The base is recorded so the error message, or anything else the chunk leaves, is dropped
        // afterwards, keeping the stack balanced between calls.
        const int base = lua_gettop(L);
        std::string error;
        // An error object that is not a string is reported as "(no message)".
        if (luaL_dostring(L, code.c_str())) error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        lua_settop(L, base);
        return error;
    }

    // The stream of the chunk's results (permanents, root), through "persist".
    std::string Stream(const std::string& code) {
        // persist is pushed first. The chunk's two results then land right above it as its two
        // arguments, and the second call leaves the stream string.
        const int base = lua_gettop(L);
        lua_getglobal(L, "persist");
        EXPECT_EQ(luaL_loadstring(L, code.c_str()), LUA_OK);
        lua_call(L, 0, 2);
        lua_call(L, 2, 1);
        size_t size = 0;
        // The length is fetched explicitly because streams contain zero bytes.
        const char* bytes = lua_tolstring(L, -1, &size);
        std::string stream(bytes, size);
        lua_settop(L, base);
        return stream;
    }

    // Reads a stream through the C++ call with empty permanents; returns the
    // error message, or "" with the root left on top of the stack.
    std::string Read(const std::string& stream, bool trust, size_t piece = SIZE_MAX) {
        // The stream is copied into Pieces, and an empty table is pushed as the permanents. On
        // success the root sits above that table, so removing index -2 drops only the permanents.
        // On failure, pop 2 removes the permanents and the message.
        Pieces input{stream, 0, piece};
        lua_newtable(L);
        if (PersistenceRead(L, NextPiece, &input, trust) == LUA_OK) {
            lua_remove(L, -2);
            return "";
        }
        std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)";
        lua_pop(L, 2);
        return error;
    }

    lua_State* L = nullptr;
};

// Each case persists the chunk's (permanents, root) and compares the exact bytes. Normalizing the
// expected text through Unhex and Hex makes spacing irrelevant, and the streamed code names the
// case that failed.
TEST_F(PersistenceTest, StreamsAreLaidOutRecordByRecord) {
    struct Case {
        const char* code;
        const char* hex;
    } cases[] = {
        {"return {}, nil", "00000000 00000000"},
        {"return {}, true", "01000000 01000000 01000000 01000000"},
        {"return {}, 1.5", "01000000 01000000 03000000 000000000000f83f"},
        {"return {}, 'a\\0b'", "01000000 01000000 04000000 03000000 610062"},
        // A table that holds itself: one table record, the value a reference back.
        {"local t = {} t.x = t return {}, t",
         "01000000 01000000 05000000 00000000 00000000 00000000"
         " 01000000 02000000 04000000 01000000 78  00000000 01000000  00000000 00000000"},
        // A string met twice is written once.
        {"return {}, {'ab', 'ab'}",
         "01000000 01000000 05000000 00000000 00000000 00000000"
         " 01000000 02000000 03000000 000000000000f03f  01000000 03000000 04000000 02000000 6162"
         " 01000000 04000000 03000000 0000000000000040  00000000 03000000"
         " 00000000 00000000"},
        // A permanent is written as its key.
        {"return {[print] = 'p'}, print", "01000000 01000000 65000000 01000000 02000000 04000000 01000000 70"},
        // The global table is an implicit permanent: key light userdata 0.
        {"return {}, _G", "01000000 01000000 65000000 01000000 02000000 02000000 0000000000000000"},
        // A restoring function replaces the table's contents (flag 1).
        {"return {[print] = 1}, setmetatable({}, {__persist = function() return print end})",
         "01000000 01000000 05000000 01000000 01000000 02000000 65000000"
         " 01000000 03000000 03000000 000000000000f03f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(Stream(c.code)), Hex(Unhex(c.hex))) << c.code;
}

// The script signals failure through assert. Run then returns the assert message, and the
// expectation against "" prints it.
TEST_F(PersistenceTest, ValuesComeBackWithIdentityAndSharing) {
    EXPECT_EQ(Run(R"(
        -- plain values, nested and shared tables, cycles
        local shared = {1, 2}
        local t = {s = 'a\0b\0', n = 42, f = false, inf = math.huge, ninf = -math.huge,
                   tiny = 1e-300, big = 2^53, nested = {deep = {deeper = {x = 'y'}}},
                   a = shared, b = shared, [shared] = 'key'}
        t.self = t
        local r = rt({}, t)
        assert(r ~= t and r.self == r)
        assert(r.s == 'a\0b\0' and r.n == 42 and r.f == false)
        assert(r.inf == math.huge and r.ninf == -math.huge and r.tiny == 1e-300 and r.big == 2^53)
        assert(r.nested.deep.deeper.x == 'y')
        assert(r.a == r.b and r.a[2] == 2 and r[r.a] == 'key')

        -- NaN persists (twice, with no shared entry); -0 keeps its sign after 0
        local zero = 0.0
        local n = rt({}, {0/0, 0/0, zero, -zero})
        assert(n[1] ~= n[1] and n[2] ~= n[2])
        assert(1/n[3] == math.huge and 1/n[4] == -math.huge)

        -- entries are stored raw: __newindex neither reroutes nor refuses them
        local ro = setmetatable({}, {__newindex = function(t, k) error('read-only ' .. k) end})
        rawset(ro, 'a', 1) rawset(ro, 'b', 2)
        local back = rt({}, ro)
        assert(rawget(back, 'a') == 1 and rawget(back, 'b') == 2)
        assert(failure(function() back.c = 3 end):find('read%-only c'))

        -- metatables come along and work
        local m = rt({}, setmetatable({}, {__index = function(_, k) return k .. '!' end}))
        assert(m.x == 'x!')

        -- permanents map through the reader's own table
        local p = unpersist({P = 'other'}, persist({[print] = 'P'}, {f = print, g = print}))
        assert(p.f == 'other' and p.g == 'other')
        assert(rt({}, _G) == _G)
    )"),
              "");
}

// After one call to inc, n is 1 in both copies. Two calls on the copy raise its n to 3 while the
// original stays at 1, which shows the two restored closures share one upvalue that is separate
// from the original. The size check requires the two-closure stream to be at least 8 bytes shorter
// than two one-closure streams.
TEST_F(PersistenceTest, ClosuresKeepSharedUpvaluesRecursionAndGlobals) {
    EXPECT_EQ(Run(R"(
        local function counter()
            local n = 0
            return function() n = n + 1 end, function() return n end
        end
        local inc, get = counter()
        inc()
        local r = rt({}, {inc = inc, get = get})
        r.inc() r.inc()
        assert(r.get() == 3, 'shared upvalue')
        assert(get() == 1, 'the original is untouched')

        local function fact(n) if n <= 1 then return 1 end return n * fact(n - 1) end
        assert(rt({}, fact)(5) == 120, 'recursive local function')

        gvalue = 7
        local function readGlobal() return gvalue end
        local g = rt({}, readGlobal)
        gvalue = 8
        assert(g() == 8, 'the global table is the reader\'s own')

        -- two closures of one prototype: the code is written once
        local function make() return function() return 1 end end
        assert(#persist({}, {make(), make()}) < 2 * #persist({}, {make()}) - 8)

        -- a table restored through the function its __persist returns
        local mt = {}
        mt.__persist = function(t)
            local v = t.v
            return function() return {v = v, restored = true} end
        end
        local x = rt({}, {a = setmetatable({v = 5}, mt)})
        assert(x.a.restored and x.a.v == 5)
    )"),
              "");
}

// Only coroutines that have not started, or that are dead (finished or failed), are persisted
// here. The restored fresh coroutine runs with arguments 2 and 3 and returns 5, while the original
// stays suspended.
TEST_F(PersistenceTest, ThreadsPersistWhenNotStartedOrEnded) {
    EXPECT_EQ(Run(R"(
        local co = coroutine.create(function(a, b) return a + b end)
        local r = rt({}, co)
        assert(coroutine.status(r) == 'suspended')
        local ok, v = coroutine.resume(r, 2, 3)
        assert(ok and v == 5)
        assert(coroutine.status(co) == 'suspended', 'the original has not run')

        local done = coroutine.create(function() end)
        coroutine.resume(done)
        assert(coroutine.status(rt({}, done)) == 'dead')
        local failed = coroutine.create(function() error('x') end)
        coroutine.resume(failed)
        assert(coroutine.status(rt({}, failed)) == 'dead')
    )"),
              "");
}

// Messages are compared exactly, so the library's texts carry no position prefix. The coroutine
// cases rethrow with error(e, 0) so no prefix is added on the way out.
TEST_F(PersistenceTest, WritingFailsWithTheLibraryTexts) {
    struct Case {
        const char* code;
        const char* error;
    } cases[] = {
        {"persist({}, {setmetatable({}, {__persist = false})})", "Metatable forbade persistence"},
        {"persist({}, setmetatable({}, {__persist = 5}))", "__persist not nil, boolean, or function"},
        {"persist({}, setmetatable({}, {__persist = function() return 3 end}))",
         "__persist function did not return a function"},
        {"persist({}, {f = print})", "Attempt to persist a C function"},
        {"persist({}, {file = io.stdout})", "Type not literally persistable by default"},
        {"local co = coroutine.create(function() return pcall(persist, {}, coroutine.running()) end)"
         " local _, ok, e = coroutine.resume(co) error(e, 0)",
         "Can't persist currently running thread"},
        {"local co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co) persist({}, co)",
         "Attempt to persist a suspended thread"},
        // The main thread, while it waits for a coroutine it resumed.
        {"local main = coroutine.running()"
         " local _, e = coroutine.resume(coroutine.create(function() persist({}, main) end)) error(e, 0)",
         "Attempt to persist a suspended thread"},
        {"local t = {} for i = 1, 100000 do t = {t} end persist({}, t)", "Value nested too deeply to persist"},
    };
    // Run returns the message text, and the code is streamed so a failing case can be identified.
    for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.error) << c.code;
}

// find is used because these argument errors come from Lua's argument checks, which add a position
// prefix and a trailing part. The last check shows that a nil root with empty permanents gives the
// same 8 zero bytes as the first layout case.
TEST_F(PersistenceTest, LibraryChecksItsArguments) {
    EXPECT_NE(Run("persist(nil, 1)").find("bad argument #1 to 'persist' (table expected"), std::string::npos);
    EXPECT_NE(Run("unpersist({}, 5)").find("bad argument #2 to 'unpersist' (string expected"), std::string::npos);
    EXPECT_NE(Run("unpersist(nil, '')").find("bad argument #1 to 'unpersist' (table expected"), std::string::npos);
    // Extra arguments to persist are ignored.
    EXPECT_EQ(Run("assert(persist({}, nil, 'extra') == string.rep('\\0', 8))"), "");
}

// Without a third argument, unpersist reads untrusted and refuses Lua functions. An unknown
// permanent key is quoted when it is a string and printed plainly when it is a number.
TEST_F(PersistenceTest, ReadingRefusesWhatItCannotTrustOrPlace) {
    struct Case {
        const char* code;
        const char* error;
    } cases[] = {
        {"unpersist({}, persist({[print] = 'print'}, print))", "Unknown permanent key \"print\""},
        {"unpersist({}, persist({[print] = 3}, print))", "Unknown permanent key 3"},
        {"unpersist({}, persist({}, {function() end}))",
         "Refusing to read a Lua function from an untrusted persistence stream"},
        {"unpersist({}, persist({}, 1) .. 'x')", "Persistence stream has data after its end"},
        {"unpersist({}, '')", "Persistence stream ends early"},
        // A restoring function that needs the value it is to make: the
        // reference is not complete yet, which is an error, not a nil.
        {"local t = setmetatable({}, {__persist = function(t) return function() return t end end})"
         " unpersist({}, persist({}, t), true)",
         "Persistence stream refers to reference 1, which holds no complete value"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(c.code), c.error) << c.code;
}

// Each damaged stream is read untrusted through the C++ call with empty permanents, and must yield
// exactly its message.
TEST_F(PersistenceTest, DamagedStreamsGiveErrors) {
    struct Case {
        const char* hex;
        const char* error;
    } cases[] = {
        {"02000000 00000000", "Persistence stream has a bad record tag 2"},
        {"00000000 05000000", "Persistence stream refers to unknown reference 5"},
        {"01000000 02000000 01000000 01000000", "Persistence stream has reference 2 out of order"},
        {"01000000 01000000 39000000", "Persistence stream has an unknown type code 57"},
        {"01000000 01000000 0a000000", "Persistence stream has an upvalue record out of place"},
        {"01000000 01000000 01000000 07000000", "Persistence stream has a bad boolean 7"},
        {"01000000 01000000 04000000 ffffff7f 616263", "Persistence stream ends early"},
        {"01000000 01000000 04000000 ffffffff", "Persistence stream has a negative length"},
        {"01000000 01000000 05000000 02000000", "Persistence stream has a bad special flag 2"},
        {"01000000 01000000 08000000 ffffff7f 00000000 00000000", "Persistence stream ends early"},
        {"01000000 01000000 08000000 00000000 01000000 00000000 00000000 00000000 00000000",
         "Persistence stream has a thread that was running; it cannot be restored"},
        {"01000000 01000000 65000000 00000000 00000000", "Persistence stream has a nil permanent key"},
        // A reference that has not been given out yet.
        {"01000000 01000000 05000000 00000000 00000000 00000000 00000000 03000000",
         "Persistence stream refers to unknown reference 3"},
    };
    // The hex is streamed so a failing case can be identified.
    for (const Case& c : cases) EXPECT_EQ(Read(Unhex(c.hex), false), c.error) << c.hex;

    // 100,000 tables, each the metatable of the one before.
    std::string deep;
    // i is appended as its in-memory 4 bytes, which matches the hex cases' byte order only on a
    // little-endian host. Each record gives out the next reference number in turn.
    for (int32_t i = 1; i <= 100000; ++i) deep += Unhex("01000000") + std::string(reinterpret_cast<char*>(&i), 4) + Unhex("05000000 00000000");
    // The reader's own depth limit stops this stream before its end.
    EXPECT_EQ(Read(deep, false), "Persistence stream nested too deeply");
}

// Writing happens in Lua. Reading is done through the C++ call, so the chunk size can be
// controlled.
TEST_F(PersistenceTest, EveryPrefixOfAStreamFailsAndPiecesDoNotMatter) {
    ASSERT_EQ(Run(R"(
        local up = {1}
        local function f() return up, gvalue end
        local co = coroutine.create(f)
        sample = persist({[print] = 'print'}, {f, co, print, 'text', 2.5, true, {f}, setmetatable({}, {1})})
    )"),
              "");
    // The stream is copied into a std::string, so later reads do not depend on the Lua string
    // staying alive.
    lua_getglobal(L, "sample");
    size_t size = 0;
    const char* bytes = lua_tolstring(L, -1, &size);
    const std::string stream(bytes, size);
    lua_pop(L, 1);
    // The read permanents map the key 'print' back to print, the inverse of the writer's {[print]
    // = 'print'}. They are kept as a global so each read can push a fresh reference.
    lua_newtable(L);
    lua_pushliteral(L, "print");
    lua_getglobal(L, "print");
    lua_settable(L, -3);
    lua_setglobal(L, "perms");
    // Every strict prefix, from empty up to one byte short, must fail. Each failure leaves the
    // permanents and a message, and pop 2 removes both.
    for (size_t length = 0; length < stream.size(); ++length) {
        Pieces input{stream.substr(0, length), 0, SIZE_MAX};
        lua_getglobal(L, "perms");
        EXPECT_NE(PersistenceRead(L, NextPiece, &input, true), LUA_OK) << length;
        lua_pop(L, 2);
    }
    // Chunks of 1 byte, 3 bytes and the whole stream must all give the same result.
    for (size_t piece : {size_t(1), size_t(3), stream.size()}) {
        Pieces input{stream, 0, piece};
        lua_getglobal(L, "perms");
        // On success the stack holds the permanents and then the root. setglobal moves the root
        // into back, and the pop removes the permanents. On failure, the message is printed.
        ASSERT_EQ(PersistenceRead(L, NextPiece, &input, true), LUA_OK) << lua_tostring(L, -1);
        lua_setglobal(L, "back");
        lua_pop(L, 1);
        // Resuming co runs the restored f, which returns its upvalue. Comparing it with f() shows
        // the coroutine and the closure share one table.
        EXPECT_EQ(Run(R"(
            local f, co = back[1], back[2]
            assert(back[3] == print and back[4] == 'text' and back[5] == 2.5 and back[6] == true)
            assert(back[7][1] == f and getmetatable(back[8])[1] == 1)
            local ok, up = coroutine.resume(co)
            assert(ok and up == f() and up[1] == 1)
        )"),
                  "")
            << piece;
    }
}

// Calls the C++ entry points directly, checking each status, what is left on the stack, and the
// error text.
TEST_F(PersistenceTest, CallsFromTheProgramKeepTheStackAndReportErrors) {
    const int base = lua_gettop(L);
    // A light userdata keeps all 8 bytes of its pointer.
    void* pointer = reinterpret_cast<void*>(uintptr_t(0x123456789abcdef0ull));
    lua_newtable(L);
    lua_pushlightuserdata(L, pointer);
    std::string stream;
    ASSERT_EQ(PersistenceWrite(L, Collect, &stream), LUA_OK);
    // The write leaves both the permanents and the value in place.
    EXPECT_EQ(lua_gettop(L), base + 2);
    lua_settop(L, base);
    // The pointer's bytes appear from lowest to highest.
    EXPECT_EQ(Hex(stream), Hex(Unhex("01000000 01000000 02000000 f0debc9a78563412")));
    ASSERT_EQ(Read(stream, false), "");
    EXPECT_EQ(lua_touserdata(L, -1), pointer);
    lua_settop(L, base);

    // A userdata whose metatable allows it is written as its bytes; reading
    // raw memory needs trust.
    lua_newtable(L);
    // The block holds a zero byte inside it, so its length must come from the userdata size and
    // not from a terminator.
    auto* block = static_cast<unsigned char*>(lua_newuserdata(L, 5));
    std::memcpy(block, "\1\2\3\0\5", 5);
    // luaL_dostring leaves the returned table on top, and lua_setmetatable pops it onto the
    // userdata just below.
    luaL_dostring(L, "return {__persist = true, tag = 'mine'}");
    lua_setmetatable(L, -2);
    stream.clear();
    ASSERT_EQ(PersistenceWrite(L, Collect, &stream), LUA_OK);
    lua_settop(L, base);
    EXPECT_EQ(Read(stream, false), "Refusing to read userdata memory from an untrusted persistence stream");
    // A trusted read restores the same 5 bytes and the metatable, including its tag field.
    ASSERT_EQ(Read(stream, true), "");
    ASSERT_EQ(lua_type(L, -1), LUA_TUSERDATA);
    EXPECT_EQ(lua_rawlen(L, -1), 5u);
    EXPECT_EQ(std::memcmp(lua_touserdata(L, -1), "\1\2\3\0\5", 5), 0);
    lua_getmetatable(L, -1);
    lua_getfield(L, -1, "tag");
    EXPECT_STREQ(lua_tostring(L, -1), "mine");
    lua_settop(L, base);

    // A writer that refuses stops the write; the error comes back as a status.
    lua_newtable(L);
    lua_pushliteral(L, "text");
    auto refuse = [](lua_State*, const void*, size_t, void*) { return 1; };
    // A writer that returns nonzero makes the call return LUA_ERRRUN with a message pushed.
    EXPECT_EQ(PersistenceWrite(L, refuse, nullptr), LUA_ERRRUN);
    EXPECT_STREQ(lua_tostring(L, -1), "The persistence writer failed");
    // The permanents, the value and the message remain: three above the base.
    EXPECT_EQ(lua_gettop(L), base + 3);
    lua_settop(L, base);

    // Without a permanents table neither call starts.
    lua_pushnil(L);
    lua_pushnil(L);
    // A nil stands where the permanents table is required, so this call fails.
    EXPECT_EQ(PersistenceWrite(L, Collect, &stream), LUA_ERRRUN);
    // Each failing call leaves one value, so two nils plus two messages make base + 4.
    EXPECT_EQ(PersistenceRead(L, NextPiece, nullptr), LUA_ERRRUN);
    EXPECT_EQ(lua_gettop(L), base + 4);
    lua_settop(L, base);
}

// A nesting of 1900 tables reads back fully, in contrast to the 100,000-deep write that fails. The
// inner empty table is reached after 1900 steps.
TEST_F(PersistenceTest, NestingUpToTheLimitWorks) {
    EXPECT_EQ(Run(R"(
        local t = {}
        for i = 1, 1900 do t = {t} end
        local r = rt({}, t)
        for i = 1, 1900 do r = r[1] end
        assert(type(r) == 'table' and next(r) == nil)
    )"),
              "");
}

}  // namespace

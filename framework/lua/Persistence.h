#pragma once
// Lua state persistence: turns a graph of Lua values reachable from one root
// into a byte stream and back, keeping identity, cycles and shared upvalues.
// Values listed in a table of permanents are written as their key and mapped
// back through the reader's own table. The stream layout is described in
// PERSISTENCE-FORMAT.md beside this file.
//
// Both operations run protected: a Lua error inside (a value that cannot be
// written, a damaged stream, a failing __persist function) never escapes as a
// longjmp into the caller; it comes back as a status code.
#include <lua.hpp>

namespace wv {
namespace lua {

// Writes the value on top of the stack, with the permanents table (value ->
// key) just below it. The stream goes to `writer` in pieces, as lua_dump
// hands out its chunk; a writer that returns non-zero stops the write.
// Returns LUA_OK and leaves the stack as it was; otherwise pushes the error
// value (a message string for the library's own errors) and returns the error
// status. After a failure the writer may already have received part of the
// stream, which the caller drops.
int PersistenceWrite(lua_State* L, lua_Writer writer, void* userData);

// Reads one stream from `reader` (called as lua_load calls it; NULL or a zero
// size ends the input) with the permanents table (key -> value) on top of the
// stack. The stream must end where the root record ends. Returns LUA_OK and
// pushes the root value above the permanents table; otherwise pushes the
// error value and returns the error status. The permanents table stays.
//
// Functions (virtual-machine code) and literal userdata (raw memory) from a
// stream are refused unless `trustCode` is true: Lua does not verify the
// code it loads, so only a stream this program wrote itself, and that no one
// else could alter, may be read with trust.
int PersistenceRead(lua_State* L, lua_Reader reader, void* userData, bool trustCode = false);

// A reader for PersistenceRead that hands out one block of memory: its user
// data is a PersistenceBytes, which it empties.
struct PersistenceBytes {
    const char* bytes;
    size_t size;
};
const char* ReadPersistenceBytes(lua_State* L, void* userData, size_t* size);

// Registers the library table "persistence" with "persist" and "unpersist"
// as a global (and in package.loaded). Leaves the stack as it was.
//   persistence.persist(permanents, root) -> string
//   persistence.unpersist(permanents, string [, trust]) -> root
void OpenPersistenceLib(lua_State* L);

}  // namespace lua
}  // namespace wv

/*
 * Implements the whole-file script functions as raw C functions on the Lua stack and registers
 * them as globals. Each one checks its arguments with the luaL helpers first. It then does its C++
 * work inside a block that catches exceptions. Only after that block ends does it push results or
 * raise a Lua error, so a Lua longjmp never skips a C++ destructor. Failures reach the script as
 * nil and a reason; the only Lua errors are a bad name, a bad size limit, or a message that could
 * not be shown.
 */
#include "game/lua/FileLua.h"

#include <cstring>
#include <exception>
#include <string>

#include "game/core/ArchiveFile.h"
#include "game/core/DamagedFile.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataPath.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace k7 {

namespace {

// The limit read_text_file uses when no second argument is given: 1 << 20 bytes, 1 MiB.
constexpr lua_Number kDefaultMaxBytes = 1 << 20;
// The most a script may ask for: text files of a player are small.
constexpr lua_Number kLargestMaxBytes = 64 << 20;

// The name argument, refused when it holds a zero byte (the file functions
// would stop at it and reach another file).
const char* CheckName(lua_State* L, size_t& length) {
    // luaL_checklstring raises a Lua error for an argument that is not a string or a number, and
    // its length counts any embedded zero bytes.
    const char* name = luaL_checklstring(L, 1, &length);
    // memchr scans the whole length, so "a\0b" (length 3) is refused; the %s in the message stops
    // at the zero byte and shows only 'a'.
    if (std::memchr(name, '\0', length)) luaL_error(L, "the file name '%s' holds a zero byte", name);
    return name;
}

// C++ objects live only inside the inner blocks below, so that a Lua error
// raised afterwards unwinds nothing.

int WriteTextFile(lua_State* L) {
    size_t nameLength = 0, textLength = 0;
    const char* name = CheckName(L, nameLength);
    // Both arguments are checked before the block, so an argument error unwinds no C++ object.
    const char* text = luaL_checklstring(L, 2, &textLength);
    int results = 0;
    {
        bool ok = false;
        std::string error;
        try {
            // Building the path and copying the text inside the try turns a throw from either into
            // the reason returned to the script.
            const std::string path = platform::FilePath(std::string(name, nameLength));
            const std::string bytes(text, textLength);
            // WriteFileAtomically reports its own failure through the error string rather than by
            // throwing.
            ok = platform::WriteFileAtomically(path, bytes, &error);
        } catch (const std::exception& e) {
            ok = false;
            error = e.what();
        }
        // Success gives one value, true; failure gives two, nil and the reason.
        if (ok) {
            lua_pushboolean(L, 1);
            results = 1;
        } else {
            lua_pushnil(L);
            lua_pushlstring(L, error.data(), error.size());
            results = 2;
        }
    }
    return results;
}

int ReadTextFile(lua_State* L) {
    size_t nameLength = 0;
    const char* name = CheckName(L, nameLength);
    // luaL_optnumber gives the 1 MiB default when the second argument is absent or nil.
    const lua_Number limit = luaL_optnumber(L, 2, kDefaultMaxBytes);
    // A negative limit or one above 64 MiB is an argument error raised before the block. A
    // fractional limit is truncated by size_t(limit) below, so 1.5 reads at most 1 byte.
    luaL_argcheck(L, limit >= 0 && limit <= kLargestMaxBytes, 2, "the largest size must be 0 to 64 MiB");
    int results = 0;
    {
        const std::string dataPath(name, nameLength);
        std::string text, why;
        // Starting at Failed means a throw before ReadRegularFile returns ends in the
        // nil-and-reason branch.
        platform::FileRead result = platform::FileRead::Failed;
        try {
            result = platform::ReadRegularFile(dataPath, size_t(limit), text, &why);
            // Only a refused file is reported: Damaged when a regular file stands at the name (one
            // too large), Unreadable when something else does.
            if (result == platform::FileRead::Refused)
                ReportDamagedFile("The file", platform::FilePath(dataPath), why,
                                  IsRegularFileAt(dataPath) ? FileFault::Damaged : FileFault::Unreadable);
        } catch (const std::exception& e) {
            // If the report throws after a refusal, the result stays Refused and the reason
            // becomes the exception's text.
            why = e.what();
        }
        switch (result) {
        case platform::FileRead::Read:
            lua_pushlstring(L, text.data(), text.size());
            results = 1;
            break;
        // A missing file gives a single nil, which scripts can tell apart from the two results of
        // a failed read.
        case platform::FileRead::Missing:
            lua_pushnil(L);
            results = 1;
            break;
        case platform::FileRead::Refused:
        case platform::FileRead::Failed:
            lua_pushnil(L);
            lua_pushlstring(L, why.data(), why.size());
            results = 2;
            break;
        }
    }
    return results;
}

int FileExists(lua_State* L) {
    size_t nameLength = 0;
    const char* name = CheckName(L, nameLength);
    bool exists = false;
    {
        exists = platform::PathExists(std::string(name, nameLength));
    }
    lua_pushboolean(L, exists);
    return 1;
}

int ShowMessage(lua_State* L) {
    size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    bool shown = false;
    {
        try {
            // Any std::exception from showing the message is swallowed here and becomes a Lua
            // error only after the block has closed.
            ShowFileMessage(std::string(text, length));
            shown = true;
        } catch (const std::exception&) {
        }
    }
    // luaL_error does not return; returning its result is the usual way to write the raise.
    if (!shown) return luaL_error(L, "the message could not be shown");
    return 0;
}

}  // namespace

void RegisterFileLua(lua_State* L) {
    // lua_register sets each function as a global, replacing any earlier value of the same name.
    lua_register(L, "show_file_message", &ShowMessage);
    lua_register(L, "write_text_file", &WriteTextFile);
    lua_register(L, "read_text_file", &ReadTextFile);
    lua_register(L, "file_exists", &FileExists);
}

}  // namespace k7

#pragma once
#include "framework/lua/CFileWatcher.h"
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <map>
#include <string>

struct lua_State;

namespace wv {
namespace lua {

class CScriptBudget;

// A named Lua machine: one Lua state with the binding layer and the standard
// libraries base, package, coroutine, string, table, math, io and os opened,
// script loading with error reporting, and optional reloading of script files
// that changed on disk. Machines with a non-empty id are found through Find;
// ids are unique among live machines.
//
// File names in scripts are data paths ("scripts\util.lua"): LoadScript and
// the file functions the scripts see (io.open, io.lines, io.input, io.output,
// dofile, loadfile, os.remove, os.rename, require) all go through the
// data-path funnel, so that the backslashes and the letter case the data
// files are named with find the files.
class CLua {
public:
    // Throws std::runtime_error when `id` is not empty and a live machine has it.
    // `clock` times how long a failure shown stays quiet (see OnError).
    CLua(const std::string& id, bool trackFileChanges, platform::Clock& clock = platform::Clock::Real());
    virtual ~CLua();
    CLua(const CLua&) = delete;
    CLua& operator=(const CLua&) = delete;

    // Closes the current state (if any) and opens a fresh one; the opened hook
    // runs again before the next script.
    void Open();
    void Close();

    // Runs the script file; opens the state first when it is closed, and runs
    // the opened hook once per state before the first script. Errors are
    // reported through OnError, never thrown. With tracking on, the path is
    // watched even when the script failed, so fixing the file reloads it.
    void LoadScript(const std::string& path);
    // Runs a chunk of Lua text; false (after OnError) when it fails, false
    // without a report when the machine is closed.
    bool RunString(const std::string& chunk);
    // Runs again every watched script that changed, then clears the flags.
    void CheckFileChanges();

    static CLua* Find(const std::string& id);

    lua_State* GetState() const { return mState; }
    const std::string& GetId() const { return mId; }
    CFileWatcher& GetWatcher() { return mWatcher; }

    // Reports a failure: `exception` is the caught exception of a failed call
    // into Lua, null for a failed script or chunk. The default shows the
    // exception's text in a box captioned "Luabind Exception!" and Lua's
    // message, when the failure left one, in a box captioned "Lua Error!".
    // A failure is shown once a minute at most: the same texts again within
    // kErrorQuietMs of its box closing (a handler that fails at every update
    // would otherwise put up a box a frame, for ever) go to standard error
    // only, with the count, at the 1st, 2nd, 4th, 8th ... time since the box.
    // Failures are told apart by their whole texts; the machine remembers
    // the latest ones, up to kMaxRememberedErrors of them and
    // kMaxRememberedErrorBytes of their texts, the longest quiet going first.
    virtual void OnError(lua_State* state, const std::exception* exception);

    // A minute of the clock: long enough that a handler failing at every
    // update lets the player go on between its boxes, short enough that a
    // failure still there after a while is seen again rather than lost in
    // standard error.
    static constexpr uint32_t kErrorQuietMs = 60000;
    static constexpr size_t kMaxRememberedErrors = 256;
    static constexpr size_t kMaxRememberedErrorBytes = 1 << 20;

    // For OnError: whether the failure being reported left a Lua message, and
    // its text (a message that is not a string is described by its type).
    bool HasErrorMessage() const { return mErrorIndex != 0; }
    std::string GetErrorMessage() const;

    // Calls OnError for a failure of a call that began at stack depth `base`:
    // Lua's message, if `hasMessage`, lies at base + 1. Afterwards the stack
    // is back at `base`, whatever the failure and OnError left there. While a
    // CScriptBudget in force has stopped the scripts, failures are not
    // reported: they follow from the stop, which its owner tells.
    void ReportError(int base, bool hasMessage, const std::exception* exception);

protected:
    // Runs once per state, before the first script LoadScript runs in it.
    virtual void OnOpen(lua_State* state);

private:
    friend class CScriptBudget;

    lua_State* mState = nullptr;
    bool mOpenedHookDone = false;
    const std::string mId;
    const bool mTrackFileChanges;
    CFileWatcher mWatcher;
    int mErrorIndex = 0;  // stack index of the message being reported, 0 for none
    // The failures shown, by their texts: when the box last closed, and how
    // often the failure came again since.
    struct ShownError {
        uint32_t shownAt = 0;
        unsigned repeats = 0;
    };
    // Makes room for a text of `bytes` among the failures remembered.
    void ForgetErrorsFor(size_t bytes, uint32_t now);
    platform::Clock* mClock;
    std::map<std::string, ShownError> mErrorsShown;
    size_t mErrorBytes = 0;  // of the texts in mErrorsShown
    CScriptBudget* mBudget = nullptr;  // the bound in force, if any
};

}  // namespace lua
}  // namespace wv

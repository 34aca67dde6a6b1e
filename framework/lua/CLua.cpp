#include "framework/lua/CLua.h"

#include "framework/lua/CScriptBudget.h"
#include "framework/lua/CallLuaFunction.h"
#include "framework/lua/LuaFileAccess.h"
#include "framework/lua/LuabindInclude.h"
#include "platform/DataPath.h"
#include "platform/MessageBox.h"

#include <boost/format.hpp>

#include <functional>
#include <map>
#include <stdexcept>

namespace wv {
namespace lua {
namespace {

// Live machines by id; main thread only. Never destroyed, so that machines
// destroyed during static destruction can still leave it.
std::map<std::string, CLua*>& Registry() {
    static auto* registry = new std::map<std::string, CLua*>;
    return *registry;
}

// Scripts load no native code: package.loadlib goes, package.cpath is empty
// and require keeps only its searchers of preloaded and Lua modules, so a
// script (or a file a player put beside the game) cannot bring in a shared
// library. Lua modules along package.path still load.
void RemoveNativeLoading(lua_State* L) {
    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_pushnil(L);
    lua_setfield(L, -2, "loadlib");
    lua_pushliteral(L, "");
    lua_setfield(L, -2, "cpath");
    // package.searchers (and package.loaders, the same table): preload, Lua
    // file, C file, C root; the last two go.
    lua_getfield(L, -1, "searchers");
    for (int i = int(lua_rawlen(L, -1)); i > 2; --i) {
        lua_pushnil(L);
        lua_rawseti(L, -2, i);
    }
    lua_pop(L, 2);
}

void ShowBox(const std::string& text, const char* caption) {
    platform::BoxRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = platform::BoxButtons::Ok;
    platform::ShowMessageBox(request);
}

}  // namespace

CLua::CLua(const std::string& id, bool trackFileChanges, platform::Clock& clock)
    : mId(id), mTrackFileChanges(trackFileChanges), mClock(&clock) {
    if (!mId.empty() && Registry().count(mId))
        throw std::runtime_error(
            (boost::format("Creating wv::lua::CLua with non-unique id - \"%1%\"") % mId).str());
    // Entered only once the state exists, so a failed open leaves nothing behind.
    Open();
    if (!mId.empty()) Registry()[mId] = this;
}

CLua::~CLua() {
    Close();
    if (!mId.empty()) {
        auto it = Registry().find(mId);
        if (it != Registry().end() && it->second == this) Registry().erase(it);
    }
}

void CLua::Open() {
    Close();
    lua_State* L = luaL_newstate();
    if (!L) throw std::runtime_error("Cannot create a Lua state (out of memory)");
    luabind::open(L);
    static const luaL_Reg kLibraries[] = {
        {"_G", luaopen_base},   {LUA_LOADLIBNAME, luaopen_package}, {LUA_COLIBNAME, luaopen_coroutine},
        {LUA_STRLIBNAME, luaopen_string}, {LUA_TABLIBNAME, luaopen_table}, {LUA_MATHLIBNAME, luaopen_math},
        {LUA_IOLIBNAME, luaopen_io},      {LUA_OSLIBNAME, luaopen_os},
    };
    for (const luaL_Reg& lib : kLibraries) {
        luaL_requiref(L, lib.name, lib.func, 1);
        lua_pop(L, 1);
    }
    RemoveNativeLoading(L);
    try {
        InstallFileAccess(L);
    } catch (...) {
        lua_close(L);
        throw;
    }
    mState = L;
    mOpenedHookDone = false;
}

void CLua::Close() {
    if (mState) {
        lua_close(mState);
        mState = nullptr;
    }
    mOpenedHookDone = false;
}

void CLua::LoadScript(const std::string& path) {
    if (!mState) Open();
    if (!mOpenedHookDone) {
        OnOpen(mState);
        mOpenedHookDone = true;
    }
    lua_State* L = mState;
    const int base = lua_gettop(L);
    const std::string file = platform::FilePath(path);
    if (luaL_loadfile(L, file.c_str()) != LUA_OK || lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK)
        ReportError(base, true, nullptr);
    else
        lua_settop(L, base);
    if (mTrackFileChanges) mWatcher.AddFile(path);
}

bool CLua::RunString(const std::string& chunk) {
    lua_State* L = mState;
    if (!L) return false;
    const int base = lua_gettop(L);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), chunk.c_str()) != LUA_OK ||
        lua_pcall(L, 0, LUA_MULTRET, 0) != LUA_OK) {
        ReportError(base, true, nullptr);
        return false;
    }
    lua_settop(L, base);
    return true;
}

void CLua::CheckFileChanges() {
    if (!mTrackFileChanges || !mWatcher.HasChanges()) return;
    for (const std::string& path : mWatcher.TakeChangedFiles()) LoadScript(path);
}

CLua* CLua::Find(const std::string& id) {
    if (id.empty()) return nullptr;
    auto it = Registry().find(id);
    return it == Registry().end() ? nullptr : it->second;
}

void CLua::OnOpen(lua_State*) {}

void CLua::OnError(lua_State* state, const std::exception* exception) {
    const std::string exceptionText = exception ? exception->what() : std::string();
    const std::string message = HasErrorMessage() ? GetErrorMessage() : std::string();
    const bool hasMessage = HasErrorMessage();
    if (hasMessage) lua_settop(state, mErrorIndex - 1);
    const std::string key = exceptionText + '\0' + message;
    const uint32_t now = mClock->Milliseconds();
    auto seen = mErrorsShown.find(key);
    if (seen != mErrorsShown.end() && now - seen->second.shownAt < kErrorQuietMs) {
        const unsigned repeats = ++seen->second.repeats;
        if ((repeats & (repeats - 1)) != 0) return;
        const std::string again = " (" + std::to_string(repeats) + (repeats == 1 ? " time" : " times") +
                                  " again since its box showed)";
        if (exception) platform::PrintMessageBox({exceptionText + again, "Luabind Exception!"});
        if (hasMessage) platform::PrintMessageBox({message + again, "Lua Error!"});
        return;
    }
    if (seen == mErrorsShown.end()) {
        ForgetErrorsFor(key.size(), now);
        seen = mErrorsShown.emplace(key, ShownError{}).first;
        mErrorBytes += key.size();
    }
    // Remembered before the boxes show, so that the same failure while they
    // show is not shown over them.
    seen->second = ShownError{now, 0};
    if (exception) ShowBox(exceptionText, "Luabind Exception!");
    if (hasMessage) ShowBox(message, "Lua Error!");
    // The quiet time runs from when the player closed the box.
    seen = mErrorsShown.find(key);
    if (seen != mErrorsShown.end()) seen->second.shownAt = mClock->Milliseconds();
}

void CLua::ForgetErrorsFor(size_t bytes, uint32_t now) {
    for (auto it = mErrorsShown.begin(); it != mErrorsShown.end();) {
        if (now - it->second.shownAt >= kErrorQuietMs) {
            mErrorBytes -= it->first.size();
            it = mErrorsShown.erase(it);
        } else {
            ++it;
        }
    }
    while (!mErrorsShown.empty() &&
           (mErrorsShown.size() >= kMaxRememberedErrors || mErrorBytes + bytes > kMaxRememberedErrorBytes)) {
        auto oldest = mErrorsShown.begin();
        for (auto it = mErrorsShown.begin(); it != mErrorsShown.end(); ++it)
            if (now - it->second.shownAt > now - oldest->second.shownAt) oldest = it;
        mErrorBytes -= oldest->first.size();
        mErrorsShown.erase(oldest);
    }
}

std::string CLua::GetErrorMessage() const {
    if (!mState || mErrorIndex == 0 || mErrorIndex > lua_gettop(mState)) return std::string();
    if (lua_type(mState, mErrorIndex) == LUA_TSTRING || lua_type(mState, mErrorIndex) == LUA_TNUMBER) {
        size_t len = 0;
        // A number is described by a copy, so the value on the stack stays a number.
        lua_pushvalue(mState, mErrorIndex);
        const char* text = lua_tolstring(mState, -1, &len);
        std::string message(text, len);
        lua_pop(mState, 1);
        return message;
    }
    return std::string("(error object is a ") + luaL_typename(mState, mErrorIndex) + " value)";
}

void CLua::ReportError(int base, bool hasMessage, const std::exception* exception) {
    lua_State* L = mState;
    if (mBudget && mBudget->Exceeded()) {
        if (L) lua_settop(L, base);
        return;
    }
    const int saved = mErrorIndex;  // OnError may call into Lua, which may report again
    mErrorIndex = hasMessage && L && lua_gettop(L) > base ? base + 1 : 0;
    // The message (if any) is left alone on top of the caller's stack.
    if (L) lua_settop(L, mErrorIndex ? base + 1 : base);
    OnError(L, exception);
    mErrorIndex = saved;
    if (L && mState == L) lua_settop(L, base);
}

namespace detail {

namespace {
int FetchGlobal(lua_State* L) {
    lua_getglobal(L, lua_tostring(L, 1));
    return 1;
}
}  // namespace

bool PushGlobal(lua_State* L, const std::string& name) {
    lua_pushcfunction(L, FetchGlobal);
    lua_pushlstring(L, name.data(), name.size());
    return lua_pcall(L, 1, 1, 0) == LUA_OK;
}

}  // namespace detail

}  // namespace lua
}  // namespace wv

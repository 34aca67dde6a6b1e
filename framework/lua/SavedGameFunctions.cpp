/*
 * Reads the content's lists of which windows and script functions a saved game may name, so that
 * saved games can be checked against them. ReadSavedGameList looks up three globals on the
 * machine's stack and walks them with raw access, recursing through nested "windows" tables down
 * to kMaxWindowDepth levels. Every fault in a table's shape is recorded as a text in problems,
 * while the readable parts are still kept. IsSavedParticleFunction answers a single question
 * straight from the globals, without building a SavedGameList. Every reader pops what it pushes,
 * so the caller's stack comes back unchanged.
 */
#include "framework/lua/SavedGameFunctions.h"

#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"

namespace wv {
namespace lua {

// These are the names of the globals the content defines. Both readers look them up with
// lua_getglobal, so they must match what the scripts assign.
const char* const kSavedGameWindowsTable = "saved_game_windows";
const char* const kSavedParticleFunctionsTable = "saved_particle_functions";
const char* const kParticleFunctionsTable = "particle_functions";

namespace {

// Windows inside windows inside windows: deeper than this the list names
// nothing a game makes.
constexpr int kMaxWindowDepth = 8;

// Gives the field of saved_particle_functions for a role: "actions" for Action, and "emitters" for
// every other role.
const char* RoleField(ParticleRole role) { return role == ParticleRole::Action ? "actions" : "emitters"; }

// The tables are read raw (no metamethods run) and only texts count as
// names: the lists are data, read while a saved game is checked.
bool IsText(lua_State* L, int index) { return lua_type(L, index) == LUA_TSTRING; }

// Callers check IsText first, so lua_tolstring never turns a number key into a string in place,
// which would confuse lua_next. Taking the length also keeps any zero bytes inside the text.
std::string Text(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return std::string(text, length);
}

// Pushes table[field] of the table at the absolute `table`.
int PushField(lua_State* L, int table, const char* field) {
    lua_pushstring(L, field);
    lua_rawget(L, table);
    // The value is left on top for the caller to read and pop, and its type is returned so the
    // caller can branch without looking it up again.
    return lua_type(L, -1);
}

// The value on top: one name, or a list of names.
void ReadNames(lua_State* L, const std::string& where, std::set<std::string>& out,
               std::vector<std::string>& problems) {
    // The value on top is not popped here; the caller pops it. A nil adds nothing and records no
    // problem, because it means the field is absent.
    if (IsText(L, -1)) {
        out.insert(Text(L, -1));
        return;
    }
    if (!lua_istable(L, -1)) {
        if (!lua_isnil(L, -1)) problems.push_back(where + " is neither a function name nor a list of them");
        return;
    }
    // The absolute index stays valid while each element is pushed above it.
    const int list = lua_gettop(L);
    const size_t count = lua_rawlen(L, list);
    // Only the sequence part 1..#list is read, so entries under other keys are ignored without a
    // problem being recorded.
    for (size_t i = 1; i <= count; ++i) {
        lua_rawgeti(L, list, int(i));
        if (IsText(L, -1))
            out.insert(Text(L, -1));
        else
            problems.push_back(where + "[" + std::to_string(i) + "] is not a function name");
        lua_pop(L, 1);
    }
}

// An absent field leaves out as it was, so an unset handler stays an empty string.
void ReadName(lua_State* L, int table, const char* field, const std::string& where, std::string& out,
              std::vector<std::string>& problems) {
    const int type = PushField(L, table, field);
    if (type == LUA_TSTRING)
        out = Text(L, -1);
    else if (type != LUA_TNIL)
        problems.push_back(where + "." + field + " is not a function name");
    lua_pop(L, 1);
}

// This is declared ahead because ReadWindow and ReadWindows call each other, one level of nesting
// at a time.
void ReadWindows(lua_State* L, int table, const std::string& where, int depth, std::vector<SavedWindow>& out,
                 std::vector<std::string>& problems);

// table[field], a table of texts by text keys ("cursor" -> "CCursor").
void ReadTextsByName(lua_State* L, int table, const char* field, const std::string& where,
                     std::map<std::string, std::string>& out, std::vector<std::string>& problems) {
    if (PushField(L, table, field) == LUA_TTABLE) {
        const int texts = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, texts)) {
            if (IsText(L, -2) && IsText(L, -1))
                out[Text(L, -2)] = Text(L, -1);
            else
                problems.push_back(where + "." + field + " holds an entry that is not a name with a name");
            // Only the value is popped: lua_next needs the key on top to find the next entry.
            lua_pop(L, 1);
        }
    } else if (!lua_isnil(L, -1)) {
        problems.push_back(where + "." + field + " is not a table");
    }
    lua_pop(L, 1);
}

// Each field is pushed, checked and popped in turn, so the stack is back at its entry height
// before the next field. A nil keeps the struct's default, such as className "CLuaWindow" or false
// for the flags.
void ReadWindow(lua_State* L, int table, const std::string& where, int depth, SavedWindow& window,
                std::vector<std::string>& problems) {
    if (PushField(L, table, "class") == LUA_TSTRING)
        window.className = Text(L, -1);
    else if (!lua_isnil(L, -1))
        problems.push_back(where + ".class is not a class name");
    lua_pop(L, 1);
    ReadName(L, table, "update", where, window.update, problems);
    ReadName(L, table, "key", where, window.key, problems);
    ReadName(L, table, "generic", where, window.generic, problems);
    if (PushField(L, table, "actions") == LUA_TTABLE) {
        const int actions = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, actions)) {
            if (IsText(L, -2)) {
                const std::string action = Text(L, -2);
                // window.actions[action] creates the set before its names are read, so a value of
                // the wrong type still leaves an empty entry for that action, next to its problem.
                ReadNames(L, where + ".actions." + action, window.actions[action], problems);
            } else {
                problems.push_back(where + ".actions holds an entry that is not named after an action");
            }
            lua_pop(L, 1);
        }
    } else if (!lua_isnil(L, -1)) {
        problems.push_back(where + ".actions is not a table");
    }
    lua_pop(L, 1);
    // The depth grows with each nested level. The root's windows are read at depth 1 and
    // game.windows at depth 2, so a list at depth 9 is refused.
    if (PushField(L, table, "windows") == LUA_TTABLE)
        ReadWindows(L, lua_gettop(L), where + ".windows", depth + 1, window.windows, problems);
    else if (!lua_isnil(L, -1))
        problems.push_back(where + ".windows is not a table");
    lua_pop(L, 1);
    ReadTextsByName(L, table, "parts", where, window.parts, problems);
    ReadTextsByName(L, table, "exits", where, window.exits, problems);
    if (PushField(L, table, "pauses") == LUA_TBOOLEAN)
        window.pauses = lua_toboolean(L, -1) != 0;
    else if (!lua_isnil(L, -1))
        problems.push_back(where + ".pauses is neither true nor false");
    lua_pop(L, 1);
    if (PushField(L, table, "stills") == LUA_TBOOLEAN)
        window.stills = lua_toboolean(L, -1) != 0;
    else if (!lua_isnil(L, -1))
        problems.push_back(where + ".stills is neither true nor false");
    lua_pop(L, 1);
    if (PushField(L, table, "shade") == LUA_TSTRING)
        window.shade = Text(L, -1);
    else if (!lua_isnil(L, -1))
        problems.push_back(where + ".shade is not a window id");
    lua_pop(L, 1);
}

void ReadWindows(lua_State* L, int table, const std::string& where, int depth, std::vector<SavedWindow>& out,
                 std::vector<std::string>& problems) {
    // For example, with kMaxWindowDepth 8, a windows table nested in eight windows is read at
    // depth 9. It gets one problem, and nothing below it is read.
    if (depth > kMaxWindowDepth) {
        problems.push_back(where + " lies deeper than " + std::to_string(kMaxWindowDepth) + " windows");
        return;
    }
    // Each level keeps its table, key and value on the stack. If there is no room for 8 more
    // slots, this level is left unread.
    if (!lua_checkstack(L, 8)) return;
    lua_pushnil(L);
    while (lua_next(L, table)) {
        if (IsText(L, -2) && lua_istable(L, -1)) {
            SavedWindow window;
            window.id = Text(L, -2);
            // ReadWindow is given the value's absolute index, and the key stays beneath it for
            // lua_next.
            ReadWindow(L, lua_gettop(L), where + "." + window.id, depth, window, problems);
            // The order of windows follows lua_next, not the order in the script. Ids come from
            // table keys, so they are unique within one list.
            out.push_back(std::move(window));
        } else {
            problems.push_back(where + " holds an entry that is not a window by its id");
        }
        lua_pop(L, 1);
    }
}

// Whether the global `table` names `function` for `field` ("actions",
// "emitters") as a name or in a list of names.
bool ListedFor(lua_State* L, const char* table, const char* field, const std::string& function) {
    // Everything pushed here is popped by the two pops at the end, whichever branch was taken.
    lua_getglobal(L, table);
    bool listed = false;
    if (lua_istable(L, -1)) {
        const int type = PushField(L, lua_gettop(L), field);
        if (type == LUA_TSTRING) {
            listed = Text(L, -1) == function;
        } else if (type == LUA_TTABLE) {
            const int list = lua_gettop(L);
            const size_t count = lua_rawlen(L, list);
            // The search stops at the first match. Non-text elements never match, and they raise
            // no problem here.
            for (size_t i = 1; i <= count && !listed; ++i) {
                lua_rawgeti(L, list, int(i));
                listed = IsText(L, -1) && Text(L, -1) == function;
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return listed;
}

// The older form: the names as keys with a true value.
bool ListedAsKey(lua_State* L, const char* table, const std::string& function) {
    lua_getglobal(L, table);
    bool listed = false;
    if (lua_istable(L, -1)) {
        lua_pushlstring(L, function.data(), function.size());
        lua_rawget(L, -2);
        // Any value other than nil or false counts as listed, so {spark = 1} lists "spark" just as
        // {spark = true} does.
        listed = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return listed;
}

// This is a linear search that returns the first window with the given id. The ids in one list
// come from distinct table keys.
const SavedWindow* FindIn(const std::vector<SavedWindow>& windows, const std::string& id) {
    for (const SavedWindow& window : windows)
        if (window.id == id) return &window;
    return nullptr;
}

}  // namespace

const SavedWindow* SavedWindow::Find(const std::string& childId) const { return FindIn(windows, childId); }

const SavedWindow* SavedGameList::Find(const std::string& id) const { return FindIn(windows, id); }

SavedGameList ReadSavedGameList(CLua* machine) {
    SavedGameList list;
    lua_State* L = machine ? machine->GetState() : nullptr;
    if (!L || !lua_checkstack(L, 8)) return list;
    // After each of the three tables, the stack is cut back to this height. That drops whatever a
    // partial read left behind before the next global is looked up.
    const int top = lua_gettop(L);
    lua_getglobal(L, kSavedGameWindowsTable);
    if (lua_istable(L, -1))
        ReadWindows(L, lua_gettop(L), kSavedGameWindowsTable, 1, list.windows, list.problems);
    else if (!lua_isnil(L, -1))
        list.problems.push_back(std::string(kSavedGameWindowsTable) + " is not a table");
    lua_settop(L, top);
    lua_getglobal(L, kSavedParticleFunctionsTable);
    if (lua_istable(L, -1)) {
        const int table = lua_gettop(L);
        // Each role reads its own field into its own set. A missing field is a nil, which
        // ReadNames skips.
        for (ParticleRole role : {ParticleRole::Action, ParticleRole::Emitter}) {
            PushField(L, table, RoleField(role));
            ReadNames(L, std::string(kSavedParticleFunctionsTable) + "." + RoleField(role),
                      role == ParticleRole::Action ? list.particleActions : list.particleEmitters, list.problems);
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    lua_getglobal(L, kParticleFunctionsTable);
    if (lua_istable(L, -1)) {
        const int table = lua_gettop(L);
        lua_pushnil(L);
        // Keys that are not text, and values that are false, are skipped silently. The older table
        // is not checked for problems.
        while (lua_next(L, table)) {
            if (IsText(L, -2) && lua_toboolean(L, -1)) {
                list.particleActions.insert(Text(L, -2));
                // With the older form, particle_functions = {spark = true} puts "spark" into both
                // particleActions and particleEmitters.
                list.particleEmitters.insert(Text(L, -2));
            }
            lua_pop(L, 1);
        }
    }
    lua_settop(L, top);
    return list;
}

bool IsSavedParticleFunction(CLua* machine, const std::string& function, ParticleRole role) {
    lua_State* L = machine ? machine->GetState() : nullptr;
    // Four slots cover the deepest push in ListedFor: the global, its field, and one list element.
    if (!L || !lua_checkstack(L, 4)) return false;
    return ListedFor(L, kSavedParticleFunctionsTable, RoleField(role), function) ||
           ListedAsKey(L, kParticleFunctionsTable, function);
}

}  // namespace lua
}  // namespace wv

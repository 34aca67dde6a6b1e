#pragma once
// What a saved game may hold and the Lua functions it may name. A saved game
// names functions of the scripts (a window's update, key and action
// handlers, a particle's Lua action or emitter), and it is outside input:
// its names would otherwise reach any function of the scripts (one that
// quits the game, one that deletes the saved game), and a window put where
// the game puts none could stand over the screen and take every press. The
// content lists, in globals of the machine, the windows a saved game may
// hold, where each stands, and which function each may name in which role:
//
//     saved_game_windows = {
//         game = {                        -- a window of the root, by id
//             class = "CGame",            -- as scripts make it (default "CLuaWindow")
//             update = "game_update",     -- its update handler
//             key = "game_key",           -- its key handler
//             generic = "on_anything",    -- its generic action handler
//             actions = {pressed = {"on_game_menu", "on_game_shop"}},  -- by action
//             windows = {                 -- the windows that may stand in it
//                 hint_bubble = {class = "CFlashHintWidget"},
//             },
//             parts = {cursor = "CCursor"},  -- the widgets it must hold, by id and class
//             exits = {menu = "on_game_menu"},  -- buttons that lead out: shown, usable, on the screen
//         },
//         pause_screen = {
//             key = "pause_key",
//             pauses = true,              -- the current screen stands paused while it is there
//             shade = "pause_screen_shade",  -- the window behind it that goes with it
//         },
//         life_scene_screen = {stills = true},  -- the well's stripes stand still while it stays
//         pause_screen_shade = {},
//     }
//     saved_particle_functions = {
//         actions = {"sparkle_trail"},    -- what a particle's Lua action may call
//         emitters = {"spawn_sparks"},    -- what a particle's Lua emitter may call
//     }
//
// A handler may be given as one name or a list of names. The older table
// "particle_functions" (names as keys with a true value) counts for both
// particle roles. What a script or a template names itself is called as it
// stands.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace wv {
namespace lua {

class CLua;

extern const char* const kSavedGameWindowsTable;       // "saved_game_windows"
extern const char* const kSavedParticleFunctionsTable;  // "saved_particle_functions"
extern const char* const kParticleFunctionsTable;       // "particle_functions"

// One window a saved game may hold, and what it may name.
struct SavedWindow {
    std::string id;
    std::string className = "CLuaWindow";
    std::string update, key, generic;
    std::map<std::string, std::set<std::string>> actions;  // action name -> its handlers
    std::vector<SavedWindow> windows;                        // the windows that may stand in it
    // The widgets a saved window of this id must hold as its own children:
    // child id -> class name.
    std::map<std::string, std::string> parts;
    // The buttons that lead out of it: button id -> the function a press
    // calls (its "pressed" handler).
    std::map<std::string, std::string> exits;
    // While it stands in the root, the current screen stands paused (once
    // for each such window) and may be disabled.
    bool pauses = false;
    // While it stands, the stripes of the game's well may stand still for as
    // long as it stays: its close sets them going again.
    bool stills = false;
    // The window that comes and goes with it, in the same place; empty for
    // none. That window shows only where this one stands.
    std::string shade;

    // The window of that id that may stand in this one; null when none.
    const SavedWindow* Find(const std::string& childId) const;
};

struct SavedGameList {
    std::vector<SavedWindow> windows;  // those that may stand in the root
    std::set<std::string> particleActions, particleEmitters;
    // Parts of the tables that could not be read ("saved_game_windows.game.update
    // is not a function name"); what could be read counts.
    std::vector<std::string> problems;

    // The window of that id that may stand in the root; null when none.
    const SavedWindow* Find(const std::string& id) const;
};

// The machine's lists; empty without a machine or without the tables.
SavedGameList ReadSavedGameList(CLua* machine);

enum class ParticleRole { Action, Emitter };

// Whether the machine lists `function` (compared byte for byte) for that
// role of a particle; false without a machine.
bool IsSavedParticleFunction(CLua* machine, const std::string& function, ParticleRole role);

}  // namespace lua
}  // namespace wv

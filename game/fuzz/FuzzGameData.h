#pragma once
// What the game's fuzz targets set up once around the readers: the shipped
// content's data files (the working directory becomes the content folder,
// BRISK_CONTENT_DIR, as the game's is its own folder) and its resource
// declarations with stand-ins for what the build generates (blank pictures,
// fonts of fixed metrics, sounds that load silently), installed as the
// framework's resource manager. Objects that rebuild pictures after reading
// (text particles) then run as in the game. The game's Lua machine exists
// under its name with the scripts' list of what a saved game may hold and
// name (scripts\saved_functions.lua), and nothing else. No application exists: what the
// board draws through it is skipped, and boxes are answered at once.
#include <functional>
#include <memory>
#include <string>

namespace Brisk {
class ResourceManager;
}

namespace wv {
namespace gui {
class CBaseWidget;
}
namespace lua {
class CLua;
}
}  // namespace wv

namespace fuzzgame {

// Sets the above up; false, with the reason on standard error, when the
// content cannot be read. Safe to call more than once: the first call that
// gives a `registerApi` (the game's Lua interface, for targets that call
// into the machine) runs it on the machine.
bool SetUpGameData(void (*registerApi)(wv::lua::CLua&) = nullptr);

// A resource manager like the one above, for an application of a target's
// own (which then reads the declarations itself).
std::unique_ptr<Brisk::ResourceManager> MakeStandInResources();

// Visits every widget of the tree under `widget`, the root first. Each
// composition's children are walked from a copy of its list: nothing the
// visit does changes the walk.
void ForEachWidget(const std::shared_ptr<wv::gui::CBaseWidget>& widget,
                   const std::function<void(wv::gui::CBaseWidget&)>& visit);

}  // namespace fuzzgame

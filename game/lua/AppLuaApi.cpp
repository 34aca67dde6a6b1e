/*
 * Registers the application's side of the scripting interface in one luabind module. It gathers
 * class and function scopes from the other game binders in a fixed order, binds the application
 * class and the integer vector itself, and then registers the raw Lua file functions. ChangeState
 * is wrapped so that the raw state pointer a script passes becomes a shared pointer sharing the
 * state's existing owner.
 */
#include "game/lua/AppLuaApi.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/gui/CIntVector.h"
#include "framework/lua/LuabindInclude.h"
#include "game/app/CAppState.h"
#include "game/app/CApplication.h"
#include "game/app/ShellExecute.h"
#include "game/lua/ConveyorLua.h"
#include "game/lua/FileLua.h"
#include "game/lua/GameplayConfigLua.h"
#include "game/lua/PlayerLua.h"
#include "game/lua/ProfileLua.h"
#include "game/lua/ProgressLua.h"
#include "game/lua/RecordsLua.h"
#include "game/lua/SceneLua.h"
#include "game/lua/StateLua.h"

namespace k7 {

namespace {

// The state passed from a script joins the program under the owner it
// already has; nil leaves no state shown.
void ChangeStateFromLua(CApplication& app, CAppState* state) {
    // A nil argument from the script arrives here as a null pointer, and passing null on clears
    // the shown state.
    if (!state) {
        app.ChangeState(nullptr);
        return;
    }
    // weak_from_this locks to an owner only once the widget is already held by a shared_ptr, so a
    // state still under construction gives null here.
    std::shared_ptr<wv::gui::CBaseWidget> owner = state->weak_from_this().lock();
    if (!owner) throw std::logic_error("ChangeState: the state \"" + state->GetId() + "\" is still being made.");
    // The aliasing constructor shares the owner's control block while pointing at the state, so no
    // second owner is created that could delete the state twice.
    app.ChangeState(std::shared_ptr<CAppState>(owner, state));
}

// Without an application instance the call does nothing and raises nothing to the script.
void PlaySoundById(int soundId) {
    if (CApplication* app = CApplication::Get()) app->PlaySound(soundId);
}

void PlaySoundByName(const std::string& name) {
    if (CApplication* app = CApplication::Get()) app->PlaySound(app->GetSoundId(name));
}

}  // namespace

// Both play_sound entries share one name, and luabind picks between them by whether the script
// passes a number or a string.
void RegisterApplicationLuaApi(lua_State* L) {
    using wv::gui::CIntVector;
    // Every class first, then the free functions, each in the order of the
    // interface's list (AppLuaApi.h).
    luabind::module(L)[
        LayerWidgetLuaClass(),
        GlowGodLuaClass(),
        PlayerLuaClass(),
        RecordsLuaClasses(),
        ProfileLuaClasses(),
        luabind::class_<CApplication, Brisk::BriskAppBase>("CApplication")
            .def("ChangeState", &ChangeStateFromLua)
            .def("PauseState", &CApplication::PauseState)
            .def("RefreshPointer", &CApplication::RefreshPointer)
            .def("Shutdown", &CApplication::Shutdown)
            .def("Minimize", &CApplication::Minimize)
            .def("Save", &CApplication::Save)
            .def("Load", &CApplication::Load)
            .def("IsCheatsEnabled", &CApplication::IsCheatsEnabled),
        luabind::class_<CIntVector>("CIntVector")
            .def(luabind::constructor<>())
            .def(luabind::constructor<int, int>())
            .def_readwrite("x", &CIntVector::x)
            .def_readwrite("y", &CIntVector::y),
        GameplayConfigLuaClasses(),
        CursorLuaClass(),
        SceneLuaClasses(),
        GodPlaceLuaClass(),

        luabind::def("ShellExecute", &ShellExecute),
        RecordsLuaFunctions(),
        ProfileLuaFunctions(),
        luabind::def("play_sound", &PlaySoundById),
        luabind::def("play_sound", &PlaySoundByName),
        SceneLuaFunctions(),
        GodLuaCasts(),
        CursorLuaCast(),
        SceneLuaCast()
    ];
    // The file functions are set with lua_register after the module call, so they are plain global
    // C functions outside luabind.
    RegisterFileLua(L);
}

}  // namespace k7

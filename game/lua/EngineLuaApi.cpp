/*
 * Registers the engine's application base class and its float vector with Lua, then the particle
 * and amulet bindings and the satisfaction-view downcast, in that order. The option setters that
 * scripts call are wrapped so that each change is also written to the settings. The resource and
 * music managers the application owns are exposed as read-only properties through getters that
 * return raw pointers.
 */
#include "game/lua/EngineLuaApi.h"

#include <luabind/operator.hpp>

#include "engine/app/BriskAppBase.h"
#include "engine/base/BriskVector2.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/lua/AmuletLua.h"
#include "game/lua/ParticleLua.h"
#include "game/progress/CSatisfactionView.h"

namespace k7 {

namespace {

using Brisk::BriskAppBase;

// The objects the application owns are read, never replaced, by scripts.
Brisk::ResourceManager* GetResourceManager(const BriskAppBase& app) { return app.mResourceManager.get(); }
// get() hands Lua a raw pointer while the application keeps ownership; with no setter given, the
// property cannot be assigned from a script.
Brisk::MusicInterface* GetMusicInterface(const BriskAppBase& app) { return app.mMusicInterface.get(); }

// What a script sets for the player (the options) is kept in the settings
// at once; the calls still dispatch to the application's own overrides.
void SetMusicVolume(BriskAppBase& app, double volume) {
    app.SetMusicVolume(volume);
    app.KeepSettings();
}
void SetSfxVolume(BriskAppBase& app, double volume) {
    app.SetSfxVolume(volume);
    app.KeepSettings();
}
void EnableCustomCursors(BriskAppBase& app, bool enabled) {
    app.EnableCustomCursors(enabled);
    app.KeepSettings();
}
// The settings are kept after the switch whatever the switch itself did, and the force flag is
// passed through unchanged.
void SwitchScreenMode(BriskAppBase& app, bool windowed, bool threeD, bool force) {
    app.SwitchScreenMode(windowed, threeD, force);
    app.KeepSettings();
}

// Division multiplies by the inverse of the divisor.
Brisk::BriskVector2 Divide(const Brisk::BriskVector2& v, float f) { return v * (1.0f / f); }

}  // namespace

void RegisterEngineLuaApi(lua_State* L) {
    using Brisk::BriskVector2;
    // __div is bound by name beside the operator helpers for +, -, multiplication by a float and
    // unary minus; for example (4, 6) / 2 multiplies by 0.5 and gives (2, 3). Writes through the
    // three def_readwrite fields change the members directly, without KeepSettings.
    luabind::module(L)[
        luabind::class_<BriskAppBase>("BriskBriskAppBase")
            .def("GetLoadingThreadProgress", &BriskAppBase::GetLoadingThreadProgress)
            .def("GetMusicVolume", &BriskAppBase::GetMusicVolume)
            .def("GetSfxVolume", &BriskAppBase::GetSfxVolume)
            .def("SetMusicVolume", &SetMusicVolume)
            .def("SetSfxVolume", &SetSfxVolume)
            .def("EnableCustomCursors", &EnableCustomCursors)
            .def("SwitchScreenMode", &SwitchScreenMode)
            .def("Is3DAccelerationSupported", &BriskAppBase::Is3DAccelerationSupported)
            .def("Is3DAccelerationRecommended", &BriskAppBase::Is3DAccelerationRecommended)
            .def("Is3DAccelerated", &BriskAppBase::Is3DAccelerated)
            .def("Shutdown", &BriskAppBase::Shutdown)
            .def_readwrite("mForceFullscreen", &BriskAppBase::mForceFullscreen)
            .def_readwrite("mCustomCursorsEnabled", &BriskAppBase::mCustomCursorsEnabled)
            .def_readwrite("mIsWindowed", &BriskAppBase::mIsWindowed)
            .property("mResourceManager", &GetResourceManager)
            .property("mMusicInterface", &GetMusicInterface),
        luabind::class_<BriskVector2>("CFloatVector")
            .def(luabind::constructor<>())
            .def(luabind::constructor<float, float>())
            .def_readwrite("x", &BriskVector2::x)
            .def_readwrite("y", &BriskVector2::y)
            .def(luabind::const_self + luabind::const_self)
            .def(luabind::const_self - luabind::const_self)
            .def(luabind::const_self * float())
            .def("__div", &Divide)
            .def(-luabind::const_self)
            .def("Dot", &BriskVector2::Dot)
            .def("Magnitude", &BriskVector2::Magnitude)
            .def("MagnitudeSquared", &BriskVector2::MagnitudeSquared)
            .def("Normalize", &BriskVector2::Normalize)
            .def("Perp", &BriskVector2::Perp)
    ];
    // The particle and amulet bindings follow the application and vector classes, each making its
    // own module call on the same state.
    RegisterParticleLua(L);
    RegisterAmuletLua(L);
    // A third module call holds only the downcast to the satisfaction view.
    luabind::module(L)[wv::lua::DownCastFunction<CSatisfactionView>("ConvertToCSatisfactionView")];
}

}  // namespace k7

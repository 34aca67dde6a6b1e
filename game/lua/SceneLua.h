#pragma once
struct lua_State;
namespace luabind {
struct scope;
}

namespace k7 {

// The scenes: "CSceneLoader" (GetScene, LoadScenes) with "scene_loader" (the
// process-wide loader, made and loaded on first use), "CSceneDefinition" (the
// property "god_image"), "CLifeScene" (base "CWidgetComposition"; made by
// templates only) and "ConvertToCLifeScene". Definitions are the loader's own
// and live for the whole run. For the application's registration
// (AppLuaApi.cpp), which puts them in order.
luabind::scope SceneLuaClasses();
luabind::scope SceneLuaFunctions();
luabind::scope SceneLuaCast();

}  // namespace k7

#pragma once
struct lua_State;

namespace k7 {

// The scenes: "CSceneLoader" (GetScene, LoadScenes) with "scene_loader" (the
// process-wide loader, made and loaded on first use), "CSceneDefinition" (the
// property "god_image"), "CLifeScene" (base "CWidgetComposition"; made by
// templates only) and "ConvertToCLifeScene". Definitions are the loader's own
// and live for the whole run.
void RegisterSceneLua(lua_State* L);

}  // namespace k7

/*
 * Builds three luabind scopes without opening a module, so the caller places them inside one
 * registration. SceneLuaClasses binds the loader, the definitions and the life scene,
 * SceneLuaFunctions binds the accessor for the process-wide loader, and SceneLuaCast binds the
 * checked downcast to a life scene.
 */
#include "game/lua/SceneLua.h"

#include <memory>

#include "framework/lua/LuabindInclude.h"
#include "framework/lua_api/WidgetHandles.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSceneLoader.h"

namespace k7 {

namespace {

// Wraps the static Instance() accessor in a free function so that luabind::def can bind it with no
// arguments.
CSceneLoader& SceneLoader() { return CSceneLoader::Instance(); }

}  // namespace

luabind::scope SceneLuaClasses() {
    using luabind::class_;
    // The commas join the three class_ registrations into one scope. god_image is bound with
    // def_readonly, so scripts can read it but assigning it raises an error.
    return class_<CSceneLoader>("CSceneLoader")
            .def("GetScene", &CSceneLoader::GetScene)
            .def("LoadScenes", &CSceneLoader::LoadScenes),
        class_<CSceneDefinition>("CSceneDefinition")
            .def_readonly("god_image", &CSceneDefinition::godImage),
        class_<CLifeScene, wv::gui::CWidgetComposition, std::shared_ptr<CLifeScene>>("CLifeScene")
            .def("ShowScene", &CLifeScene::ShowScene)
            .def("GetState", &CLifeScene::GetState)
            .def("ChangeDark", &CLifeScene::ChangeDark)
            .def("IsDark", &CLifeScene::IsDark)
            .def("Melt", &CLifeScene::Melt)
            .def("InstantMelt", &CLifeScene::InstantMelt)
            .def("GetMeltRect", &CLifeScene::GetMeltRect)
            .def("GetMeltDirection", &CLifeScene::GetMeltDirection)
            .def("IsAllMelted", &CLifeScene::IsAllMelted)
            .def("GetMeltCount", &CLifeScene::GetMeltCount)
            .def("CacheImage", &CLifeScene::CacheImage);
}

luabind::scope SceneLuaFunctions() { return luabind::def("scene_loader", &SceneLoader); }

luabind::scope SceneLuaCast() { return wv::lua::DownCastFunction<CLifeScene>("ConvertToCLifeScene"); }

}  // namespace k7

/*
 * Registers the engine and framework services that scripts are handed. Only CFont has a
 * constructor; the other classes reach scripts only as objects passed in by the program. The
 * resource manager's GetFont goes through a free function rather than the member.
 */
#include "framework/lua_api/EngineTypesLua.h"

#include "engine/app/WidgetManager.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/CFont.h"
#include "framework/lua/CLua.h"
#include "framework/lua/LuabindInclude.h"

namespace wv {
namespace lua {

namespace {

// The manager's fonts are image fonts; scripts see them as engine fonts.
Brisk::Font* GetManagerFont(const Brisk::ResourceManager& manager, const std::string& id) {
    // luabind passes the manager as the first argument, so this free function binds like a member.
    // Its Brisk::Font* return type makes scripts receive a BriskFont, the class whose width and
    // height calls are bound below.
    return manager.GetFont(id);
}

}  // namespace

void RegisterEngineTypesLua(lua_State* L) {
    using luabind::class_;
    luabind::module(L)[
        class_<Brisk::ResourceManager>("BriskResourceManager")
            .def("LoadResources", &Brisk::ResourceManager::LoadResources)
            .def("ParseResourcesFile", &Brisk::ResourceManager::ParseResourcesFile)
            .def("GetFont", &GetManagerFont),
        class_<gui::CFont>("CFont")
            .def(luabind::constructor<const std::string&>())
            .def("GetFont", &gui::CFont::GetFont),
        class_<Brisk::Font>("BriskFont")
            .def("CharWidthKern", &Brisk::Font::CharWidthKern)
            .def("CharWidth", &Brisk::Font::CharWidth)
            .def("StringWidth", &Brisk::Font::StringWidth)
            .def("GetHeight", &Brisk::Font::GetHeight),
        // Only handed to CBriskWidgetAgent.
        class_<Brisk::WidgetManager>("BriskWidgetManager"),
        class_<CLua>("CLua")
            .def("LoadScript", &CLua::LoadScript)
            .def("CheckFileChanges", &CLua::CheckFileChanges)
    ];
}

}  // namespace lua
}  // namespace wv

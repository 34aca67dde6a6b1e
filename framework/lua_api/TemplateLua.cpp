#include "framework/lua_api/TemplateLua.h"

#include "framework/data/CStringTable.h"
#include "framework/lua_api/WidgetHandles.h"

namespace wv {
namespace lua {

using gui::CLoader;
using Template = CLoader::CTemplate;

CTemplateChildren::CTemplateChildren(const Template& parent) {
    for (Template::CChildIterator it = parent.GetFirstChild(); it.Get(); it.Next()) children_.push_back(*it.Get());
}

const Template* CTemplateChildren::Get() const { return index_ < children_.size() ? &children_[index_] : nullptr; }

void CTemplateChildren::Next() {
    if (index_ < children_.size()) ++index_;
}

namespace {

// A copy of the named template, nil when there is none. The copy still asks
// the loader for the templates it inherits from, so it keeps the loader alive.
luabind::object GetTemplate(const CLoader& loader, const std::string& name, lua_State* L) {
    const Template* t = loader.GetTemplate(name);
    if (!t) return LuaNil(L);
    return luabind::object(L, Template(*t));
}

CTemplateChildren GetFirstChild(const Template& t) { return CTemplateChildren(t); }
std::string GetAttribute(const Template& t, const std::string& key) { return gui::GetAttribute(&t, key); }
bool IsAttribute(const Template& t, const std::string& key) { return gui::IsAttribute(&t, key); }
gui::CStringTable& StringTable() { return gui::CStringTable::Instance(); }

}  // namespace

void RegisterTemplateLua(lua_State* L) {
    using luabind::class_;
    // Whatever a script gets from a loader or a template keeps what it came
    // from alive (dependency on the object the call was made on).
    const auto keepsSelf = luabind::dependency(luabind::result, _1);
    luabind::module(L)[
        class_<CLoader>("CLoader")
            .def(luabind::constructor<bool>())
            .def("LoadFile", &CLoader::LoadFile)
            .def("GetTemplate", &GetTemplate, keepsSelf)
            .def("UpdateFileChanges", &CLoader::UpdateFileChanges),
        class_<CTemplateChildren>("CChildIterator")
            .def("Get", &CTemplateChildren::Get, keepsSelf)
            .def("Next", &CTemplateChildren::Next),
        class_<Template>("CTemplate")
            .def("Name", &Template::Name)
            .def("GetFirstChild", &GetFirstChild, keepsSelf)
            .def("GetAttribute", &GetAttribute)
            .def("IsAttribute", &IsAttribute),
        luabind::def("string_table", &StringTable),
        class_<gui::CStringTable>("CStringTable")
            .def("CheckChanges", &gui::CStringTable::CheckChanges)
            .def("GetString", &gui::CStringTable::GetString)
            .def("FormatByStringsID", &gui::CStringTable::FormatByStringsID)
    ];
}

}  // namespace lua
}  // namespace wv

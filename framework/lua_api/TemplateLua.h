#pragma once
#include <string>
#include <vector>

#include "framework/gui/CLoader.h"

struct lua_State;

namespace wv {
namespace lua {

// What scripts see as "CChildIterator": the effective children of a template
// (its own, then the inherited ones) as they were when the iteration began.
// A loader drops and replaces templates when it reads a file again, so
// scripts never get pointers into its store: templates reach Lua as copies,
// and an iteration keeps copies of the children it walks.
class CTemplateChildren {
public:
    explicit CTemplateChildren(const gui::CLoader::CTemplate& parent);
    // The current child, null at the end.
    const gui::CLoader::CTemplate* Get() const;
    void Next();

private:
    std::vector<gui::CLoader::CTemplate> children_;
    size_t index_ = 0;
};

// "CLoader", "CChildIterator", "CTemplate", the function "string_table" and
// "CStringTable".
void RegisterTemplateLua(lua_State* L);

}  // namespace lua
}  // namespace wv

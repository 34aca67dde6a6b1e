#pragma once
// A reference to a Lua machine that particles keep across the machine's
// lifetime: a machine with an id is looked up by that id on every use, so a
// machine destroyed while its particles live is simply not found (and one
// made again under the same id is found again, as after loading an archive).
// A machine without an id can only be kept by its address and must outlive
// the reference.
#include <string>

#include "framework/lua/CLua.h"

namespace wv {
namespace graphics {

class CLuaMachineRef {
public:
    CLuaMachineRef() = default;
    explicit CLuaMachineRef(lua::CLua* machine)
        : id(machine ? machine->GetId() : std::string()), pointer(machine && id.empty() ? machine : nullptr) {}

    // The machine, or null when there is none (any more).
    lua::CLua* Get() const { return id.empty() ? pointer : lua::CLua::Find(id); }
    // The id the machine had (empty for none, or for a machine without one).
    const std::string& GetId() const { return id; }

private:
    std::string id;
    lua::CLua* pointer = nullptr;
};

}  // namespace graphics
}  // namespace wv

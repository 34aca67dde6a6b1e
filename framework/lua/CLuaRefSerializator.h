#pragma once
// Stands in an archive for a reference to a Lua machine, which is never
// archived itself: the machine's id (empty for none). Reading sets the
// reference to the live machine registered under that id, or to null when
// the id is empty or no machine has it.
#include <boost/serialization/string.hpp>
#include <boost/serialization/version.hpp>

#include <string>

#include "framework/lua/CLua.h"

namespace wv {
namespace lua {

class CLuaRefSerializator {
public:
    explicit CLuaRefSerializator(CLua*& reference) : reference(reference) {}

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        std::string id = reference ? reference->GetId() : std::string();
        ar & id;
        if constexpr (Archive::is_loading::value) reference = id.empty() ? nullptr : CLua::Find(id);
    }

private:
    CLua*& reference;
};

}  // namespace lua
}  // namespace wv

// To add a field later: raise this version to N and serialize the field only
// `if (version >= N)`, keeping its default for older files.
BOOST_CLASS_VERSION(wv::lua::CLuaRefSerializator, 0)

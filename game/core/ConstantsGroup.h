#pragma once
// One group of the constants store: constant names to their value texts. The
// classes that keep tuning values declare their section loaders with it, so
// that their headers need not include the store.
#include <map>
#include <string>

namespace k7 {

using ConstantsGroup = std::map<std::string, std::string>;

}  // namespace k7

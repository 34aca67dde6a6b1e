#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace Brisk {

// The symbolic name of a display, 3D or sound result code ("DDERR_SURFACELOST");
// a code without a name is written in lower-case hexadecimal without prefix
// ("88760999", "0").
std::string DXErrorName(uint32_t result);

// Number of named codes (for tests).
size_t DXErrorNameCount();

}  // namespace Brisk

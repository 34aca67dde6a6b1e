#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

// PNG bytes (8-bit RGBA, no time stamp or text chunks, fixed compression)
// for straight-alpha 0xAARRGGBB pixels, rows top to bottom. The same pixels
// always give the same bytes. Throws std::runtime_error when libpng fails.
std::string EncodePng(const std::vector<uint32_t>& argb, int width, int height);

}  // namespace contentgen

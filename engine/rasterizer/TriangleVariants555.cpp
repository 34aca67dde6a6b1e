// The triangle variants of format 0x555.
#include "engine/rasterizer/TriangleVariantKernels.h"

namespace raster {

const VariantTableOf kTable555 = VariantTable<Format555>();

}  // namespace raster

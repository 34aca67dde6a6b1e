// The triangle variants of format 0x565.
#include "engine/rasterizer/TriangleVariantKernels.h"

namespace raster {

const VariantTableOf kTable565 = VariantTable<Format565>();

}  // namespace raster

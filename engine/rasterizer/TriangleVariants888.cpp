// The triangle variants of format 0x888.
#include "engine/rasterizer/TriangleVariantKernels.h"

namespace raster {

const VariantTableOf kTable888 = VariantTable<Format888>();

}  // namespace raster

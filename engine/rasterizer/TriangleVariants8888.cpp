// The triangle variants of format 0x8888.
#include "engine/rasterizer/TriangleVariantKernels.h"

namespace raster {

// The copy variant writes texels as they are, so both 32-bit formats share it.
const VariantTableOf kTable8888 = VariantTable<Format8888, Format888>();

}  // namespace raster

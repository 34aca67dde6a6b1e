#include "engine/rasterizer/Rasterizer.h"

// Placeholder until the rasterizer lands: draws nothing.
void RasterizeTriangleStrip(const StripVertex*, int, const RasterTexture*, const Brisk::Color&, int,
                            const Brisk::TRect<int>&, void*, int, int, int, int, bool) {}

#include "engine/graphics/OpaqueRows.h"

#include "engine/base/SimdLevel.h"

namespace Brisk {
namespace surface_ops {

namespace {

// A plain loop over two arrays that do not overlap: vector loads, masks and
// stores of the baseline instruction set.
template <typename T>
void PlainRow(T* __restrict d, const uint32_t* __restrict s, int n, uint32_t rgb) {
    for (int i = 0; i < n; ++i) d[i] = T(s[i] & rgb);
}

}  // namespace

void OpaqueRow32(uint32_t* d, const uint32_t* s, int n, uint32_t rgb) {
    if (UseAvx2()) return avx2::OpaqueRow32(d, s, n, rgb);
    PlainRow(d, s, n, rgb);
}

void OpaqueRow16(uint16_t* d, const uint32_t* s, int n, uint32_t rgb) {
    if (UseAvx2()) return avx2::OpaqueRow16(d, s, n, rgb);
    PlainRow(d, s, n, rgb);
}

}  // namespace surface_ops
}  // namespace Brisk

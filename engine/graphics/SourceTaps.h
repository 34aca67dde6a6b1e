#pragma once
// Reading source pixels by column and row, for the copies that sample a
// picture at computed positions: straight 32-bit pixels, or palette indexes
// looked up in their colour table.
#include <cstddef>
#include <cstdint>

namespace Brisk {

struct DirectTaps {
    const uint32_t* bits;
    size_t pitch;
    uint32_t At(int col, int row) const { return bits[size_t(row) * pitch + size_t(col)]; }
};

struct PaletteTaps {
    const uint32_t* table;
    const uint8_t* indices;
    size_t pitch;
    uint32_t At(int col, int row) const { return table[indices[size_t(row) * pitch + size_t(col)]]; }
};

}  // namespace Brisk

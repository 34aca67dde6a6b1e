#pragma once
// What the tests of bonuses, holes, stripes and the stripe area share: the
// shape tests' application and pictures, the framework's resource manager set
// to the application's, and small pictures of their own.
//
// Pictures (all "nopal"):
//   "BONUS" 6 x 4 opaque white; "GLOW" 8 x 8 opaque white
//   "PART_RED", "PART_GREEN" 4 x 4 opaque red / green
//   "MASK" 4 x 4: alpha 0 on the outer ring, 0x80 at (1,1), 0xFF at the
//       other three inner pixels (kMaskAlpha)
//   "MASK_SMALL" 2 x 2 alpha 0xFF; "MASK_WIDE" 6 x 4, alpha 0xFF in column x
//       = 2 only
//   "HOLE_PIC" 4 x 4 transparent but for opaque blue at (3, 0)
//   "BORDER" 4 x 4 transparent but for opaque yellow at (0, 3)
//   "PIECE" 2 x 2 opaque white
//   "GLYPHS" 4 x 1: two 2-pixel glyphs, opaque cyan then opaque magenta
// Shape definitions (added once per process):
//   31: "PIECE", hole "HOLE_PIC", border "BORDER", mask "MASK"
//   32: "PIECE", mask "MASK_SMALL" (no hole or border picture)
//   33: "PIECE", mask "MASK_WIDE", border "NOT_LOADED"
#include <cstdint>
#include <string>

#include "game/board/tests/ShapeFixture.h"

namespace boardtest {

constexpr int kShape = 31;
constexpr int kShapeSmallMask = 32;
constexpr int kShapeWideMask = 33;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kCyan = 0xFF00FFFF;
constexpr uint32_t kMagenta = 0xFFFF00FF;
// An opaque colour as the engine's blend leaves it when drawn into a
// picture: every channel times 255 / 256 (255 gives 254), alpha kept.
constexpr uint32_t Drawn(uint32_t c) {
    return (c & 0xFF000000u) | (((c >> 16 & 0xFF) * 255 >> 8) << 16) | (((c >> 8 & 0xFF) * 255 >> 8) << 8) |
           ((c & 0xFF) * 255 >> 8);
}
// The alpha of "MASK" at (x, y), row by row.
constexpr uint8_t kMaskAlpha[16] = {0, 0, 0, 0, 0, 0x80, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0};

class BoardTest : public shapetest::ShapeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a data file into the test's folder and returns its path.
    std::string WriteData(const std::string& name, const std::string& body);

    std::unique_ptr<platform::TempFolder> dataDir;
};

}  // namespace boardtest

#pragma once
// What the shape tests share: the engine's application on the fake backend
// (started, so tinted copies are display images), its resource manager holding
// small generated pictures, the process-wide shape definitions naming them, the
// fill shape's constants, recorded message boxes and a memory canvas.
//
// Pictures (all "nopal"):
//   "SHAPE_A"  2 x 2: 0xFFFFFFFF, 0xFF808080 / 0x80402010, 0x00000000
//   "SHAPE_B"  3 x 1: opaque grey 0xFF808080
//   "FILL_BASE" 16 x 12: opaque white (the plain picture of the fill shape)
//   "SCEPTER"  10 x 6: opaque white; "GEM" 4 x 4: opaque white
// Shape definitions: 21 "SHAPE_A", 22 "SHAPE_B", 23 a picture that is not
// declared, 1000 "FILL_BASE". Constants "fill_shape": "SCEPTER", "GEM", angle 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/tests/AppTestSupport.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace shapetest {

constexpr int kShapeA = 21;
constexpr int kShapeB = 22;
constexpr int kShapeWithoutPicture = 23;

// The pixels of an image, row by row.
std::vector<uint32_t> Pixels(Brisk::Image* image);
// Writes a w x h PNG into the folder, its pixels taken from `pixels` in
// turn (repeated as far as needed).
void WritePicture(const platform::TempFolder& dir, const std::string& name, int w, int h,
                  const std::vector<uint32_t>& pixels);

// Writes a resource manifest of group `group` into `dir` (paths in `entries`
// relative to `dir`, ids without prefix), then reads and loads that group.
void LoadTestResources(Brisk::ResourceManager& resources, const platform::TempFolder& dir, const std::string& group,
                       const std::string& entries);

// Whether two pixels differ by at most 8 in every channel: what blending and
// the rotated blit's sampling leave.
inline bool Close(uint32_t a, uint32_t b) { return wtest::Within(a, b, 8); }

// A memory canvas cleared to one value; Bounds() gives where drawing changed it.
using wtest::Canvas;
using wtest::Near;

class ShapeTest : public ::testing::Test {
protected:
    // Starts the application, loads the pictures, makes sure the shape
    // definitions are read (once per process) and reads the fill shape's
    // pictures.
    void SetUp() override;
    // Empties the picture caches as the game's shutdown does, before the
    // application goes.
    void TearDown() override;

    // Message texts recorded since the test began.
    std::vector<std::string> Texts() const;

    platform::MessageBoxRecorder boxes;
    apptest::TestWorld world;
    std::unique_ptr<apptest::TestGame> app;
};

}  // namespace shapetest

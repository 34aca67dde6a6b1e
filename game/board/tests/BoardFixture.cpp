/*
 * Test fixture for board tests. SetUp writes small pictures to a temporary folder, loads them as
 * "Board" resources, points the widget code's global resource manager at the app's, and loads the
 * board shape definitions once per process. TearDown purges the bonus and stripe-part caches,
 * clears the global and drops the data folder before handing over to the base fixture, which is
 * the reverse order of SetUp.
 */
#include "game/board/tests/BoardFixture.h"

#include <vector>

#include "engine/graphics/ResourceManager.h"
#include "framework/gui/ResourceManagerAccess.h"
#include "game/board/CBonus.h"
#include "game/board/CStripe.h"
#include "game/board/CShapeLoader.h"
#include "platform/testing/TempFolder.h"

namespace boardtest {

namespace {

using shapetest::WritePicture;

// The process-wide definitions keep what they read: add ours once.
void EnsureBoardShapes() {
    static bool loaded = false;
    if (loaded) return;
    // Set before the load, so a load that fails is not tried again by later tests.
    loaded = true;
    platform::TempFolder dir("board_defs_", platform::TempFolder::kEnter);
    // Shape 33 names a border, NOT_LOADED, that this fixture never loads as a resource.
    dir.Write("properties/board_shapes.xml",
              "<data>"
              "<shape id='31' image='PIECE' hole='HOLE_PIC' border='BORDER' mask='MASK'/>"
              "<shape id='32' image='PIECE' mask='MASK_SMALL'/>"
              "<shape id='33' image='PIECE' mask='MASK_WIDE' border='NOT_LOADED'/>"
              "</data>");
    k7::CreateShapeLoader().LoadShapes("properties\\board_shapes.xml");
}

}  // namespace

void BoardTest::SetUp() {
    ShapeTest::SetUp();
    // Stops SetUp when the base setup already failed fatally.
    ASSERT_FALSE(HasFatalFailure());
    // Widget code reads resources through this global; TearDown resets it to null.
    wv::gui::g_ResourceManager = app->mResourceManager.get();
    dataDir = std::make_unique<platform::TempFolder>("board_data_");

    platform::TempFolder dir("board_pictures_");
    std::vector<uint32_t> mask;
    // Each alpha byte goes into the top byte over white, so 0x80 gives 0x80FFFFFF.
    for (uint8_t a : kMaskAlpha) mask.push_back(uint32_t(a) << 24 | 0x00FFFFFF);
    WritePicture(dir, "bonus.png", 6, 4, {0xFFFFFFFF});
    WritePicture(dir, "glow.png", 8, 8, {0xFFFFFFFF});
    WritePicture(dir, "red.png", 4, 4, {kRed});
    WritePicture(dir, "green.png", 4, 4, {kGreen});
    WritePicture(dir, "mask.png", 4, 4, mask);
    WritePicture(dir, "mask_small.png", 2, 2, {0xFFFFFFFF});
    WritePicture(dir, "mask_wide.png", 6, 4, {0, 0, 0xFFFFFFFF, 0, 0, 0});
    std::vector<uint32_t> hole(16, 0), border(16, 0);
    // Each of these pictures has a single coloured pixel, and every other pixel is left at 0.
    hole[3] = kBlue;
    border[12] = kYellow;
    WritePicture(dir, "hole.png", 4, 4, hole);
    WritePicture(dir, "border.png", 4, 4, border);
    WritePicture(dir, "piece.png", 2, 2, {0xFFFFFFFF});
    WritePicture(dir, "glyphs.png", 4, 1, {kCyan, kCyan, kMagenta, kMagenta});
    Brisk::ResourceManager& resources = *app->mResourceManager;
    shapetest::LoadTestResources(resources, dir, "Board",
                                 "<Image id=\"BONUS\" path=\"bonus.png\" nopal />"
                                 "<Image id=\"GLOW\" path=\"glow.png\" nopal />"
                                 "<Image id=\"PART_RED\" path=\"red.png\" nopal />"
                                 "<Image id=\"PART_GREEN\" path=\"green.png\" nopal />"
                                 "<Image id=\"MASK\" path=\"mask.png\" nopal />"
                                 "<Image id=\"MASK_SMALL\" path=\"mask_small.png\" nopal />"
                                 "<Image id=\"MASK_WIDE\" path=\"mask_wide.png\" nopal />"
                                 "<Image id=\"HOLE_PIC\" path=\"hole.png\" nopal />"
                                 "<Image id=\"BORDER\" path=\"border.png\" nopal />"
                                 "<Image id=\"PIECE\" path=\"piece.png\" nopal />"
                                 "<Image id=\"GLYPHS\" path=\"glyphs.png\" nopal />");
    ASSERT_FALSE(HasFatalFailure());
    // Runs after the images are loaded, because the definitions refer to their ids.
    EnsureBoardShapes();
}

void BoardTest::TearDown() {
    // The caches are purged while the resource manager is still set.
    k7::CBonus::PurgeBonuses();
    k7::PurgeStripeParts();
    wv::gui::g_ResourceManager = nullptr;
    dataDir.reset();
    ShapeTest::TearDown();
}

std::string BoardTest::WriteData(const std::string& name, const std::string& body) {
    return dataDir->Write(name, body);
}

}  // namespace boardtest

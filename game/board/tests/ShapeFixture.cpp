/*
 * Prepares the shape tests. SetUp starts a test game, writes small PNGs into a temporary folder,
 * declares them in a manifest that the resource manager loads, reads the shape definitions once
 * per process, sets the "fill_shape" constants and loads the fill pictures. It then records how
 * many message boxes exist, so that Texts() returns only the boxes shown during the test. TearDown
 * empties the shape and fill picture caches before it destroys the application.
 */
#include "game/board/tests/ShapeFixture.h"

#include <algorithm>
#include <filesystem>

#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/ResourceManager.h"
#include "game/board/CFillShape.h"
#include "game/board/CShape.h"
#include "game/board/CShapeLoader.h"
#include "game/core/CConstantsStore.h"
#include "platform/testing/TempFolder.h"

namespace shapetest {

void WritePicture(const platform::TempFolder& dir, const std::string& name, int w, int h,
                  const std::vector<uint32_t>& pixels) {
    ImageLib::Image image;
    ASSERT_TRUE(image.Allocate(w, h));
    // Pixel values are taken in turn and wrap around. a.png's four values fill its 2 x 2 one to
    // one, and b.png's single value repeats over all three pixels.
    for (int i = 0; i < w * h; ++i) image.GetBits()[i] = pixels[size_t(i) % pixels.size()];
    ASSERT_TRUE(ImageLib::WritePngFile((dir.Path() / name).string(), &image));
}

void LoadTestResources(Brisk::ResourceManager& resources, const platform::TempFolder& dir, const std::string& group,
                       const std::string& entries) {
    // SetDefaults points every entry path at the folder, with a trailing slash, and an empty
    // idprefix, so ids like "SHAPE_A" are used as written.
    dir.Write("resources.xml", "<ResourceManifest><Resources id=\"" + group + "\"><SetDefaults path=\"" + dir.Text() +
                                   "/\" idprefix=\"\"/>" + entries + "</Resources></ResourceManifest>");
    ASSERT_TRUE(resources.ParseResourcesFile((dir.Path() / "resources.xml").string())) << resources.ErrorText();
    ASSERT_TRUE(resources.LoadResources(group)) << resources.ErrorText();
}

namespace {

// The process-wide definitions keep what they read for the whole run: read
// them once.
void EnsureShapeDefinitions() {
    // The static flag makes every SetUp after the first return here at once.
    static bool loaded = false;
    if (loaded) return;
    loaded = true;
    platform::TempFolder dir("shape_defs_", platform::TempFolder::kEnter);
    dir.Write("properties/shapes.xml",
              "<data>"
              "<shape id='21' image='SHAPE_A' hole='HOLE_A' border='BORDER_A' mask='MASK_A'/>"
              "<shape id='22' image='SHAPE_B'/>"
              "<shape id='23' image='NOT_DECLARED'/>"
              "<shape id='1000' image='FILL_BASE'/>"
              "</data>");
    k7::ShapeLoader_LoadShapes();
}

// The count of recorded boxes at the end of SetUp, where Texts() starts reading.
size_t gBoxesBefore = 0;

}  // namespace

std::vector<uint32_t> Pixels(Brisk::Image* image) {
    auto* memory = dynamic_cast<Brisk::MemoryImage*>(image);
    // A non-memory image, or one without pixel data, yields an empty vector.
    if (!memory || !memory->PixelData()) return {};
    const uint32_t* bits = memory->PixelData();
    return std::vector<uint32_t>(bits, bits + memory->GetWidth() * memory->GetHeight());
}

void ShapeTest::SetUp() {
    app = std::make_unique<apptest::TestGame>(world);
    app->Configure();
    app->StartUp();

    platform::TempFolder dir("shape_pictures_");
    WritePicture(dir, "a.png", 2, 2, {0xFFFFFFFF, 0xFF808080, 0x80402010, 0x00000000});
    WritePicture(dir, "b.png", 3, 1, {0xFF808080});
    WritePicture(dir, "fill.png", 16, 12, {0xFFFFFFFF});
    WritePicture(dir, "scepter.png", 10, 6, {0xFFFFFFFF});
    WritePicture(dir, "gem.png", 4, 4, {0xFFFFFFFF});
    Brisk::ResourceManager& resources = *app->mResourceManager;
    LoadTestResources(resources, dir, "General",
                      "<Image id=\"SHAPE_A\" path=\"a.png\" nopal />"
                      "<Image id=\"SHAPE_B\" path=\"b.png\" nopal />"
                      "<Image id=\"FILL_BASE\" path=\"fill.png\" nopal />"
                      "<Image id=\"SCEPTER\" path=\"scepter.png\" nopal />"
                      "<Image id=\"GEM\" path=\"gem.png\" nopal />");
    // A fatal ASSERT inside a helper only returns from that helper, so SetUp must check and stop
    // here itself.
    ASSERT_FALSE(HasFatalFailure());

    EnsureShapeDefinitions();
    k7::CConstantsStore::Group& fill = k7::CConstantsStore::Instance().GetGroup("fill_shape");
    fill["scepter_image"] = "SCEPTER";
    fill["sceptergem_image"] = "GEM";
    fill["scepter_angle"] = "0";
    k7::LoadFillShapeImages();
    // Taken after LoadFillShapeImages, so messages from that load are not counted by Texts().
    gBoxesBefore = boxes.Count();
}

void ShapeTest::TearDown() {
    // The caches are emptied while the application still exists, before app.reset().
    k7::PurgeShapes();
    k7::ReleaseFillShapeImages();
    app.reset();
}

std::vector<std::string> ShapeTest::Texts() const {
    std::vector<std::string> texts;
    const std::vector<platform::BoxRequest> all = boxes.Boxes();
    for (size_t i = gBoxesBefore; i < all.size(); ++i) {
        // Every box since SetUp must carry the caption "Message"; any other caption fails the
        // test.
        EXPECT_EQ(all[i].caption, "Message");
        texts.push_back(all[i].text);
    }
    return texts;
}

}  // namespace shapetest

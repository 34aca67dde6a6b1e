// Shape definitions: a catalogue with skipped, duplicate, incomplete and
// damaged rows; look-ups before and after loading.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/board/CShapeLoader.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

using k7::CShapeLoader;

const char* const kCatalogue = R"(<?xml version="1.0"?>
<data>
  <shape id="1" image="IMAGE_SHAPE_1" hole="IMAGE_HOLE_1" border="IMAGE_BORDER_1" mask="IMAGE_MASK_1"/>
  <shape id="-1" image="IMAGE_UNUSED" hole="x" border="x" mask="x"/>
  <shape id="4" image="IMAGE_SHAPE_4" hole="IMAGE_HOLE_4" border="IMAGE_BORDER_4" mask="IMAGE_MASK_4"/>
  <shape id="4" image="IMAGE_SECOND_4" hole="h" border="b" mask="m"/>
  <shape id="4" image="IMAGE_THIRD_4"/>
  <shape image="IMAGE_SHAPE_0" mask="IMAGE_MASK_0"/>
  <shape id="7" image="IMAGE_SHAPE_7"/>
  <shape id="five" image="IMAGE_DAMAGED"/>
</data>
)";

TEST(ShapeLoader, CatalogueWithSkippedDuplicateAndIncompleteRows) {
    platform::TempFolder dir("shapes_");
    const std::string file = dir.Write("properties/shapes.xml", kCatalogue);
    platform::MessageBoxRecorder boxes;
    CShapeLoader shapes;

    // Before loading: the text once for each id asked, and empty answers.
    EXPECT_EQ(shapes.GetImage(1), "");
    EXPECT_EQ(shapes.GetMaskImage(1), "");
    EXPECT_EQ(shapes.GetHoleImage(2), "");
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Call ShapeLoader_LoadShapes first!");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Message");

    shapes.LoadShapes(file);
    EXPECT_TRUE(shapes.IsLoaded());
    ASSERT_EQ(boxes.Count(), 3u);  // one duplicate message, however many duplicates
    EXPECT_EQ(boxes.Boxes()[2].text, "Duplicate shapes in shapes.xml!");
    EXPECT_EQ(boxes.Boxes()[2].caption, "Message");

    EXPECT_EQ(shapes.GetImage(1), "IMAGE_SHAPE_1");
    EXPECT_EQ(shapes.GetHoleImage(1), "IMAGE_HOLE_1");
    EXPECT_EQ(shapes.GetBorderImage(1), "IMAGE_BORDER_1");
    EXPECT_EQ(shapes.GetMaskImage(1), "IMAGE_MASK_1");
    EXPECT_EQ(shapes.GetImage(-1), "");
    // The first row of an id wins, with all four pictures.
    EXPECT_EQ(shapes.GetImage(4), "IMAGE_SHAPE_4");
    EXPECT_EQ(shapes.GetHoleImage(4), "IMAGE_HOLE_4");
    EXPECT_EQ(shapes.GetMaskImage(4), "IMAGE_MASK_4");
    // A row without an id defines id 0; absent pictures are empty names.
    EXPECT_EQ(shapes.GetImage(0), "IMAGE_SHAPE_0");
    EXPECT_EQ(shapes.GetMaskImage(0), "IMAGE_MASK_0");
    EXPECT_EQ(shapes.GetBorderImage(7), "");
    // An id that is no number reads as 0, which is taken: it changes nothing.
    EXPECT_EQ(shapes.GetImage(0), "IMAGE_SHAPE_0");
    // After loading, an unknown id answers empty without a message.
    EXPECT_EQ(shapes.GetHoleImage(12), "");
    EXPECT_EQ(boxes.Count(), 3u);
}

// The game's shutdown forgets the catalogue: the next game in the process
// reads the same file again without a duplicate message, and sees its rows.
TEST(ShapeLoader, ForgottenCatalogueLoadsAgainWithoutDuplicates) {
    platform::TempFolder dir("shapes_");
    const std::string file = dir.Write("s.xml", "<data><shape id=\"3\" image=\"IMAGE_SHAPE_3\"/></data>");
    const std::string other = dir.Write("t.xml", "<data><shape id=\"3\" image=\"IMAGE_OTHER_3\"/></data>");
    platform::MessageBoxRecorder boxes;
    CShapeLoader shapes;
    shapes.LoadShapes(file);
    shapes.LoadShapes(file);
    ASSERT_EQ(boxes.Count(), 1u) << "loaded twice without forgetting: every row a duplicate";
    shapes.Forget();
    EXPECT_FALSE(shapes.IsLoaded());
    shapes.LoadShapes(other);
    EXPECT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(shapes.GetImage(3), "IMAGE_OTHER_3");
}

TEST(ShapeLoader, UnreadableFileShowsTheReadersTextAndKeepsWhatWasRead) {
    platform::TempFolder dir("shapes_");
    platform::MessageBoxRecorder boxes;
    CShapeLoader shapes;
    shapes.LoadShapes(dir.Write("a.xml", "<data><shape id=\"3\" image=\"IMAGE_SHAPE_3\"/></data>"));
    shapes.LoadShapes(dir.Write("b.xml", "<data><shape id=\"3\" image=\"IMAGE_OTHER\"/><shape id=\"8\""));
    shapes.LoadShapes(dir.Write("c.xml", "<shapes/>"));
    shapes.LoadShapes(dir.Path().string() + "/missing.xml");
    ASSERT_EQ(boxes.Count(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Unable to load XML document into the parser");
    EXPECT_EQ(boxes.Boxes()[1].text, "Unable to locate 'data' XML node");
    EXPECT_EQ(boxes.Boxes()[2].text, "Unable to load XML document into the parser");
    EXPECT_EQ(shapes.GetImage(3), "IMAGE_SHAPE_3");
    EXPECT_EQ(shapes.GetImage(8), "");
}

TEST(ShapeLoader, ProcessWideStoreReadsThePropertiesFile) {
    EXPECT_EQ(&k7::CreateShapeLoader(), &k7::CreateShapeLoader());
    platform::MessageBoxRecorder boxes;
    // The store is read from the working directory's "properties\shapes.xml".
    platform::TempFolder dir("shapes_");
    dir.Write("properties/Shapes.xml", kCatalogue);
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    k7::ShapeLoader_LoadShapes();
    std::filesystem::current_path(previous);
    EXPECT_EQ(k7::ShapeLoader_GetImage(4), "IMAGE_SHAPE_4");
    EXPECT_EQ(k7::ShapeLoader_GetHoleImage(1), "IMAGE_HOLE_1");
    EXPECT_EQ(k7::ShapeLoader_GetBorderImage(1), "IMAGE_BORDER_1");
    EXPECT_EQ(k7::ShapeLoader_GetMaskImage(0), "IMAGE_MASK_0");
}

}  // namespace

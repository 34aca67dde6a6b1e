/*
 * Checks that the conveyor creators register the "pipeline", "cursor" and "discard" keywords once,
 * and that a template using them builds the matching widgets in a composition.
 */
#include <memory>

#include "framework/gui/CWidgetFactory.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CPipeline.h"
#include "game/board/ConveyorWidgetCreators.h"
#include "game/board/tests/ConveyorFixture.h"

namespace {

using ConveyorWidgetCreatorsTest = conveyortest::ConveyorTest;

TEST_F(ConveyorWidgetCreatorsTest, TemplatesPlaceThePipelineTheCursorAndTheDiscardByKeyword) {
    wv::gui::CWidgetFactory& factory = wv::gui::CWidgetFactory::Instance();
    k7::RegisterConveyorWidgetCreators();
    // A second registration throws std::runtime_error.
    EXPECT_THROW(k7::RegisterConveyorWidgetCreators(), std::runtime_error);  // once only

    // The discard's pictures are resolved through the resource pointer SetUp set, so it ends up
    // with a door.
    const wv::gui::CLoader::CTemplate* board = templates.Load(
        "<board><pipeline id='belt' width='500'/><cursor id='hand'/>"
        "<discard id='bin' image='DOOR' image_glow='GLOW'/></board>",
        "board");
    wv::gui::CWidgetComposition composition;
    composition.LoadFromTemplate(board);
    EXPECT_NE(std::dynamic_pointer_cast<k7::CPipeline>(composition.FindWidget("belt")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<k7::CCursor>(composition.FindWidget("hand")), nullptr);
    auto discard = std::dynamic_pointer_cast<k7::CDiscard>(composition.FindWidget("bin"));
    ASSERT_NE(discard, nullptr);
    EXPECT_NE(discard->GetDoor(), nullptr);
    for (const char* keyword : {"pipeline", "cursor", "discard"}) EXPECT_TRUE(factory.HasCreator(keyword));
    // Building the whole template shows no message box.
    EXPECT_TRUE(Texts().empty());
}

}  // namespace

// A board in play written to a saved game and read back: every archived
// field comes back (the tree written again gives the same bytes), shared
// objects come back shared, stripes compose a fresh picture with the filled
// holes painted in, and with the random generator seeded alike the next frame
// is the same. Damaged and cut saved games are refused without leaks.
//
// The board is built from a table of parts: a class joins the round trip
// with one more row (and its checks, if it shares objects).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/gui/tests/FrameworkWidgetTestSupport.h"
#include "game/app/AppArchive.h"
#include "game/fuzz/SavedGamePlay.h"
#include "game/board/BoardArchive.h"
#include "game/board/tests/BoardFixture.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CGlowGodWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"
#include "game/progress/CShopButton.h"
#include "game/progress/ProgressArchive.h"

namespace boardtest {
namespace {

using Widget = std::shared_ptr<wv::gui::CBaseWidget>;
using Root = std::shared_ptr<wv::gui::CWidgetComposition>;

template <class T>
std::shared_ptr<T> Find(const Root& root, const std::string& id) {
    return std::dynamic_pointer_cast<T>(root->FindWidget(id));
}

class BoardArchive : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        k7::LoadStripeParts(WriteData("stripes.xml",
                                      "<data><stripe_part image='PART_RED'/><stripe_part image='PART_GREEN'/>"
                                      "<stripe_hyeroglyphics image='GLYPHS' split='2' number='1' offset='0'/></data>"));
        k7::CBonus::LoadBonuses(WriteData("bonuses.xml", "<data><bonus id='coin' image='BONUS'/></data>"));
    }
    void TearDown() override {
        board.reset();
        k7::PurgeStripeParts();
        BoardTest::TearDown();
    }

    static std::shared_ptr<k7::CShape> Shape(int id, Brisk::Color color = Brisk::Color(200, 100, 50, 255)) {
        return std::make_shared<k7::CShape>(id, color);
    }

    // The parts of a board in play, each a widget with its own id.
    struct Part {
        const char* id;
        std::function<Widget(BoardArchive&)> make;
    };
    std::vector<Part> Parts() {
        return {
            {"pipeline",
             [](BoardArchive&) {
                 auto pipeline = std::make_shared<k7::CPipeline>();
                 pipeline->AddShape(Shape(shapetest::kShapeA));
                 auto switching = std::make_shared<k7::CSwitchShape>(50.0f, Brisk::Color(10, 20, 30, 255));
                 switching->AddID(shapetest::kShapeA);
                 switching->AddID(shapetest::kShapeB);
                 pipeline->AddShape(switching);
                 auto fill = std::make_shared<k7::CFillShape>(40.0f);
                 fill->AddColor(Brisk::Color(255, 0, 0, 255));
                 fill->AddColor(Brisk::Color(0, 0, 255, 255));
                 pipeline->AddShape(fill);
                 return pipeline;
             }},
            {"cursor",
             [](BoardArchive&) {
                 auto cursor = std::make_shared<k7::CCursor>();
                 cursor->SetShape(Shape(shapetest::kShapeB));
                 return cursor;
             }},
            {"discard",
             [](BoardArchive& test) {
                 auto discard = std::make_shared<k7::CDiscard>(test.templates.Load(
                     "<discard id='d' x='300' y='10' timeout='300' image='GLOW' image_glow='GLOW'/>", "discard"));
                 discard->DiscardShape(Shape(shapetest::kShapeA));
                 return discard;
             }},
            {"area",
             [](BoardArchive&) {
                 auto area = std::make_shared<k7::CStripeArea>();
                 area->Resize(200, 100);
                 for (int speed : {40, -60}) {
                     auto stripe = std::make_shared<k7::CStripe>(speed);
                     stripe->Resize(16, 4);
                     for (int i = 0; i < 4; ++i) {
                         auto hole = std::make_shared<k7::CHole>(i == 3 ? kShapeSmallMask : kShape);
                         hole->Resize(4, 4);
                         stripe->InsertHole(hole);
                     }
                     area->InsertStripe(stripe);
                     stripe->GenerateImage();
                     k7::CBonus coin(100.0f, 100.0f, 5000.0f, "coin");
                     stripe->GetHole(1)->SetBonus(&coin);
                     stripe->GetHole(0)->InsertShape(Shape(kShape, Brisk::Color(0, 255, 0, 255)));
                     stripe->GetHole(2)->Flash(200.0f, Brisk::Color(1, 2, 3, 255), Brisk::Color(4, 5, 6, 255));
                 }
                 area->FlashHoles(500.0f, 100.0f, Brisk::Color(9, 9, 9, 255), Brisk::Color(8, 8, 8, 255));
                 area->StartPlay();
                 return area;
             }},
            // The progress widgets beside the board (their own tests read
            // back their fields with pictures; here they ride along in the tree).
            {"amulets", [](BoardArchive&) { return std::make_shared<k7::CAmuletPlace>(); }},
            {"meter", [](BoardArchive&) { return std::make_shared<k7::CSatisfactionView>(); }},
            {"god",
             [](BoardArchive&) {
                 auto god = std::make_shared<k7::CGodPlace>();
                 god->AddWidget(std::make_shared<k7::CGlowGodWidget>());
                 return god;
             }},
            {"scene",
             [](BoardArchive&) {
                 auto scene = std::make_shared<k7::CLifeScene>();
                 scene->Resize(20, 20);
                 return scene;
             }},
            {"shop", [](BoardArchive&) { return std::make_shared<k7::CShopButton>(); }},
        };
    }

    // The board: every part under one root, played for a few frames.
    Root Board() {
        auto root = std::make_shared<wv::gui::CWidgetComposition>("root", 0);
        root->Resize(400, 120);
        for (const Part& part : Parts()) {
            Widget widget = part.make(*this);
            widget->SetId(part.id);
            root->AddWidget(widget);
        }
        Play(*root, 5);
        return root;
    }
    static void Play(wv::gui::CBaseWidget& root, int frames) {
        for (int i = 0; i < frames; ++i) {
            root.Update(16.0f);
            root.UpdateF(16.0f);
        }
    }
    static std::string Write(const Root& root) { return Brisk::WriteArchive(Widget(root)); }
    static Root Read(const std::string& bytes) {
        Widget read;
        Brisk::ReadArchive(bytes, read);
        return std::dynamic_pointer_cast<wv::gui::CWidgetComposition>(read);
    }

    fwtest::TemplateFiles templates;
    Root board;
};

TEST_F(BoardArchive, BoardInPlayComesBackWithEveryFieldAndSharedObjectsShared) {
    board = Board();
    const std::string bytes = Write(board);
    Root read = Read(bytes);
    ASSERT_TRUE(read);
    // Every archived field: the tree read back writes the same bytes.
    EXPECT_EQ(Write(read), bytes);
    for (const Part& part : Parts()) {
        ASSERT_TRUE(read->FindWidget(part.id)) << part.id;
        EXPECT_EQ(typeid(*read->FindWidget(part.id)), typeid(*board->FindWidget(part.id))) << part.id;
        EXPECT_EQ(read->FindWidget(part.id)->GetParent(), read.get()) << part.id;
    }

    // The pipeline's queue and its children are the same objects, of their classes.
    auto pipeline = Find<k7::CPipeline>(read, "pipeline");
    ASSERT_EQ(pipeline->GetShapes().size(), 3u);
    std::set<Widget> children(pipeline->GetChildren().begin(), pipeline->GetChildren().end());
    std::set<Widget> queue(pipeline->GetShapes().begin(), pipeline->GetShapes().end());
    EXPECT_EQ(children, queue);
    EXPECT_EQ(pipeline->GetShapes().back()->GetType(), "CFillShape");
    EXPECT_TRUE(pipeline->GetShapes().front()->GetTintedImage()) << "the tinted picture is made again";

    auto cursor = Find<k7::CCursor>(read, "cursor");
    ASSERT_TRUE(cursor->GetShape());
    EXPECT_EQ(cursor->GetShape()->GetParent(), cursor.get());
    auto discard = Find<k7::CDiscard>(read, "discard");
    ASSERT_TRUE(discard->GetDoor());
    EXPECT_EQ(discard->GetDoor()->GetParent(), discard.get());

    // Holes are the stripe's children; the bonus is the hole's child, its
    // picture set again; the filled hole is painted into the new picture.
    auto area = Find<k7::CStripeArea>(read, "area");
    ASSERT_EQ(area->GetStripes().size(), 2u);
    for (const auto& stripe : area->GetStripes()) {
        EXPECT_EQ(stripe->GetParent(), area.get());
        for (const auto& hole : stripe->GetHoles()) EXPECT_EQ(hole->GetParent(), stripe.get());
        k7::CHole* coinHole = stripe->GetHole(1);
        ASSERT_TRUE(coinHole->GetBonus());
        EXPECT_EQ(coinHole->GetBonus()->GetParent(), coinHole);
        EXPECT_EQ(coinHole->GetBonus()->GetImage().GetImageSize().x, 6);
        ASSERT_EQ(stripe->GetPicture().GetWidth(), 16);
        // "BORDER" has its one yellow pixel at (0, 3) of the filled cell.
        EXPECT_EQ(stripe->GetPicture().PixelData()[3 * 16 + 0], Drawn(kYellow));
        EXPECT_EQ(stripe->GetHole(0)->GetInsertState(), k7::CHole::kPainted);
    }
    EXPECT_TRUE(Texts().empty()) << Texts().front();
}

// The stripes recompose their pictures with random parts: with the generator
// seeded alike on both sides, the board read back draws the next frame as the
// board it was written from.
TEST_F(BoardArchive, NextFrameIsTheSameWithTheSameSeed) {
    board = Board();
    const std::string bytes = Write(board);
    std::srand(1234);
    for (const auto& stripe : Find<k7::CStripeArea>(board, "area")->GetStripes()) stripe->GenerateImage();
    std::srand(1234);
    Root read = Read(bytes);
    ASSERT_TRUE(read);

    Play(*board, 1);
    Play(*read, 1);
    EXPECT_EQ(Write(read), Write(board));
    shapetest::Canvas before(400, 120, 0xFF000000), after(400, 120, 0xFF000000);
    board->Draw(before.g.get());
    read->Draw(after.g.get());
    ASSERT_NE(before.Bounds().width, 0);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 400; ++x) ASSERT_EQ(after.At(x, y), before.At(x, y)) << x << "," << y;
}

// A stripe whose grey effect had started shows its grey copy again.
TEST_F(BoardArchive, StartedGreyEffectTakesItsSnapshotsAgain) {
    board = Board();
    auto area = Find<k7::CStripeArea>(board, "area");
    area->PlayGrayscaleEffect(1000.0f);
    Play(*board, 2);
    Root read = Read(Write(board));
    for (const auto& stripe : Find<k7::CStripeArea>(read, "area")->GetStripes()) {
        EXPECT_TRUE(stripe->IsGrayStarted());
        EXPECT_GT(stripe->GetGraySnapshot().GetWidth(), 0);
        EXPECT_GT(stripe->GetColorSnapshot().GetWidth(), 0);
    }
}

// Cut anywhere, a saved game is refused as a whole (no leak, no half tree);
// the small one at every byte, the board in play at a stride.
TEST_F(BoardArchive, CutSavedGamesAreRefused) {
    auto small = std::make_shared<wv::gui::CWidgetComposition>("root", 0);
    auto hole = std::make_shared<k7::CHole>(kShape);
    k7::CBonus coin(1.0f, 1.0f, 1.0f, "coin");
    hole->SetBonus(&coin);
    small->AddWidget(hole);
    const std::string smallBytes = Write(small);
    board = Board();
    const std::string fullBytes = Write(board);
    const struct {
        const std::string& bytes;
        size_t stride;
    } cases[] = {{smallBytes, 1}, {fullBytes, fullBytes.size() / 300 + 1}};
    for (const auto& c : cases) {
        for (size_t size = 0; size < c.bytes.size(); size += c.stride) {
            Widget read = std::make_shared<wv::gui::CWidgetComposition>("kept", 0);
            const Widget kept = read;
            EXPECT_ANY_THROW(Brisk::ReadArchive(c.bytes.substr(0, size), read)) << size;
            EXPECT_EQ(read, kept) << size;
        }
    }
}

// Values that would index or walk outside what the board holds are refused.
TEST_F(BoardArchive, OutOfRangeValuesAreRefused) {
    auto stripe = std::make_shared<k7::CStripe>(10);
    const std::string bytes = Brisk::WriteArchive(Widget(stripe));
    // The state follows the base; find it by writing a stripe that differs only there.
    auto frozen = std::make_shared<k7::CStripe>(10);
    frozen->Freeze();
    const std::string other = Brisk::WriteArchive(Widget(frozen));
    ASSERT_EQ(bytes.size(), other.size());
    size_t at = 0;
    while (bytes[at] == other[at]) ++at;
    for (int32_t bad : {-1, 6, 1 << 30}) {
        std::string damaged = bytes;
        damaged.replace(at, 4, reinterpret_cast<const char*>(&bad), 4);
        Widget read;
        EXPECT_THROW(Brisk::ReadArchive(damaged, read), Brisk::ArchiveDamaged) << bad;
    }
}

// A saved game whose widgets hold one of their own holders is refused, and
// what was read of it is freed (the sanitizer's leak check would tell).
// Removals that wait for the next update let a live tree hold such a loop:
// the root holds A, which holds B, which still holds A while it leaves.
TEST_F(BoardArchive, SavedGameWhoseWidgetsLoopIsRefused) {
    k7::SavedGame game;
    game.root = std::make_shared<wv::gui::CBriskWidgetAgent>();
    auto a = std::make_shared<wv::gui::CWidgetComposition>("a", 1);
    auto b = std::make_shared<wv::gui::CWidgetComposition>("b", 1);
    game.root->AddWidget(a);
    game.root->RemoveWidget(a);
    b->AddWidget(a);
    b->RemoveWidget(a);
    a->AddWidget(b);
    game.root->AddWidget(a);
    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        k7::WriteSavedGame(ar, game);
    }
    b->ClearWidgets();
    a->ClearWidgets();
    game.root->ClearWidgets();

    std::istringstream in(out.str());
    Brisk::ArchiveReader ar(in);
    k7::SavedGame read;
    try {
        k7::ReadSavedGame(ar, read);
        ADD_FAILURE() << "read";
    } catch (const Brisk::ArchiveDamaged& e) {
        EXPECT_STREQ(e.what(), "the archive is damaged: widgets hold each other");
    }
}

// The tests' saved-game play takes a saved game of a board in play and cuts
// of it: each is refused (a board alone is no screen the player can leave),
// and nothing is left behind.
TEST_F(BoardArchive, SavedGamePlayTakesSavedGames) {
    board = Board();
    k7::SavedGame game;
    game.root = std::make_shared<wv::gui::CBriskWidgetAgent>();
    game.root->AddWidget(board);
    std::ostringstream out;
    {
        Brisk::ArchiveWriter ar(out);
        k7::WriteSavedGame(ar, game);
    }
    const std::string bytes = out.str();
    for (size_t size : {bytes.size(), bytes.size() / 2, size_t(10)})
        EXPECT_NE(fuzzgame::PlayedSaveRefusal(bytes.substr(0, size)), "") << size;
    game.root->ClearWidgets();
}

}  // namespace
}  // namespace boardtest

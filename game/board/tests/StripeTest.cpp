#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/base/ArchiveReader.h"
#include "framework/data/CDataTable.h"
#include "framework/lua/CLua.h"
#include "game/board/BoardArchive.h"
#include "game/board/CHole.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/tests/BoardFixture.h"

using k7::CHole;
using k7::CStripe;

namespace boardtest {
namespace {

class Stripe : public BoardTest {
protected:
    // One red part, no glyphs unless asked.
    void LoadParts(const std::string& rows) { k7::LoadStripeParts(WriteData("stripes.xml", "<data>" + rows + "</data>")); }
    static constexpr const char* kRedOnly =
        "<stripe_part image='PART_RED'/><stripe_hyeroglyphics image='GLYPHS' split='0' number='0' offset='0'/>";

    // A stripe of `speed` with 4 x 4 holes of the ids, 4 pixels high.
    std::shared_ptr<CStripe> MakeStripe(int speed, const std::vector<int>& ids) {
        auto stripe = std::make_shared<CStripe>(speed);
        stripe->Resize(float(4 * ids.size()), 4);
        for (int id : ids) {
            auto hole = std::make_shared<CHole>(id);
            hole->Resize(4, 4);
            stripe->InsertHole(hole);
        }
        return stripe;
    }

    static uint32_t At(CStripe& stripe, int x, int y) {
        return stripe.GetPicture().PixelData()[y * stripe.GetPicture().GetWidth() + x];
    }
    static uint32_t WithAlpha(uint32_t color, uint32_t alpha) { return (color & 0x00FFFFFFu) | alpha << 24; }
};

TEST_F(Stripe, PictureIsThePartsWithTheHolesCutOutAndDecorated) {
    LoadParts(kRedOnly);
    auto stripe = MakeStripe(0, {kShape, kShape});
    stripe->GenerateImage();
    ASSERT_EQ(stripe->GetPicture().GetWidth(), 8);
    ASSERT_EQ(stripe->GetPicture().GetHeight(), 4);
    for (int i = 0; i < 2; ++i)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // The hole picture's one opaque pixel lies where the mask is clear.
                const uint32_t expected =
                    (x == 3 && y == 0) ? Drawn(kBlue) : WithAlpha(Drawn(kRed), 255u - kMaskAlpha[y * 4 + x]);
                EXPECT_EQ(At(*stripe, i * 4 + x, y), expected) << i << ": " << x << "," << y;
            }
    EXPECT_TRUE(Texts().empty());
}

TEST_F(Stripe, MasksOfAnotherSizeAreClippedToTheCell) {
    LoadParts(kRedOnly);
    auto stripe = MakeStripe(0, {kShapeSmallMask, kShapeWideMask});
    stripe->GenerateImage();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // 2 x 2 mask: only its own pixels cut; 6 x 4 mask: read with its
            // own row length, so only column 2 of each row cuts.
            EXPECT_EQ(At(*stripe, x, y) >> 24, (x < 2 && y < 2) ? 0u : 255u) << x << "," << y;
            EXPECT_EQ(At(*stripe, 4 + x, y) >> 24, x == 2 ? 0u : 255u) << x << "," << y;
        }
}

TEST_F(Stripe, RandomPartsAndGlyphsComeFromTheCatalogue) {
    LoadParts("<stripe_part image='PART_RED'/><stripe_part image='MISSING'/><stripe_part image='PART_GREEN'/>"
              "<stripe_hyeroglyphics image='GLYPHS' split='-2' number='2' offset='0'/>");
    EXPECT_EQ(k7::GetStripePartCount(), 2);
    auto stripe = MakeStripe(0, {kShape, kShape, kShape});
    std::srand(7);
    bool sawRed = false, sawGreen = false;
    for (int round = 0; round < 8; ++round) {
        stripe->GenerateImage();
        for (int i = 0; i < 3; ++i) {
            const uint32_t part = At(*stripe, i * 4, 1);  // mask clear there
            EXPECT_TRUE(part == Drawn(kRed) || part == Drawn(kGreen)) << std::hex << part;
            sawRed |= part == Drawn(kRed);
            sawGreen |= part == Drawn(kGreen);
            // Two 2-pixel glyphs along the top and two along the bottom.
            for (int y : {0, 3})
                for (int gx : {0, 2}) {
                    const uint32_t glyph = At(*stripe, i * 4 + gx, y);
                    EXPECT_TRUE(glyph == Drawn(kCyan) || glyph == Drawn(kMagenta)) << std::hex << glyph;
                    EXPECT_EQ(At(*stripe, i * 4 + gx + 1, y), glyph);
                }
        }
    }
    EXPECT_TRUE(sawRed && sawGreen);

    LoadParts("<stripe_part image='PART_RED'/>");
    EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot add hyeroglyphics on stripe"});
}

TEST_F(Stripe, InsertedShapesArePaintedAndSurviveANewPicture) {
    LoadParts(kRedOnly);
    auto stripe = MakeStripe(0, {kShape, kShape, kShapeWideMask});
    stripe->GenerateImage();
    CHole* hole = stripe->GetHole(1);
    ASSERT_TRUE(hole->InsertShape(std::make_shared<k7::CShape>(kShape, Brisk::Color(200, 100, 50, 255))));
    EXPECT_EQ(hole->GetInsertState(), CHole::kPainted);
    auto painted = [&] {
        // The border's pixel at (0, 3) of the cell; the piece (white tinted
        // with the colour, as every shape picture is) at the cell's corner.
        EXPECT_EQ(At(*stripe, 4, 3), Drawn(kYellow));
        EXPECT_TRUE(shapetest::Near(At(*stripe, 4, 0), 0xFFC76331u)) << std::hex << At(*stripe, 4, 0);
        EXPECT_EQ(At(*stripe, 0, 3), Drawn(kRed));
    };
    painted();
    stripe->GenerateImage();
    painted();

    // A border that the resources lack leaves the hole to be painted.
    CHole* unpainted = stripe->GetHole(2);
    ASSERT_TRUE(unpainted->InsertShape(std::make_shared<k7::CShape>(kShapeWideMask, Brisk::Color(1, 2, 3, 255))));
    EXPECT_EQ(unpainted->GetInsertState(), CHole::kInserted);
}

TEST_F(Stripe, HolesJoinOnTheRightAndDoubleInsertsAreRefused) {
    auto stripe = std::make_shared<CStripe>(10);
    wv::lua::CLua lua("", false);
    wv::lua::CLua* machine = &lua;
    stripe->SetLua(machine);
    auto first = std::make_shared<CHole>(kShape);
    first->MoveTo(3, 2);
    first->Resize(4, 4);
    auto second = std::make_shared<CHole>(kShape);
    stripe->InsertHole(first);
    stripe->InsertHole(second.get());  // shares the owner the hole has
    // One owner, shared by the test, the hole list and the child list.
    EXPECT_EQ(second.use_count(), 3);
    EXPECT_EQ(stripe->GetHoles().back(), second);
    EXPECT_EQ(second->GetRect().x, 7);
    EXPECT_EQ(second->GetRect().y, 2);
    EXPECT_EQ(second->GetLua(), machine);

    auto other = std::make_shared<CStripe>(10);
    CHole unowned(kShape);
    stripe->InsertHole(first);
    other->InsertHole(stripe->GetHole(0));
    other->InsertHole(&unowned);
    other->InsertHole(std::shared_ptr<CHole>());
    EXPECT_EQ(stripe->EnumHoles(), 2);
    EXPECT_EQ(other->EnumHoles(), 0);
    EXPECT_TRUE(other->GetChildren().empty());
    const std::vector<std::string> texts = Texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "Error in InsertHole: the hole is in this stripe already");
    EXPECT_EQ(texts[1].rfind("Error in InsertHole: ", 0), 0u);
    EXPECT_EQ(texts[2], "Error in InsertHole: the hole has no owner");
    EXPECT_EQ(texts[3], "Error in InsertHole: no hole given");

    EXPECT_EQ(stripe->GetHole(2), nullptr);
    EXPECT_EQ(stripe->GetHoleNumber(second.get()), 1);
    EXPECT_EQ(stripe->GetHoleNumber(&unowned), -1);
}

TEST_F(Stripe, FreeAndFullHoles) {
    EXPECT_TRUE(CStripe(0).IsFullStripe());
    auto stripe = MakeStripe(0, {kShape, kShape, kShapeSmallMask});
    EXPECT_FALSE(stripe->IsFullStripe());
    for (int i = 0; i < 3; ++i) stripe->GetHole(i)->Mark();
    EXPECT_TRUE(stripe->IsFullStripe());
    EXPECT_EQ(stripe->CountFreeHolesOfID(kShape), 2);  // marked holes are still empty

    // Hole 1 partly scrolled out of the 12-pixel stripe.
    stripe->GetHole(0)->MoveTo(-1, 0);
    stripe->GetHole(1)->MoveTo(9, 0);
    EXPECT_FALSE(stripe->HasFreeHoleOfID(kShape, true));
    EXPECT_TRUE(stripe->HasFreeHoleOfID(kShape, false));
    stripe->GetHole(1)->MoveTo(8, 0);
    EXPECT_TRUE(stripe->HasFreeHoleOfID(kShape, true));
    EXPECT_FALSE(stripe->HasFreeHoleOfID(99, false));
}

TEST_F(Stripe, RampsReverseOnEverySpeedUpAndNeverOvershoot) {
    LoadParts(kRedOnly);
    auto stripe = MakeStripe(100, {kShape, kShape});
    stripe->GenerateImage();  // W = 8
    stripe->StartSpeedUp(500);
    stripe->UpdateF(0);  // a frame with no time leaves the turn to the next: one turn only
    stripe->UpdateF(10);
    EXPECT_EQ(stripe->GetSpeed(), -100);
    EXPECT_EQ(stripe->GetState(), CStripe::kSpeedingUp);
    for (int t = 20; t <= 500; t += 10) stripe->UpdateF(10);
    EXPECT_EQ(stripe->GetState(), CStripe::kRunning);
    float before = stripe->GetScrollOffset();
    stripe->UpdateF(10);
    float step = stripe->GetScrollOffset() - before;
    EXPECT_TRUE(std::abs(step + 1.0f) < 1e-4f || std::abs(step - 7.0f) < 1e-4f) << step;  // 1 px left, or wrapped

    stripe->StartSlowDown(500);
    for (int t = 10; t <= 510; t += 10) {
        before = stripe->GetScrollOffset();
        stripe->UpdateF(10);
        step = stripe->GetScrollOffset() - before;
        ASSERT_TRUE(step <= 0.0f || step > 6.0f) << t << ": " << step;  // never backwards
    }
    EXPECT_EQ(stripe->GetState(), CStripe::kStopped);
    before = stripe->GetScrollOffset();
    stripe->UpdateF(10);
    EXPECT_EQ(stripe->GetScrollOffset(), before);

    stripe->StartSpeedUp(500);
    stripe->UpdateF(10);
    EXPECT_EQ(stripe->GetSpeed(), 100);

    // Ramps of no time switch at once.
    stripe->StartSlowDown(0);
    stripe->UpdateF(10);
    EXPECT_EQ(stripe->GetState(), CStripe::kStopped);
    stripe->StartSpeedUp(0);
    stripe->UpdateF(10);
    EXPECT_EQ(stripe->GetState(), CStripe::kRunning);
    EXPECT_EQ(stripe->GetSpeed(), -100);
    EXPECT_LE(std::abs(stripe->GetScrollOffset()), 8.0f);
}

// A stripe saved while its speed-up has not turned it yet turns once read
// back, and one saved after the turn does not turn again: the read stripe
// goes on exactly as the one that stayed.
TEST_F(Stripe, ASavedSpeedUpTurnsOnceWhenReadBack) {
    LoadParts(kRedOnly);
    struct Case {
        const char* what;
        std::vector<float> framesBeforeSave;
    };
    const Case cases[] = {
        {"saved before the first frame", {}},
        {"saved after a frame without time", {0.0f}},
        {"saved after the turn", {10.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stripe = MakeStripe(100, {kShape, kShape});
        stripe->GenerateImage();
        stripe->SetRunning();
        stripe->UpdateF(10);
        stripe->StartSpeedUp(500);
        for (float ms : c.framesBeforeSave) stripe->UpdateF(ms);
        std::shared_ptr<wv::gui::CBaseWidget> read;
        Brisk::ReadArchive(Brisk::WriteArchive(std::shared_ptr<wv::gui::CBaseWidget>(stripe)), read);
        auto back = std::dynamic_pointer_cast<CStripe>(read);
        ASSERT_TRUE(back);
        for (int i = 0; i < 3; ++i) {
            stripe->UpdateF(10);
            back->UpdateF(10);
        }
        EXPECT_EQ(stripe->GetSpeed(), -100);
        EXPECT_EQ(back->GetSpeed(), stripe->GetSpeed());
        EXPECT_EQ(back->GetScrollOffset(), stripe->GetScrollOffset());
    }
}

TEST_F(Stripe, SpeedZeroNeverScrollsAndHolesRideTheCopies) {
    LoadParts(kRedOnly);
    auto still = MakeStripe(0, {kShape, kShape});
    still->GenerateImage();
    still->StartSpeedUp(100);
    for (int i = 0; i < 50; ++i) still->UpdateF(10);
    EXPECT_EQ(still->GetScrollOffset(), 0.0f);
    // Without speed the right copy starts at W - 1: hole 0 rides on it, hole
    // 1 would lie past the stripe's edge and rides on the left copy.
    EXPECT_EQ(still->GetHole(0)->GetRect().x, 7.0f);
    EXPECT_EQ(still->GetHole(1)->GetRect().x, 4.0f);

    auto moving = MakeStripe(-100, {kShape, kShape});
    moving->GenerateImage();
    moving->SetRunning();
    for (int i = 0; i < 3; ++i) moving->UpdateF(10);
    EXPECT_FLOAT_EQ(moving->GetScrollOffset(), -3.0f);
    // Right copy at 4: hole 0 at 4, hole 1 at 8 (not past the 8-pixel stripe).
    EXPECT_FLOAT_EQ(moving->GetHole(0)->GetRect().x, 4.0f);
    EXPECT_FLOAT_EQ(moving->GetHole(1)->GetRect().x, 8.0f);
    moving->UpdateF(10);  // right copy at 3: hole 1 at 7
    EXPECT_FLOAT_EQ(moving->GetHole(1)->GetRect().x, 7.0f);
}

TEST_F(Stripe, GreyEffectTakesItsDurationAndGreysTheSnapshot) {
    LoadParts("<stripe_part image='PART_GREEN'/><stripe_hyeroglyphics image='GLYPHS'/>");
    auto stripe = MakeStripe(10, {kShapeSmallMask, kShapeSmallMask});
    stripe->GenerateImage();
    stripe->StartGrayEffect(1000);
    // Idle and frozen stripes keep the grey they have.
    stripe->UpdateF(10);
    EXPECT_FALSE(stripe->IsGrayDone());

    // Idle: one copy at the stripe's place, drawn twice by now (part, then
    // snapshot). Its grey is (r + g + b) / 3.
    const uint32_t green = Drawn(Drawn(kGreen));
    const uint32_t grey = ((green >> 8) & 0xFF) / 3;
    EXPECT_EQ(stripe->GetColorSnapshot().PixelData()[3 * 8 + 3], green);
    EXPECT_EQ(stripe->GetGraySnapshot().PixelData()[3 * 8 + 3], 0xFF000000u | grey << 16 | grey << 8 | grey);
    EXPECT_EQ(stripe->GetGraySnapshot().PixelData()[0] >> 24, 0u);  // the cut keeps its alpha

    stripe->SetRunning();
    for (int step = 1; step <= 99; ++step) stripe->UpdateF(10);
    EXPECT_FALSE(stripe->IsGrayDone());
    stripe->UpdateF(10);
    EXPECT_TRUE(stripe->IsGrayDone());

    stripe->StartGrayEffect(0);
    EXPECT_TRUE(stripe->IsGrayDone());
    shapetest::Canvas canvas(10, 6, 0xFF000000);
    stripe->Draw(canvas.g.get());  // a grey of no duration draws fully grey
    EXPECT_TRUE(shapetest::Near(canvas.At(3, 3), 0xFF000000u | grey << 16 | grey << 8 | grey))
        << std::hex << canvas.At(3, 3);
}

TEST_F(Stripe, AnUnreadableCatalogueThrowsTheDataTablesText) {
    LoadParts(kRedOnly);
    struct Case {
        const char* what;
        std::string path;
        const char* text;
    };
    const Case cases[] = {
        {"missing", "properties\\no_stripes.xml", wv::CDataTable::kLoadError},
        {"not XML", WriteData("broken.xml", "<data><stripe_part"), wv::CDataTable::kLoadError},
        {"no data element", WriteData("other.xml", "<other/>"), wv::CDataTable::kNoDataError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const char* thrown = nullptr;
        try {
            k7::LoadStripeParts(c.path);
        } catch (const char* text) {
            thrown = text;
        }
        EXPECT_STREQ(thrown, c.text);
        EXPECT_EQ(k7::GetStripePartCount(), 1);
    }
    EXPECT_TRUE(Texts().empty());
}

// Where a stripe stands changes nothing of what it shows there: running,
// half grey and wholly grey, a stripe at x 20 draws what one at x 0 draws,
// 20 pixels further right.
TEST_F(Stripe, AStripeLooksTheSameWhereverItStands) {
    LoadParts(kRedOnly);
    auto frames = [&](int x) {
        auto stripe = MakeStripe(100, {kShapeSmallMask, kShapeSmallMask});
        stripe->MoveTo(float(x), 1);
        stripe->GenerateImage();
        stripe->SetRunning();
        for (int i = 0; i < 3; ++i) stripe->UpdateF(10);  // both copies show
        std::vector<std::vector<uint32_t>> shown;
        auto shoot = [&] {
            shapetest::Canvas canvas(40, 6, 0xFF000000);
            stripe->Draw(canvas.g.get());
            std::vector<uint32_t> region;
            for (int py = 0; py < 6; ++py)
                for (int px = x - 1; px < x + 9; ++px) region.push_back(px < 0 ? canvas.fill : canvas.At(px, py));
            shown.push_back(region);
        };
        shoot();
        stripe->StartGrayEffect(20);
        stripe->UpdateF(10);
        shoot();
        stripe->UpdateF(10);
        EXPECT_TRUE(stripe->IsGrayDone());
        shoot();
        return shown;
    };
    const auto atZero = frames(0);
    EXPECT_EQ(frames(20), atZero);
    // The frames show the stripe: red (drawn twice over) around the cut corners.
    EXPECT_NE(std::count(atZero[0].begin(), atZero[0].end(), Drawn(Drawn(kRed))), 0);
    EXPECT_NE(atZero[2], atZero[0]);
}

}  // namespace
}  // namespace boardtest

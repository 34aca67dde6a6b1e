// Movie widgets and hint bubbles on the host without a player: the still
// stand-in sizes them ("movie.swf" stands in through the resource "movie",
// 180 x 80), the hint places itself beside its spot, and its further
// children never drift.
#include <climits>

#include "engine/services/FlashWidget.h"
#include "framework/gui/widgets/CFlashHintWidget.h"
#include "framework/gui/widgets/CFlashWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/tests/WidgetTestSupport.h"

using wv::gui::CFlashHintWidget;
using wv::gui::CFlashWidget;
using wv::gui::CImage;
using wv::gui::CIntInsets;
using namespace wtest;

namespace {

// Each test gets a new ActionLog root, made after the base fixture's SetUp, so widgets attached in
// one test never stay under the root of the next.
class FlashTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        root = std::make_shared<ActionLog>();
    }
    // A hint made by code: arrows 20 x 15, the movie "movie.swf" (180 x 80).
    std::shared_ptr<CFlashHintWidget> MakeHint() {
        // Both arrows use the same 20 x 15 picture, so the up and down arrows differ only in where
        // the hint puts them; with no insets yet the hint is exactly the movie's 180 x 80.
        auto hint = std::make_shared<CFlashHintWidget>(CImage("grey"), CImage("arrow"), CImage("arrow"), "movie.swf",
                                                       nullptr, "hint", 1);
        // Attaching under root gives the hint a parent at (0, 0), and the placement cases below
        // are worked out against that parent.
        root->AddWidget(hint);
        return hint;
    }
    std::shared_ptr<ActionLog> root;
};

TEST_F(FlashTest, MovieDimensionsFromVariables) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"320", 320}, {"abc", 0}, {"", 0}, {"12px", 12}, {"  -5", -5}, {"99999999999", INT_MAX}};
    // Leading digits are read after optional spaces and a sign, and whatever follows is ignored
    // ("12px" gives 12); no leading digits gives 0, and an overflowing number clamps to INT_MAX.
    for (const auto& c : cases) EXPECT_EQ(CFlashWidget::MovieDimension(c.text), c.value) << c.text;
}

TEST_F(FlashTest, PlayFlashTakesTheStandInSize) {
    CFlashWidget flash("movie.swf", "f", 2);
    EXPECT_EQ(flash.GetTypeId(), "CFlashWidget");
    EXPECT_EQ(flash.GetMovieName(), "movie.swf");
    // A widget constructed with a name reports MOVIE_ENDED, while a template without a movie
    // leaves MOVIE_NONE, as TemplatesOpenTheirMovieAndKeepTheirSize checks.
    EXPECT_EQ(flash.GetEngineWidget().GetMovieState(), Brisk::FlashWidget::MOVIE_ENDED) << "opened, nothing plays";
    EXPECT_EQ(flash.GetRect(), Brisk::FRect(0, 0, 0, 0)) << "opening alone does not resize";

    // The second argument decides resizing: false only swaps the name, while true also sets the
    // widget rect and the engine bounds to the movie's 180 x 80.
    flash.PlayFlash("red.swf", false);
    EXPECT_EQ(flash.GetMovieName(), "red.swf");
    EXPECT_EQ(flash.GetRect(), Brisk::FRect(0, 0, 0, 0));
    flash.PlayFlash("movie.swf", true);
    EXPECT_EQ(flash.GetRect(), Brisk::FRect(0, 0, 180, 80));
    EXPECT_EQ(flash.GetEngineWidget().GetBounds(), Brisk::Rect(0, 0, 180, 80));
    // No stand-in: the movie's size reads as 0 x 0; the name is kept.
    flash.PlayFlash("nothing.swf", true);
    EXPECT_EQ(flash.GetMovieName(), "nothing.swf");
    EXPECT_EQ(flash.GetRect(), Brisk::FRect(0, 0, 0, 0));

    // The widget rect keeps the fractional size, but the engine bounds drop the fraction, so 10.7
    // x 20.9 becomes 10 x 20.
    flash.Resize(10.7f, 20.9f);
    EXPECT_FLOAT_EQ(flash.GetRect().width, 10.7f);
    EXPECT_FLOAT_EQ(flash.GetRect().height, 20.9f);
    EXPECT_EQ(flash.GetEngineWidget().GetBounds(), Brisk::Rect(0, 0, 10, 20));
}

TEST_F(FlashTest, DrawsTheStandInAtItsPlace) {
    auto flash = std::make_shared<CFlashWidget>("red.swf", "f", 1);
    flash->PlayFlash("red.swf", true);
    flash->MoveTo(5, 3);
    Canvas canvas(40, 20);
    flash->Draw(canvas.g.get());
    // red.swf is 20 x 10, so bounds of (5, 3, 20, 10) show the draw is offset by the widget's
    // position; the translation must be undone afterwards.
    EXPECT_EQ(canvas.Bounds(), Brisk::Rect(5, 3, 20, 10));
    EXPECT_TRUE(canvas.Filled(Brisk::Rect(5, 3, 20, 10), 0xFFFF0000u));
    EXPECT_EQ(canvas.g->GetTransX(), 0.0f) << "the context's state is restored";
}

TEST_F(FlashTest, TemplatesOpenTheirMovieAndKeepTheirSize) {
    auto panel = std::make_shared<wv::gui::CWidgetComposition>("panel", 1);
    panel->LoadFromTemplate(Template("<panel>"
                                     "<flash_widget id='sized' flash='movie.swf' width='100'/>"
                                     "<flash_widget id='plain' x='4'/>"
                                     "</panel>",
                                     "panel"));
    auto sized = std::dynamic_pointer_cast<CFlashWidget>(panel->FindWidget("sized"));
    auto plain = std::dynamic_pointer_cast<CFlashWidget>(panel->FindWidget("plain"));
    ASSERT_TRUE(sized && plain);
    // The template's width replaces only the movie's width, giving 100 x 80 in both rects; the
    // element with no flash key opens nothing and keeps only its template position, x 4.
    EXPECT_EQ(sized->GetRect(), Brisk::FRect(0, 0, 100, 80));
    EXPECT_EQ(sized->GetEngineWidget().GetBounds(), Brisk::Rect(0, 0, 100, 80));
    EXPECT_EQ(plain->GetMovieName(), "");
    EXPECT_EQ(plain->GetEngineWidget().GetMovieState(), Brisk::FlashWidget::MOVIE_NONE) << "no movie opened";
    EXPECT_EQ(plain->GetRect(), Brisk::FRect(4, 0, 0, 0));
}

// Hint 200 x 100 (movie 180 x 80, insets 10), arrows 20 x 15, arrow offset 5,
// in a parent at (0, 0).
TEST_F(FlashTest, HintPlacesItselfBesideTheSpot) {
    auto hint = MakeHint();
    hint->SetInsets(CIntInsets(10, 10, 10, 10));
    hint->SetArrowOffset(5);
    ASSERT_EQ(hint->GetRect().width, 200);
    ASSERT_EQ(hint->GetRect().height, 100);
    // Left placement puts x = 300 - 200 = 100, with the arrows at 200 - 20 = 180 and not mirrored;
    // above placement puts y = 400 - 100 - 5 = 295, the 5 being the arrow offset. Without room the
    // hint goes right (x = px, arrows at 0, mirrored) and below (y = 60 + 10 = 70). The third
    // case, x 0 and y 10, is the last that fits, and half a pixel less flips both.
    const struct {
        float px, py;
        float arrowX;
        bool mirrored, upShown;
        Brisk::FRect placed;
    } cases[] = {
        {300, 400, 180, false, false, Brisk::FRect(100, 295, 200, 100)},  // left of and above the spot
        {50, 60, 0, true, true, Brisk::FRect(50, 70, 200, 100)},          // right of and below it
        {200, 115, 180, false, false, Brisk::FRect(0, 10, 200, 100)},     // just room on both sides
        {199.5f, 114.5f, 0, true, true, Brisk::FRect(199.5f, 124.5f, 200, 100)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py);
        hint->PointHintTo(c.px, c.py);
        const auto& up = hint->GetUpArrow();
        const auto& down = hint->GetDownArrow();
        // Arrow rects are relative to the hint: the up arrow overhangs the top by 10, and the down
        // arrow starts 5 above the bottom of the 100-high hint; only visibility and mirroring
        // change between cases.
        EXPECT_EQ(up->GetRect(), Brisk::FRect(c.arrowX, -10, 20, 15));
        EXPECT_EQ(down->GetRect(), Brisk::FRect(c.arrowX, 95, 20, 15));
        EXPECT_EQ((up->GetImage().GetFlags() & CImage::mirrored) != 0, c.mirrored);
        EXPECT_EQ((down->GetImage().GetFlags() & CImage::mirrored) != 0, c.mirrored);
        EXPECT_EQ(up->IsVisible(), c.upShown);
        EXPECT_EQ(down->IsVisible(), !c.upShown);
        EXPECT_EQ(hint->GetRect(), c.placed);
    }
}

TEST_F(FlashTest, HintSizeFollowsMovieAndInsets) {
    auto hint = MakeHint();
    EXPECT_EQ(hint->GetTypeId(), "CFlashHintWidget");
    EXPECT_EQ(hint->GetRect().width, 180);
    EXPECT_EQ(hint->GetRect().height, 80);
    // CIntInsets reads left, top, right, bottom: the movie sits at (1, 2), and the hint grows to
    // 180 + 1 + 3 = 184 by 80 + 2 + 4 = 86, with the back image covering all of it.
    hint->SetInsets(CIntInsets(1, 2, 3, 4));
    EXPECT_EQ(hint->GetFlash()->GetRect(), Brisk::FRect(1, 2, 180, 80));
    EXPECT_EQ(hint->GetRect().width, 184);
    EXPECT_EQ(hint->GetRect().height, 86);
    EXPECT_EQ(hint->GetBackImage()->GetRect(), Brisk::FRect(0, 0, 184, 86));
    // Pointing and the arrow offset move it, never size it; a movie does.
    hint->PointHintTo(400, 300);
    hint->SetArrowOffset(7);
    EXPECT_EQ(hint->GetRect().width, 184);
    EXPECT_EQ(hint->GetRect().height, 86);
    // Resize is ignored because the size comes only from the movie plus the insets; playing
    // red.swf (20 x 10) gives 24 x 16.
    hint->Resize(500, 500);
    EXPECT_EQ(hint->GetRect().width, 184);
    hint->PlayFlash("red.swf");
    EXPECT_EQ(hint->GetRect().width, 24);
    EXPECT_EQ(hint->GetRect().height, 16);
}

TEST_F(FlashTest, HintFromTemplate) {
    root->LoadFromTemplate(Template(
        "<panel><flash_hint_widget id='hint' back='grey' up_arrow='arrow' down_arrow='arrow' insets='1 2 3 4' "
        "arrow_offset='5' point_to='300 400' flash='movie.swf' width='500'>"
        "<image_widget id='extra' image='red'/>"
        "</flash_hint_widget></panel>",
        "panel"));
    auto hint = std::dynamic_pointer_cast<CFlashHintWidget>(root->FindWidget("hint"));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->GetInsets(), CIntInsets(1, 2, 3, 4));
    EXPECT_EQ(hint->GetArrowOffset(), 5);
    EXPECT_EQ(hint->GetFlash()->GetMovieName(), "movie.swf");
    // The hint's place works out as x = 300 - 184 = 116 and y = 400 - 86 - 5 = 309, the 5 coming
    // from arrow_offset.
    EXPECT_EQ(hint->GetFlash()->GetRect(), Brisk::FRect(1, 2, 180, 80));
    // 184 x 86 whatever the template's width; left of and above (300, 400).
    EXPECT_EQ(hint->GetRect(), Brisk::FRect(116, 309, 184, 86));
    EXPECT_EQ(hint->GetUpArrow()->GetRect().width, 20);
    EXPECT_EQ(hint->GetDownArrow()->GetRect().height, 15);
    // Children: the back, the template's image, then the arrows and the movie again.
    EXPECT_EQ(hint->FindWidget("extra")->GetParent(), hint.get());
    EXPECT_EQ(hint->GetFlash()->GetParent(), hint.get());
    EXPECT_EQ(hint->GetUpArrow()->GetParent(), hint.get());
    // The five children are the back, extra, both arrows and the movie; the template's children
    // are added beside the hint's own and replace none of them.
    EXPECT_EQ(hint->GetChildren().size(), 5u);
}

TEST_F(FlashTest, FurtherChildrenDoNotDrift) {
    auto hint = MakeHint();
    hint->PlayFlash("wide.swf");  // 200 x 50
    auto extra = std::make_shared<wv::gui::CImageWidget>(CImage("red"), "extra", 0);
    hint->AddWidget(extra);
    hint->SetInsets(CIntInsets(10, 5, 0, 0));
    // With insets (10, 5, 0, 0) the hint shifts the extra to (110, 55); later layouts recompute
    // that shift from the extra's put place instead of adding it again.
    EXPECT_EQ(extra->GetRect().x, 110);
    EXPECT_EQ(extra->GetRect().y, 55);
    hint->Resize(0, 0);
    hint->PlayFlash("wide.swf");
    EXPECT_EQ(extra->GetRect().x, 110) << "placed from where it was put, every time";
    EXPECT_EQ(extra->GetRect().y, 55);
    hint->SetInsets(CIntInsets(20, 5, 0, 0));
    // A left inset of 20 instead of 10 moves it exactly 10 further.
    EXPECT_EQ(extra->GetRect().x, 120);
    // Moved by a script: its new place counts as where it was put.
    extra->MoveTo(1, 2);
    hint->Resize(0, 0);
    // The shift is now (120, 55), added to the moved place (1, 2), giving 121, 57.
    EXPECT_EQ(extra->GetRect().x, 121);
    EXPECT_EQ(extra->GetRect().y, 57);
    // A movie without a size leaves them where they are.
    hint->PlayFlash("nothing.swf");
    EXPECT_EQ(extra->GetRect().x, 121);
    // A 0 x 0 movie leaves the hint only as wide as its insets, 20 + 0.
    EXPECT_EQ(hint->GetRect().width, 20);
}

TEST_F(FlashTest, ArchiveFormWithoutMovieOrArrows) {
    // A hint made with no arguments has no movie or arrows: its size is only the insets, 1 + 3 = 4
    // by 2 + 4 = 6, even after PlayFlash, and none of these calls may fail.
    CFlashHintWidget hint;
    hint.SetInsets(CIntInsets(1, 2, 3, 4));
    hint.PointHintTo(10, 10);
    hint.SetArrowOffset(2);
    hint.PlayFlash("movie.swf");
    EXPECT_EQ(hint.GetRect().width, 4);
    EXPECT_EQ(hint.GetRect().height, 6);
    // Likewise, a movie widget with no movie must accept Update and Draw and keep an empty name.
    CFlashWidget flash;
    flash.Update(10);
    Canvas canvas(4, 4);
    flash.Draw(canvas.g.get());
    EXPECT_EQ(flash.GetMovieName(), "");
}

}  // namespace

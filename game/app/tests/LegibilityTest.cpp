// Texts a player must read at a glance, measured on the frames the game
// presents: the banners across the well over a full well (how far their
// letters stand out from what lies around them), the rows of the players
// list in each of their states, and the high-score table's level column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CTextParticleNode.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CListWidget.h"
#include "game/app/tests/BannerLook.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/progress/CGodPlace.h"

namespace gametest {
namespace legibility {

constexpr int kWidth = 800, kHeight = 600;

// The relative luminance of a colour (sRGB channels made linear, weighted
// as the eye weighs them): 0 black .. 1 white.
double RelativeLuminance(uint32_t p) {
    auto linear = [](uint32_t channel) {
        const double c = double(channel & 0xFF) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(p >> 16) + 0.7152 * linear(p >> 8) + 0.0722 * linear(p);
}

// How far a text's letters stand out in a frame: the mean luminance of the
// letters' pixels against that of the pixels around them (kGap + 1 .. kRing
// px away: the letters' outline, what lies behind the text, the board; the
// one-pixel edge where a glyph's fill blends into its outline belongs to
// neither), as a contrast ratio (the lighter plus 0.05 over the darker plus
// 0.05; 1 is no contrast, 21 black on white).
struct Contrast {
    double letters = 0, around = 0;
    int letterPixels = 0;
    double Ratio() const { return (std::max(letters, around) + 0.05) / (std::min(letters, around) + 0.05); }
    std::string Text() const {
        std::ostringstream out;
        out << "contrast " << Ratio() << " (letters " << letters << ", around them " << around << ", "
            << letterPixels << " letter pixels)";
        return out.str();
    }
};
constexpr int kGap = 1, kRing = 5;

// The pixels within `radius` (in both directions) of a set pixel.
std::vector<char> Grown(const std::vector<char>& mask, int radius) {
    std::vector<char> rows(mask.size(), 0), grown(mask.size(), 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int d = -radius; d <= radius; ++d)
                if (x + d >= 0 && x + d < kWidth && mask[size_t(y) * kWidth + size_t(x + d)]) {
                    rows[size_t(y) * kWidth + size_t(x)] = 1;
                    break;
                }
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int d = -radius; d <= radius; ++d)
                if (y + d >= 0 && y + d < kHeight && rows[size_t(y + d) * kWidth + size_t(x)]) {
                    grown[size_t(y) * kWidth + size_t(x)] = 1;
                    break;
                }
    return grown;
}

// `alone` is the text drawn by itself into a clear picture of the screen's
// size: its letters are the pixels it covers fully that are its lighter
// paint (the glyphs' fill, not their dark outline).
Contrast Measure(const std::vector<uint32_t>& frame, const std::vector<uint32_t>& alone) {
    Contrast c;
    if (frame.size() != alone.size() || alone.size() != size_t(kWidth) * kHeight) return c;
    std::vector<char> letter(alone.size(), 0);
    double brightest = 0;
    for (uint32_t p : alone)
        if ((p >> 24) >= 200) brightest = std::max(brightest, RelativeLuminance(p));
    for (size_t i = 0; i < alone.size(); ++i)
        letter[i] = (alone[i] >> 24) >= 200 && RelativeLuminance(alone[i]) >= brightest * 0.5;
    const std::vector<char> edge = Grown(letter, kGap), ring = Grown(letter, kRing);
    double letters = 0, around = 0;
    int aroundPixels = 0;
    for (size_t i = 0; i < frame.size(); ++i) {
        if (letter[i]) {
            letters += RelativeLuminance(frame[i]);
            ++c.letterPixels;
        } else if (ring[i] && !edge[i]) {
            around += RelativeLuminance(frame[i]);
            ++aroundPixels;
        }
    }
    if (c.letterPixels > 0) c.letters = letters / c.letterPixels;
    if (aroundPixels > 0) c.around = around / aroundPixels;
    return c;
}

// Draws `draw` alone into a clear picture of the screen's size.
template <class Draw>
std::vector<uint32_t> DrawnAlone(Draw draw) {
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, 0);
    Brisk::MemoryImage picture(nullptr);
    if (!picture.SetBits(pixels.data(), kWidth, kHeight)) return {};
    {
        Brisk::Graphics g(&picture);
        draw(g);
    }
    const uint32_t* drawn = picture.PixelData();
    return std::vector<uint32_t>(drawn, drawn + pixels.size());
}

class LegibilityTest : public PointerGameTest {
protected:
    // The banner label drawn alone, where it lies on the screen.
    std::vector<uint32_t> BannerAlone() {
        auto banner = StateWidget<wv::gui::CLabelWidget>("banner");
        EXPECT_TRUE(banner && banner->IsVisible()) << "no banner shows";
        if (!banner) return {};
        return DrawnAlone([&](Brisk::Graphics& g) {
            const Brisk::BriskVector2 at = banner->GetAbsPos();
            const Brisk::FRect r = banner->GetRect();
            g.TranslateF(at.x - r.x, at.y - r.y);
            banner->Draw(&g);
        });
    }
    // The celebration's text (the level's name growing out of the banner's
    // place) drawn alone, without the stars around it.
    std::vector<uint32_t> LevelTextAlone() {
        auto widget = StateWidget<wv::gui::CParticleWidget>("level_particles");
        EXPECT_TRUE(widget) << "no celebration";
        if (!widget) return {};
        return DrawnAlone([&](Brisk::Graphics& g) {
            const Brisk::BriskVector2 at = widget->GetAbsPos();
            g.TranslateF(at.x, at.y);
            for (const auto& node : widget->GetParticleNodes())
                if (std::dynamic_pointer_cast<wv::graphics::CTextParticleNode>(node)) node->Draw(&g);
        });
    }
    // The topmost stripe's top on the screen.
    float TopStripe() {
        auto area = StateWidget<k7::CStripeArea>("stripes");
        float top = 1e9f;
        for (int i = 0; i < area->EnumStripes(); ++i) top = std::min(top, area->GetStripe(unsigned(i))->GetAbsPos().y);
        return top;
    }
};

// Over a well full of stripes (sand-coloured stone, gold stars and coins),
// each banner's gold letters stand out from what lies around them as far as
// text on a screen should (4.5:1): "No gifts left", the level's name as it
// grows out of the banner's place, and "Game over". With the letters gold on
// the sand behind a thin outline they stood out 2.6:1 to 3.2:1.
TEST_F(LegibilityTest, TheBannersReadOverAFullWell) {
    StartToMenu();
    PressPlay();
    auto god = StateWidget<k7::CGodPlace>("god_place");
    ASSERT_TRUE(god);
    ASSERT_TRUE(StepUntil([&] { return god->GetState() == k7::CGodPlace::kShown; })) << "the god is not shown";
    ASSERT_TRUE(StepUntil(
        [&] { return StateWidget<k7::CStripeArea>("stripes")->GetState() == k7::CStripeArea::kPlaying; }));
    // No hint, no new stripe to end the game: the well fills and stays full.
    Run("progress.hints_seen = 31 progress.hint_queue = {} close_hint()"
        " while g_area:EnumStripes() < get_number('game', 'max_stripes') do add_stripe() end"
        " play.spawn_timer = -1e9");
    const Brisk::FRect well = ScreenRect(*StateWidget<wv::gui::CBaseWidget>("stripes"));
    ASSERT_TRUE(StepUntil([&] { return TopStripe() <= well.y + 32; })) << "the well did not fill";
    constexpr double kReadable = 4.5;

    // A press on the god without a gift to offer.
    Run("for kind = 0, 2 do g_player:SetGiftCount(kind, 0) end");
    const Brisk::FRect place = ScreenRect(*god);
    Click(int(place.x + place.width / 2), int(place.y + place.height / 2));
    ASSERT_EQ(Lua("label(g_game, 'banner'):GetText()"), Lua("text_of(208)"));
    StepFor(100);
    {
        SCOPED_TRACE("No gifts left");
        const Contrast c = Measure(Screenshot("screenshot_banner_no_gifts.png"), BannerAlone());
        ASSERT_GT(c.letterPixels, 500) << "too few letters measured";
        EXPECT_GE(c.Ratio(), kReadable) << c.Text();
    }
    StepFor(1600);

    Run("level_started(g_player:GetLevel())");
    StepFor(400);
    {
        SCOPED_TRACE("Level");
        const Contrast c = Measure(Screenshot("screenshot_banner_level.png"), LevelTextAlone());
        ASSERT_GT(c.letterPixels, 300) << "too few letters measured";
        EXPECT_GE(c.Ratio(), kReadable) << c.Text();
    }
    StepFor(2000);
    ASSERT_FALSE(StateWidget<wv::gui::CBaseWidget>("level_particles")) << "the celebration did not end";
    ASSERT_LE(TopStripe(), well.y + 32) << "the well is no longer full";

    Run("game_over()");
    Step();
    {
        SCOPED_TRACE("Game over");
        const Contrast c = Measure(Screenshot("screenshot_banner_game_over.png"), BannerAlone());
        ASSERT_GT(c.letterPixels, 300) << "too few letters measured";
        EXPECT_GE(c.Ratio(), kReadable) << c.Text();
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Every row of the players list reads as well as text on a screen should
// (4.5:1): a plain row, the row under the pointer, the selected row on its
// bar, and the selected row under the pointer (its turquoise letters stood
// on a gold bar at 2:1).
TEST_F(LegibilityTest, ThePlayersRowsReadInEveryState) {
    StartToMenu();
    Run("for i = 1, 3 do profile_manager():CreateProfile('Player ' .. i) end show_profiles()");
    auto list = StateWidget<wv::gui::CListWidget>("players");
    ASSERT_TRUE(list && list->EnumLines() >= 3u);
    list->SelectLine(1);
    // The screen shown takes its first updates before the pointer comes.
    StepFor(100);
    // Where line i's label lies on the screen.
    auto place = [&](unsigned i) {
        const Brisk::BriskVector2 at = list->GetAbsPos();
        const Brisk::FRect r = list->GetLineLabel(i)->GetRect();
        return Brisk::BriskVector2(at.x + list->GetInsets().left + r.x,
                                   at.y + list->GetInsets().top + r.y - list->GetOffset());
    };
    auto lineAlone = [&](unsigned i) {
        return DrawnAlone([&](Brisk::Graphics& g) {
            const Brisk::BriskVector2 at = place(i);
            const Brisk::FRect r = list->GetLineLabel(i)->GetRect();
            g.TranslateF(at.x - r.x, at.y - r.y);
            list->GetLineLabel(i)->Draw(&g);
        });
    };
    const struct {
        unsigned pointed;  // the line under the pointer
        unsigned line;     // the line measured
        const char* what;
    } rows[] = {{1, 1, "selected, under the pointer"},
                {2, 1, "selected"},
                {2, 2, "under the pointer"},
                {2, 0, "plain"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const Brisk::BriskVector2 at = place(row.pointed);
        app->GetRootAgent()->MouseMove(int(at.x) + 20, int(at.y) + 14);
        ASSERT_EQ(list->HoveredLine(), row.pointed);
        Step();
        const Contrast c = Measure(Screenshot(row.line == 1 && row.pointed == 1 ? "screenshot_players_rows.png" : ""),
                                   lineAlone(row.line));
        ASSERT_GT(c.letterPixels, 100) << "too few letters measured";
        EXPECT_GE(c.Ratio(), 4.5) << c.Text();
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A banner shows for its time and goes. Its time is not kept with a saved
// game: a banner that showed (its band behind the level's name) when the
// game was left goes when the game comes back, and does not stay over the
// well for good; nor does its text show on without the band (the level's
// text, kept with the celebration's particles, did).
TEST_F(LegibilityTest, ABannerShowingWhenTheGameIsLeftDoesNotStayAfterContinue) {
    StartToMenu();
    PressPlay();
    ASSERT_TRUE(StepUntil(
        [&] { return StateWidget<k7::CStripeArea>("stripes")->GetState() == k7::CStripeArea::kPlaying; }));
    auto shows = [&](const std::string& id) {
        auto widget = StateWidget<wv::gui::CBaseWidget>(id);
        return widget && widget->IsVisible();
    };
    for (const char* start : {"show_banner(text_of(208), 1500)", "level_started(g_player:GetLevel())"}) {
        SCOPED_TRACE(start);
        Run(start);
        Step();
        ASSERT_TRUE(shows("banner") || shows("banner_back")) << "no banner shows";
        PressMenu();
        ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
        ASSERT_TRUE(ContinueEnabled());
        Click(400, 343);
        ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; })) << "Continue did not bring the game back";
        for (int ms = 0; ms < 3000; ms += 10) {
            const BannerLook look = LookAtBanner(*Game());
            if (look.textAlpha > 0 && look.bandAlpha == 0) {
                ADD_FAILURE() << "the banner's text without its band " << ms << " ms after Continue";
                break;
            }
            ASSERT_TRUE(Step());
        }
        EXPECT_FALSE(shows("banner")) << "the banner stayed";
        EXPECT_FALSE(shows("banner_back")) << "the banner's band stayed";
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The level column shows the level a player knows from the game ("Level 4"
// in the side panel) under its heading "Level", not the record's
// "level - stripe" ("4 - 1"); a level of another form, as a score server
// may send, shows as it stands.
TEST_F(LegibilityTest, TheHighScoreTableShowsTheLevelAsThePlayerKnowsIt) {
    StartToMenu();
    Run("records_manager():AddRecord('Ann', 3000, '12 - 3', 0, 0)"
        " records_manager():AddRecord('Ben', 2000, '4 - 1', 0, 0)"
        " records_manager():AddRecord('Cy', 1000, '7', 0, 0)"
        " show_high_scores(nil)");
    auto cell = [&](const std::string& id) {
        auto label = StateWidget<wv::gui::CLabelWidget>(id);
        EXPECT_TRUE(label) << "no label " << id;
        return label ? label->GetText() : "";
    };
    EXPECT_EQ(cell("heading_level"), "Level");
    const struct {
        const char* row;
        const char* name;
        const char* level;
    } rows[] = {{"row_1", "Ann", "12"}, {"row_2", "Ben", "4"}, {"row_3", "Cy", "7"}};
    for (const auto& row : rows) {
        EXPECT_EQ(cell(std::string(row.row) + "_name"), row.name);
        EXPECT_EQ(cell(std::string(row.row) + "_level"), row.level) << row.name << "'s level";
    }
    Screenshot("screenshot_high_scores_levels.png");
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace legibility
}  // namespace gametest

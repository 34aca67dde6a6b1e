// How the game looks where the player meets it, measured on the frames it
// presents and the widgets' places: the god's glow when a gift is offered,
// the banner beside a hint bubble and as it fades, the amulet in the amulet
// bar, and the players list's scroll thumb after the list scrolls to a new
// player.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/gui/widgets/CButtonWidget.h"
#include "framework/gui/widgets/CFlashHintWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/gui/widgets/CListWidget.h"
#include "framework/gui/widgets/CScrollWidget.h"
#include "game/app/tests/BannerLook.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CGodPlace.h"

namespace gametest {
namespace looks {

// The luminance of a pixel of a presented frame, and whether all three of its
// channels are near white.
double Luminance(uint32_t p) {
    return 0.299 * double((p >> 16) & 0xFF) + 0.587 * double((p >> 8) & 0xFF) + 0.114 * double(p & 0xFF);
}
bool NearWhite(uint32_t p) { return ((p >> 16) & 0xFF) > 240 && ((p >> 8) & 0xFF) > 240 && (p & 0xFF) > 240; }

struct Area {
    int x, y, w, h;
};

// The share of a frame's area whose pixels are near white.
double WhiteShare(const std::vector<uint32_t>& frame, const Area& a) {
    int white = 0;
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x) white += NearWhite(frame[size_t(y) * 800 + size_t(x)]);
    return double(white) / double(a.w * a.h);
}

// How much the luminance varies over the area (its standard deviation): a
// picture that still shows varies, a white-out does not.
double Detail(const std::vector<uint32_t>& frame, const Area& a) {
    double sum = 0, squares = 0;
    for (int y = a.y; y < a.y + a.h; ++y)
        for (int x = a.x; x < a.x + a.w; ++x) {
            const double l = Luminance(frame[size_t(y) * 800 + size_t(x)]);
            sum += l;
            squares += l * l;
        }
    const double n = double(a.w * a.h), mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

class LooksTest : public PointerGameTest {
protected:
    // A level in play with its god shown, no hint showing or to come.
    void PlayWithoutHints() {
        StartToMenu();
        PressPlay();
        auto god = StateWidget<k7::CGodPlace>("god_place");
        ASSERT_TRUE(god);
        ASSERT_TRUE(StepUntil([&] { return god->GetState() == k7::CGodPlace::kShown; })) << "the god is not shown";
        ASSERT_TRUE(StepUntil(
            [&] { return StateWidget<k7::CStripeArea>("stripes")->GetState() == k7::CStripeArea::kPlaying; }));
        Run("progress.hints_seen = 31 progress.hint_queue = {} close_hint()");
    }
    // Where the god's press goes: the middle of the god place.
    void GodPoint(int& x, int& y) {
        const Brisk::FRect r = ScreenRect(*StateWidget<wv::gui::CBaseWidget>("god_place"));
        x = int(r.x + r.width / 2);
        y = int(r.y + r.height / 2);
    }
    // What a hint bubble covers on the screen: the bubble and its arrow.
    static Brisk::FRect Covered(const wv::gui::CFlashHintWidget& bubble) {
        Brisk::FRect all = ScreenRect(bubble);
        for (const auto& child : bubble.GetChildren()) {
            if (!child || !child->IsVisible()) continue;
            const Brisk::FRect r = ScreenRect(*child);
            const float right = std::max(all.x + all.width, r.x + r.width);
            const float bottom = std::max(all.y + all.height, r.y + r.height);
            all.x = std::min(all.x, r.x);
            all.y = std::min(all.y, r.y);
            all.width = right - all.x;
            all.height = bottom - all.y;
        }
        return all;
    }
    static std::string Text(const Brisk::FRect& r) {
        return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + " x " +
               std::to_string(int(r.height));
    }
    // The banner shows, inside the well, clear of the hint bubble.
    void ExpectBannerClearOfTheBubble(const std::string& when) {
        SCOPED_TRACE(when);
        auto banner = StateWidget<wv::gui::CLabelWidget>("banner");
        auto bubble = std::dynamic_pointer_cast<wv::gui::CFlashHintWidget>(GameWindow("hint_bubble"));
        ASSERT_TRUE(banner && bubble);
        ASSERT_TRUE(banner->IsVisible());
        const Brisk::FRect b = ScreenRect(*banner), covered = Covered(*bubble);
        const Brisk::FRect both = b.Intersection(covered);
        EXPECT_TRUE(both.width <= 0.0f || both.height <= 0.0f)
            << "the banner at " << Text(b) << " and the bubble at " << Text(covered) << " overlap";
        const Brisk::FRect well = ScreenRect(*StateWidget<wv::gui::CBaseWidget>("stripes"));
        EXPECT_TRUE(b.y >= well.y && b.y + b.height <= well.y + well.height) << "the banner left the well: " << Text(b);
    }
};

// A gift offered to the god lights the god place up with a warm glow that
// peaks half a second after the press; the god and the sky still show
// through it (the frames were almost white before: 93% of the place's
// pixels above 240 in every channel 0.35 s after the press).
TEST_F(LooksTest, TheGodGlowsWhenAGiftIsOfferedAndStaysVisible) {
    PlayWithoutHints();
    const Area place{620, 170, 152, 140}, god{648, 176, 96, 128};
    int gx = 0, gy = 0;
    GodPoint(gx, gy);
    app->GetRootAgent()->MouseMove(gx, gy);
    StepFor(300);  // the pointer's own glow has risen
    const std::vector<uint32_t> before = Screenshot("screenshot_god_before_gift.png");
    ASSERT_EQ(before.size(), size_t(800 * 600));
    const double detail = Detail(before, god);
    ASSERT_GT(detail, 20.0) << "the god does not show before the press";

    Click(gx, gy);
    ASSERT_EQ(Lua("g_player:GetGiftCount(CPlayer.gift_lotus)"), "1") << "no gift was offered";
    const struct {
        int at;  // ms after the press
        const char* file;
    } moments[] = {{350, "screenshot_god_glow.png"}, {500, "screenshot_god_glow_peak.png"}};
    int stepped = 0;
    for (const auto& m : moments) {
        SCOPED_TRACE(std::to_string(m.at) + " ms after the press");
        StepFor(m.at - stepped);
        stepped = m.at;
        const std::vector<uint32_t> frame = Screenshot(m.file);
        ASSERT_EQ(frame.size(), size_t(800 * 600));
        // The sun in the sky and the god's white kilt are near white anyway.
        EXPECT_LT(WhiteShare(frame, place), WhiteShare(before, place) + 0.05)
            << "the god place goes white (before the press: " << WhiteShare(before, place) << ")";
        EXPECT_GT(Detail(frame, god), detail * 0.6) << "the god fades into the glow (detail before: " << detail << ")";
        // A glow: brighter than before, not the same frame.
        double lit = 0, unlit = 0;
        for (int y = place.y; y < place.y + place.h; ++y)
            for (int x = place.x; x < place.x + place.w; ++x) {
                lit += Luminance(frame[size_t(y) * 800 + size_t(x)]);
                unlit += Luminance(before[size_t(y) * 800 + size_t(x)]);
            }
        EXPECT_GT(lit, unlit * 1.1) << "no glow to be seen";
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A hint bubble and the banner never cover each other: a banner shown while
// a bubble shows lies clear of it, and a bubble that comes while the banner
// shows moves the banner out of its way; both stay in the well.
TEST_F(LooksTest, ABannerAndAHintBubbleDoNotCoverEachOther) {
    PlayWithoutHints();
    int gx = 0, gy = 0;
    GodPoint(gx, gy);
    Run("show_hint('first_god', god_point())");
    Click(gx, gy);
    ASSERT_EQ(Lua("label(g_game, 'banner'):GetText()"), Lua("text_of(205) .. ' ' .. text_of(204)"));
    ExpectBannerClearOfTheBubble("a gift offered under the god's hint");
    StepFor(100);
    Screenshot("screenshot_banner_hint.png");

    Run("close_hint() show_banner(text_of(208), 1500)");
    Run("show_hint('first_god', god_point())");
    ExpectBannerClearOfTheBubble("the hint coming over the banner");

    // Without a bubble the banner is back across the middle of the well.
    Run("close_hint() show_banner(text_of(208), 1500)");
    const Brisk::FRect banner = ScreenRect(*StateWidget<wv::gui::CBaseWidget>("banner"));
    const Brisk::FRect well = ScreenRect(*StateWidget<wv::gui::CBaseWidget>("stripes"));
    EXPECT_NEAR(banner.y + banner.height / 2, well.y + well.height / 2, 1.0f);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// A banner's text and its band fade out together, frame by frame: the
// letters never fade ahead of the band (a dark ghost of them stood in the
// opaque band for most of a second), never show without it, and both go at
// the same moment. So for a plain banner and for a new level's, whose text
// the celebration shows.
TEST_F(LooksTest, ABannersTextAndBandFadeTogether) {
    PlayWithoutHints();
    const struct {
        const char* start;
        int time;  // ms the banner shows
        const char* shots;
    } banners[] = {{"show_banner(text_of(208), 1500)", 1500, nullptr},
                   {"level_started(g_player:GetLevel())", 2000, "screenshot_banner_fade_"}};
    for (const auto& banner : banners) {
        SCOPED_TRACE(banner.start);
        Run(banner.start);
        ASSERT_GT(LookAtBanner(*Game()).textAlpha, 0) << "no banner shows";
        int faded = 0, shot = 0;
        for (int ms = 0; ms <= banner.time + 500; ms += 10) {
            const BannerLook look = LookAtBanner(*Game());
            if (look.textAlpha > 0 && std::abs(look.textAlpha - look.bandAlpha) > 2) {
                ADD_FAILURE() << "the text and its band apart at " << ms << " ms: " << look.Text();
                break;
            }
            if (look.textAlpha > 0 && look.textAlpha < 250) ++faded;
            // Three moments of the fade, for a person to look at.
            if (banner.shots && shot < 3 && ms == banner.time - 250 + 100 * shot)
                Screenshot(banner.shots + std::to_string(++shot) + ".png");
            Step();
        }
        EXPECT_GT(faded, 10) << "the banner did not fade out";
        const BannerLook end = LookAtBanner(*Game());
        EXPECT_EQ(end.textAlpha, 0) << "the banner did not go: " << end.Text();
        EXPECT_EQ(end.bandAlpha, 0) << "the banner did not go: " << end.Text();
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The level-end scene's floors slide in from the sides over its backdrop:
// in no frame of the scene's first second does its area show the bare
// window behind it (the panel's blue showed in the gaps between the floors
// for about a second).
TEST_F(LooksTest, TheLevelEndScenesFirstSecondShowsAWholePicture) {
    PlayWithoutHints();
    Run("on_level_done_progress(g_player:GetLevel() + 1)");
    const auto window = GameWindow("life_scene_screen");
    ASSERT_TRUE(window);
    const auto scene = window->FindWidget("scene");
    ASSERT_TRUE(scene);
    const Brisk::FRect r = ScreenRect(*scene);
    const Area area{int(r.x), int(r.y), int(r.width), int(r.height)};
    // The window as it is without the scene: what a gap shows.
    std::vector<std::shared_ptr<wv::gui::CBaseWidget>> hidden;
    for (const auto& child : window->GetChildren()) {
        if (!child || !child->IsVisible()) continue;
        const Brisk::FRect c = ScreenRect(*child);
        if (c.x >= r.x && c.y >= r.y && c.x + c.width <= r.x + r.width && c.y + c.height <= r.y + r.height) {
            child->Hide(true);
            hidden.push_back(child);
        }
    }
    Step();
    const std::vector<uint32_t> bare = Screenshot();
    for (const auto& child : hidden) child->Hide(false);
    ASSERT_EQ(bare.size(), size_t(800 * 600));
    int stepped = 10;
    for (int at : {20, 100, 200, 300, 450, 600, 800, 1000}) {
        StepFor(at - stepped);
        stepped = at;
        const bool shown = at == 100 || at == 300 || at == 600 || at == 1000;
        const std::vector<uint32_t> frame =
            Screenshot(shown ? "screenshot_scene_" + std::to_string(at) + "ms.png" : "");
        ASSERT_EQ(frame.size(), bare.size());
        int uncovered = 0;
        for (int y = area.y; y < area.y + area.h; ++y)
            for (int x = area.x; x < area.x + area.w; ++x)
                uncovered += (frame[size_t(y) * 800 + size_t(x)] & 0xFFFFFF) == (bare[size_t(y) * 800 + size_t(x)] & 0xFFFFFF);
        EXPECT_LT(uncovered, area.w * area.h / 200) << at << " ms: " << uncovered << " pixels of the window show";
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Every hint's bubble, at the moment it shows, lies clear of the stripes'
// cells (it showed over the bottom stripe's holes as the first hint, about
// placing a shape, pointed at the conveyor): the first shape's hint, the
// god's, the amulets', a coin's and a full stripe's.
TEST_F(LooksTest, EveryHintShowsClearOfTheStripes) {
    StartToMenu();
    PressPlay();
    auto area = StateWidget<k7::CStripeArea>("stripes");
    ASSERT_TRUE(area);
    const Brisk::FRect well = ScreenRect(*area);
    const struct {
        const char* name;
        const char* cause;  // what brings the hint on, after the previous one
    } hints[] = {
        {"first_shape", ""},
        {"first_god", ""},
        {"first_amulet", ""},
        // One stripe, rising alone into the empty well, with a coin on a hole.
        // A coin that came in play may have brought the hint on already: it
        // counts as unseen again.
        {"first_coin",
         "if hint_seen('first_coin') then progress.hints_seen = progress.hints_seen - HINTS.first_coin end"
         " g_area:Clear() add_stripe() play.spawn_timer = -1e9"
         " local s = g_area:GetStripe(0)"
         " for h = 0, s:EnumHoles() - 1 do local hole = s:GetHole(h)"
         "   if hole:Empty() then hole:SetBonus(CBonus(300, 300, 1e6, 'coin')) break end end"},
        {"first_stripe", "play.stripes_filled = 0 stripe_filled(g_area:GetStripe(0))"},
    };
    for (const auto& hint : hints) {
        SCOPED_TRACE(hint.name);
        Run(std::string("close_hint() progress.hint_gap = 0 ") + hint.cause);
        ASSERT_TRUE(StepUntil([&] { return Lua("progress.hint_name") == hint.name; })) << "the hint did not show";
        auto bubble = GameWindow("hint_bubble");
        ASSERT_TRUE(bubble);
        const Brisk::FRect b = ScreenRect(*bubble);
        for (int i = 0; i < area->EnumStripes(); ++i) {
            const Brisk::FRect cells = ScreenRect(*area->GetStripe(unsigned(i))).Intersection(well);
            const Brisk::FRect both = b.Intersection(cells);
            EXPECT_FALSE(cells.width > 0.0f && cells.height > 0.0f && both.width > 0.0f && both.height > 0.0f)
                << "the bubble at " << Text(b) << " covers the stripe at " << Text(cells);
        }
        if (std::string(hint.name) == "first_shape") {
            StepFor(100);
            Screenshot("screenshot_first_hint.png");
        }
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

// An amulet in use shows in the amulet bar at its own shape: the bar is far
// taller than wide, and the round amulet was drawn as a tall oval.
TEST_F(LooksTest, TheAmuletInTheBarKeepsItsShape) {
    PlayWithoutHints();
    ASSERT_EQ(Lua("use_amulet(0) or use_amulet(2) or use_amulet(1)"), "true") << "no amulet could be used";
    auto place = StateWidget<k7::CAmuletPlace>("amulets");
    ASSERT_TRUE(place && place->IsValidAmulet());
    Brisk::DDImage& picture = place->GetColourAmuletImage();
    const int w = picture.GetWidth(), h = picture.GetHeight();
    ASSERT_GT(h, w * 2) << "the bar is not tall";
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((picture.Bits()[y * w + x] >> 24) >= 128) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    ASSERT_LT(left, right) << "nothing of the amulet is drawn";
    EXPECT_NEAR(right - left, bottom - top, 2) << "the round amulet is " << right - left << " x " << bottom - top;
    EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, 1.0) << "not centred in the bar";
    StepFor(600);
    Screenshot("screenshot_amulet_bar.png");
    app->ShutdownGame();
    ExpectNoBoxes();
}

// New players made until the list scrolls: the new player's line at the
// foot of the list, and the scroll thumb at the foot of its trough (it
// stopped short of it until a wheel turn).
TEST_F(LooksTest, ThePlayersThumbFollowsTheListToANewPlayer) {
    StartToMenu();
    Run("show_profiles()");
    for (int i = 1; i <= 11; ++i)
        Run("menus_widget(menus.screen, 'name_edit', ConvertToCEditWidget):SetText('Player " + std::to_string(i) +
            "') on_profiles_create(nil, 'pressed', nil)");
    Step();
    auto list = StateWidget<wv::gui::CListWidget>("players");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->EnumLines(), 12u);
    const float spacing = list->GetLineLabel(0)->GetRect().height;
    const float area = list->GetRect().height - list->GetInsets().top - list->GetInsets().bottom;
    ASSERT_LT(area, 12.0f * spacing) << "the players must not all fit for this test";
    EXPECT_EQ(list->SelectedLine(), 11u);
    EXPECT_NEAR(list->GetOffset(), 12.0f * spacing - area, 0.01f) << "the new player's line is not at the foot";
    const auto& scroll = list->GetScroll();
    ASSERT_TRUE(scroll && scroll->IsVisible());
    const Brisk::FRect trough = scroll->GetBack()->GetRect(), thumb = scroll->GetThumb()->GetRect();
    EXPECT_NEAR(thumb.y + thumb.height, trough.y + trough.height, 1.0f) << "the thumb stops short of the foot";
    Screenshot("screenshot_players_scrolled.png");
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace looks
}  // namespace gametest

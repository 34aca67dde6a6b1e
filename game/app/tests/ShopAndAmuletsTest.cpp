// The shop, the amulets in play and the particles of the game as it ships,
// played headless with the pointer through the root agent: buying spends the
// game's coins and adds the amulet, the game stands still behind the shop
// and goes on after it, a clicked amulet changes the board once a level,
// particles come with bonuses, full stripes and new levels and go again, and
// a saved game keeps the coins and the amulets.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/data/CStringTable.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/board/CHole.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/core/CProfileManager.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CShopButton.h"

namespace gametest {
namespace {

using k7::CShopButton;

class ShopAndAmuletsTest : public PointerGameTest {
protected:
    // Play, until the stripes have come up and the level is being played.
    void PlayToLevel() {
        StartToMenu();
        PressPlay();
        ASSERT_TRUE(StepUntil([&] { return Area()->GetState() == k7::CStripeArea::kPlaying; }));
    }
    std::shared_ptr<k7::CStripeArea> Area() { return StateWidget<k7::CStripeArea>("stripes"); }
    std::shared_ptr<wv::gui::CWidgetComposition> Shop() { return RootWindow("shop_window"); }
    std::shared_ptr<CShopButton> ShopItem(int id) {
        return std::dynamic_pointer_cast<CShopButton>(Shop()->FindWidget("item_" + std::to_string(id)));
    }
    std::shared_ptr<CShopButton> Slot(int id) { return StateWidget<CShopButton>("amulet_" + std::to_string(id)); }
    // A press in the middle of a widget (once it takes presses).
    void Press(const wv::gui::CBaseWidget& widget) {
        AwaitPresses(widget);
        const Brisk::BriskVector2 at = widget.GetAbsPos();
        const Brisk::FRect r = widget.GetRect();
        Click(int(at.x + r.width / 2), int(at.y + r.height / 2));
    }
    // The game screen's "shop" button.
    void OpenShop() {
        Press(*StateWidget<wv::gui::CBaseWidget>("shop"));
        ASSERT_TRUE(Step());
        ASSERT_TRUE(Shop()) << "the shop did not open";
    }
    void PressBack() {
        Press(*Shop()->FindWidget("back"));
        ASSERT_TRUE(StepUntil([&] { return !Shop(); }, 10)) << "Back did not close the shop";
    }
    int FreeHoles() {
        int free = 0;
        for (int i = 0; i < Area()->EnumStripes(); ++i)
            for (const auto& hole : Area()->GetStripe(unsigned(i))->GetHoles()) free += hole->Empty();
        return free;
    }
    // The live particles of the effect widget with that id (0 when it is gone).
    int Particles(const std::string& id) {
        auto widget = std::dynamic_pointer_cast<wv::gui::CParticleWidget>(Game()->FindWidget(id));
        int count = 0;
        if (widget)
            for (const auto& node : widget->GetParticleNodes())
                if (!node->IsDead()) count += 1 + node->GetParticleNumber();
        return count;
    }
    static std::string Text(int id) { return wv::gui::CStringTable::Instance().GetString(id); }
    // The pointer moved onto the middle of a widget.
    void Point(const wv::gui::CBaseWidget& widget) {
        const Brisk::BriskVector2 at = widget.GetAbsPos();
        const Brisk::FRect r = widget.GetRect();
        app->GetRootAgent()->MouseMove(int(at.x + r.width / 2), int(at.y + r.height / 2));
    }
    std::string Lua(const std::string& expression) {
        EXPECT_EQ(app->Run("lua_value = tostring(" + expression + ")"), "") << expression;
        return app->Global("lua_value");
    }
};

// Coins set on the game's player buy an amulet in the shop; a dearer one is
// refused; pointing at any item, owned or too dear, tells what it does; the
// game stands still behind the shop and goes on after "Back"; the bought
// amulet shows in the side panel, and a saved game read back by "Continue"
// keeps the coins, the amulets and which ones were used, and draws the slots
// as before: framed, in colour while usable.
TEST_F(ShopAndAmuletsTest, ShopSpendsTheCoinsOnAnAmuletAndSavedGamesKeepThem) {
    PlayToLevel();
    k7::CPlayer& player = Game()->GetPlayer();
    player.SetCoins(50);
    EXPECT_FALSE(Slot(4)->IsVisible()) << "the feather is not owned yet";
    OpenShop();
    EXPECT_TRUE(Game()->IsPaused());
    EXPECT_FALSE(Game()->IsEnabled());

    // The owned amulets show bought, the others are offered at their price.
    for (int id = 0; id < 3; ++id) EXPECT_EQ(ShopItem(id)->GetState(), CShopButton::kBought) << id;
    EXPECT_EQ(ShopItem(3)->GetState(), CShopButton::kNormal);
    EXPECT_EQ(ShopItem(4)->GetState(), CShopButton::kNormal);
    EXPECT_EQ(ShopItem(4)->GetRect().width, 120.0f) << "the shop button is one cell of its five-cell sheet";
    auto label = [&](const std::string& id) {
        return std::dynamic_pointer_cast<wv::gui::CLabelWidget>(Shop()->FindWidget(id))->GetText();
    };
    EXPECT_EQ(label("name_4"), "Feather");
    EXPECT_EQ(label("price_4"), "25 coins");
    EXPECT_EQ(label("about"), Text(155));
    for (int id : {0, 3}) {
        Point(*ShopItem(id));
        EXPECT_EQ(label("about"), Text(156 + id)) << "pointing at item " << id;
    }
    EXPECT_EQ(player.GetCoins(), 50) << "pointing buys nothing";

    // Nothing moves behind the shop: neither the board nor the rules' clock.
    const Brisk::BriskVector2 shape = StateWidget<k7::CPipeline>("pipeline")->GetShape(0)->GetAbsPos();
    const std::string clock = Lua("play.spawn_timer");
    for (int i = 0; i < 100; ++i) ASSERT_TRUE(Step());
    EXPECT_EQ(Lua("play.spawn_timer"), clock);
    EXPECT_EQ(StateWidget<k7::CPipeline>("pipeline")->GetShape(0)->GetAbsPos().x, shape.x);

    // The feather (25) is bought; the lotus (40) is then too dear.
    Press(*ShopItem(4));
    EXPECT_EQ(player.GetCoins(), 25);
    EXPECT_TRUE(player.IsBoughtAmulet(4));
    EXPECT_EQ(ShopItem(4)->GetState(), CShopButton::kBought);
    EXPECT_EQ(ShopItem(3)->GetState(), CShopButton::kDisabled);
    EXPECT_EQ(label("coins"), "Coins: 25");
    Press(*ShopItem(3));
    EXPECT_EQ(player.GetCoins(), 25);
    EXPECT_FALSE(player.IsBoughtAmulet(3));
    EXPECT_EQ(label("status"), "Not enough coins.") << "the line above it ends with a full stop";
    Press(*ShopItem(4));
    EXPECT_EQ(player.GetCoins(), 25) << "a bought item is not sold twice";
    EXPECT_EQ(label("status"), "") << "the refusal was about the lotus, not the owned feather";
    EXPECT_EQ(label("about"), Text(160));
    // The picture: the too dear lotus pointed at, not pressed, described.
    Point(*ShopItem(3));
    ASSERT_TRUE(Step());
    EXPECT_EQ(label("about"), Text(159));
    EXPECT_EQ(label("status"), "");
    Screenshot("screenshot_shop.png");

    // Back: the game goes on, the feather is in its slot.
    PressBack();
    EXPECT_FALSE(Game()->IsPaused());
    EXPECT_TRUE(Game()->IsEnabled());
    EXPECT_TRUE(Slot(4)->IsVisible());
    EXPECT_EQ(Lua("ConvertToCLabelWidget(g_game:GetWidget('coins')):GetText()"), "Coins: 25");
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(Step());
    EXPECT_NE(Lua("play.spawn_timer"), clock) << "the game does not go on after the shop";

    // A hint bubble showing over the side panel stays click-through when
    // the shop gives the game its input back.
    const auto bubble = GameWindow("hint_bubble");
    ASSERT_TRUE(bubble) << "the god's hint shows over the amulet slots";
    EXPECT_FALSE(bubble->IsEnabled());

    // The ankh is used, then the game is left by "Menu" and continued.
    Press(*Slot(0));
    ASSERT_EQ(Slot(0)->GetState(), CShopButton::kDisabled);
    PressMenu();
    ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") != nullptr; }));
    Click(400, 343);
    ASSERT_TRUE(StepUntil([&] { return Game() != nullptr; })) << "Continue did not bring the game back";
    EXPECT_EQ(Game()->GetPlayer().GetCoins(), 25);
    EXPECT_TRUE(Game()->GetPlayer().IsBoughtAmulet(4));
    EXPECT_EQ(Lua("play.amulets_used"), "1");
    EXPECT_EQ(Slot(0)->GetState(), CShopButton::kDisabled) << "used this level, also after Continue";
    EXPECT_TRUE(Slot(4)->IsVisible());
    EXPECT_EQ(Slot(1)->GetState(), CShopButton::kNormal);
    ASSERT_TRUE(Step());
    for (int id : {0, 1}) {
        SCOPED_TRACE(id);
        const auto& frame = Slot(id)->GetStatePicture(Slot(id)->GetState());
        EXPECT_TRUE(frame->IsVisible());
        EXPECT_NE(frame->GetImage().GetImagePointer(), nullptr) << "the slot's frame is drawn";
        EXPECT_EQ(Slot(id)->GetFrontPicture(1)->GetImage().GetColor().alpha, id == 0 ? 0 : 255)
            << "grey once used, in colour while usable";
    }

    // Opened by a script (the end of a level): its "Back" runs the script's function.
    ASSERT_EQ(app->Run("closed = false open_shop(function() closed = true end)"), "");
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Shop());
    EXPECT_EQ(app->Global("closed"), "false");
    PressBack();
    EXPECT_EQ(app->Global("closed"), "true");
    EXPECT_FALSE(Game()->IsPaused());
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Coins exactly the price reach: the lotus (40) is offered and bought with
// 40 coins, which leaves none for the feather (25).
TEST_F(ShopAndAmuletsTest, CoinsEqualToThePriceBuyTheAmulet) {
    PlayToLevel();
    k7::CPlayer& player = Game()->GetPlayer();
    player.SetCoins(40);
    OpenShop();
    EXPECT_EQ(ShopItem(3)->GetState(), CShopButton::kNormal);
    Press(*ShopItem(3));
    EXPECT_TRUE(player.IsBoughtAmulet(3));
    EXPECT_EQ(player.GetCoins(), 0);
    EXPECT_EQ(ShopItem(3)->GetState(), CShopButton::kBought);
    EXPECT_EQ(ShopItem(4)->GetState(), CShopButton::kDisabled);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// Each owned amulet, clicked, changes the board at once and then stays
// used until the next level: the ankh stops the stripes, the scarab sets a
// piece, the eye makes the holes of the next shape glow, the lotus doubles
// the next full stripe. The bar shows the amulet in use. A full stripe and a
// won bonus bring particles, which are gone after their life.
TEST_F(ShopAndAmuletsTest, AmuletsChangeTheBoardOnceALevelAndParticlesComeAndGo) {
    PlayToLevel();
    auto place = StateWidget<k7::CAmuletPlace>("amulets");
    ASSERT_TRUE(place);
    EXPECT_FALSE(Slot(3)->IsVisible());

    Press(*Slot(0));  // ankh
    EXPECT_TRUE(Area()->IsPaused());
    EXPECT_EQ(place->GetAmuletImage(), "IMAGE_AMULET_ANKH");
    EXPECT_GT(place->GetScore(), 0.0f);
    EXPECT_EQ(Slot(0)->GetState(), CShopButton::kDisabled);

    const int free = FreeHoles();
    const int score = Game()->GetPlayer().GetGlobalScore();
    Press(*Slot(1));  // scarab
    EXPECT_EQ(FreeHoles(), free - 1);
    EXPECT_EQ(Game()->GetPlayer().GetGlobalScore(), score + 10);
    Press(*Slot(1));
    EXPECT_EQ(FreeHoles(), free - 1) << "once a level";

    Press(*Slot(2));  // eye
    EXPECT_TRUE(Area()->IsFlashing());
    EXPECT_EQ(Area()->GetFlashID(), std::stoi(Lua("next_fitting_shape_id()")));
    EXPECT_GT(Area()->CountFreeHoles(Area()->GetFlashID()), 0);

    // The lotus, given to the player: the next full stripe scores double.
    Game()->GetPlayer().AddAmulet(3);
    ASSERT_EQ(app->Run("amulets_refresh()"), "");
    ASSERT_TRUE(Slot(3)->IsVisible());
    Press(*Slot(3));
    ASSERT_EQ(Lua("play.lotus"), "1");
    // The level's last stripe is filled: through the rules' own function.
    const int before = Game()->GetPlayer().GetGlobalScore();
    ASSERT_EQ(app->Run("play.stripes_filled = level_row(1).stripes - 1 stripe_filled(g_area:GetStripe(0))"), "");
    EXPECT_EQ(Game()->GetPlayer().GetGlobalScore(), before + 100);
    EXPECT_EQ(Game()->GetPlayer().GetLevel(), 2);
    EXPECT_EQ(Lua("play.lotus"), "0");
    for (int id : {0, 1, 2, 3}) EXPECT_EQ(Slot(id)->GetState(), CShopButton::kNormal) << "a new level: " << id;
    EXPECT_GT(Particles("stripe_particles"), 0);
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(Step());
    Screenshot("screenshot_amulets.png");
    ASSERT_TRUE(StepUntil([&] {
        return !Game()->FindWidget("stripe_particles") && !Game()->FindWidget("level_particles");
    }, 300)) << "the particles outlive their life";

    // A bonus won on a hole: a coin flies to the coins label.
    ASSERT_EQ(app->Run(R"(
        local stripe, free = fullest_stripe()
        bonus_hole, bonus_stripe = free[1], stripe
        bonus_hole:SetBonus(CBonus(0, 300, 8000, "coin")))"), "");
    ASSERT_TRUE(StepUntil([&] { return Lua("bonus_hole:GetBonus():IsEnabled()") == "true"; }, 100));
    const int coins = Game()->GetPlayer().GetCoins();
    ASSERT_EQ(app->Run(R"(
        local id = bonus_hole:GetShapeID()
        g_cursor:SetShape(CShape(id, shape_color(id)))
        on_insert_shape_in_stripe(bonus_stripe, bonus_hole))"), "");
    EXPECT_EQ(Game()->GetPlayer().GetCoins(), coins + 5);  // "coins_per_bonus"
    EXPECT_GT(Particles("coin_particles"), 0);
    ASSERT_TRUE(StepUntil([&] { return !Game()->FindWidget("coin_particles"); }, 200));
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The scarab sets its piece into the stripe with the fewest free holes. On
// the board in play, with the first stripe filled whole and the second but
// for two holes, the piece goes into the second. The choice, on boards of holes
// empty ("e"), filled ("f") and marked ("m", not free): the first stripe of
// the fewest free holes, none on a board without a free hole.
TEST_F(ShopAndAmuletsTest, TheScarabSetsItsPieceInTheFullestStripe) {
    PlayToLevel();
    ASSERT_GE(Area()->EnumStripes(), 3);
    ASSERT_EQ(app->Run(R"(
        function free_holes()
            local counts = {}
            for i = 0, g_area:EnumStripes() - 1 do
                local stripe, n = g_area:GetStripe(i), 0
                for h = 0, stripe:EnumHoles() - 1 do
                    local hole = stripe:GetHole(h)
                    if hole:Empty() and not hole:IsMarked() then n = n + 1 end
                end
                counts[#counts + 1] = n
            end
            return table.concat(counts, " ")
        end
        -- Fills free holes of stripe i until `left` are free.
        function fill(i, left)
            local stripe, free = g_area:GetStripe(i), {}
            for h = 0, stripe:EnumHoles() - 1 do
                local hole = stripe:GetHole(h)
                if hole:Empty() and not hole:IsMarked() then free[#free + 1] = hole end
            end
            for k = 1, #free - left do
                local id = free[k]:GetShapeID()
                free[k]:InsertShape(CShape(id, shape_color(id)))
            end
        end)"),
              "");
    const std::string before = Lua("free_holes()");
    ASSERT_EQ(app->Run("fill(0, 0) fill(1, 2)"), "");
    std::string counts = Lua("free_holes()");
    ASSERT_EQ(counts.substr(0, 4), "0 2 ") << before << " -> " << counts;
    ASSERT_GT(std::stoi(counts.substr(4)), 2) << counts;
    const int score = Game()->GetPlayer().GetGlobalScore();
    Press(*Slot(1));
    EXPECT_EQ(Lua("free_holes()"), "0 1 " + counts.substr(4));
    EXPECT_EQ(Game()->GetPlayer().GetGlobalScore(), score + 10);

    ASSERT_EQ(app->Run(R"(
        -- A board of stripes of holes as texts of "e", "f" and "m".
        function board(stripes)
            local area = {}
            function area:EnumStripes() return #stripes end
            function area:GetStripe(i)
                local text, stripe = stripes[i + 1], {index = i}
                function stripe:EnumHoles() return #text end
                function stripe:GetHole(h)
                    local c = text:sub(h + 1, h + 1)
                    return {Empty = function() return c ~= "f" end, IsMarked = function() return c == "m" end}
                end
                return stripe
            end
            return area
        end
        function chosen(stripes)
            local real = g_area
            g_area = board(stripes)
            local ok, stripe, free = pcall(fullest_stripe)
            g_area = real
            if not ok then return "error: " .. stripe end
            return stripe and (stripe.index .. ":" .. #free) or "none"
        end)"),
              "");
    const struct {
        const char* stripes;
        const char* chosen;
    } cases[] = {
        {"'eee', 'fef', 'fee'", "1:1"},
        {"'fef', 'fee', 'eee'", "0:1"},
        {"'eee', 'fee', 'ffe'", "2:1"},
        {"'fff', 'eef', 'eee'", "1:2"},
        {"'eef', 'efe', 'eee'", "0:2"},
        {"'eem', 'eef', 'mme'", "2:1"},
        {"'ffe', 'mmm', 'fff'", "0:1"},
        {"'fff', 'fmf'", "none"},
        {"", "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(Lua("chosen({" + std::string(c.stripes) + "})"), c.chosen) << c.stripes;
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The feather fills the conveyor with shapes that fit a free hole: on a
// board where only the holes of one kind are free, every shape is of that
// kind. On a board without a free hole it does nothing and stays unused.
TEST_F(ShopAndAmuletsTest, TheFeatherBringsOnlyShapesThatFitAFreeHole) {
    PlayToLevel();
    ASSERT_EQ(app->Run(R"(
        -- Fills every free hole but those of kind `kept`.
        function fill_but(kept)
            for i = 0, g_area:EnumStripes() - 1 do
                local stripe = g_area:GetStripe(i)
                for h = 0, stripe:EnumHoles() - 1 do
                    local hole = stripe:GetHole(h)
                    local id = hole:GetShapeID()
                    if hole:Empty() and id ~= kept then hole:InsertShape(CShape(id, shape_color(id))) end
                end
            end
        end
        function conveyor()
            local ids = {}
            for i = 0, g_pipeline:EnumShapes() - 1 do ids[#ids + 1] = g_pipeline:GetShape(i):GetShapeID() end
            return table.concat(ids, " ")
        end
        for i = g_area:EnumStripes() - 1, 0, -1 do
            local stripe = g_area:GetStripe(i)
            for h = 0, stripe:EnumHoles() - 1 do
                if stripe:GetHole(h):Empty() then kept = stripe:GetHole(h):GetShapeID() end
            end
        end
        fill_but(kept)
        g_player:AddAmulet(4)
        amulets_refresh())"),
              "");
    const std::string kept = Lua("kept");
    ASSERT_GT(std::stoi(Lua("g_area:CountFreeHoles(kept)")), 0);
    ASSERT_EQ(Lua("g_cursor:GetShape() == nil"), "true");
    Press(*Slot(4));
    EXPECT_EQ(Slot(4)->GetState(), CShopButton::kDisabled);
    std::string expected = kept;
    for (int i = 1; i < 8; ++i) expected += " " + kept;  // "pipeline_size"
    EXPECT_EQ(Lua("conveyor()"), expected);

    ASSERT_EQ(app->Run("fill_but(-1) play.amulets_used = 0 amulets_refresh()"), "");
    ASSERT_EQ(FreeHoles(), 0);
    Press(*Slot(4));
    EXPECT_EQ(Lua("conveyor()"), expected);
    EXPECT_EQ(Lua("amulet_used(4)"), "false");
    EXPECT_NE(Slot(4)->GetState(), CShopButton::kDisabled);
    app->ShutdownGame();
    ExpectNoBoxes();
}

// The burst of a full stripe at the very bottom of the well: every spark,
// thrown up or sideways and pulled down, stays inside the well (a spark is
// 24 px, its position its middle) for every frame of its life. A few seeds,
// so that flat, slow throws come up.
TEST_F(ShopAndAmuletsTest, TheSparksOfTheBottomStripeStayInsideTheWell) {
    PlayToLevel();
    const Brisk::FRect well = ScreenRect(*Area());
    for (int seed = 1; seed <= 4; ++seed) {
        ASSERT_EQ(app->Run("math.randomseed(" + std::to_string(seed) + R"()
            local at, r = g_area:GetAbsPos(), g_area:GetRect()
            particles_stripe_burst({
                GetAbsPos = function() return {x = at.x, y = at.y + r.mHeight - 64} end,
                GetRect = function() return {mWidth = r.mWidth, mHeight = 64} end})
        )"), "");
        int frames = 0;
        for (;;) {
            auto widget = std::dynamic_pointer_cast<wv::gui::CParticleWidget>(Game()->FindWidget("stripe_particles"));
            if (!widget) break;
            const Brisk::BriskVector2 origin = widget->GetAbsPos();
            for (const auto& node : widget->GetParticleNodes()) {
                if (node->IsDead()) continue;
                const float x = origin.x + node->GetPosition().x, y = origin.y + node->GetPosition().y;
                ASSERT_GE(x - 12, well.x) << "seed " << seed << ", frame " << frames;
                ASSERT_LE(x + 12, well.x + well.width) << "seed " << seed << ", frame " << frames;
                ASSERT_GE(y - 12, well.y) << "seed " << seed << ", frame " << frames;
                ASSERT_LE(y + 12, well.y + well.height) << "seed " << seed << ", frame " << frames;
            }
            ASSERT_LT(++frames, 200) << "the sparks outlive their life";
            ASSERT_TRUE(Step());
        }
    }
    app->ShutdownGame();
    ExpectNoBoxes();
}

}  // namespace
}  // namespace gametest

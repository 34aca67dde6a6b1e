// What a saved game may make, and what the game saves reading back.
//
// Saved games written on purpose, every value in its range, that ask for
// more than a game holds (life scenes of the largest size with their
// snapshots, stripes with their grey copies, a long text wrapped at a width
// of one pixel, more widgets and particles than any screen has, pictures
// mirrored, turned, see-through or grown by their actions, stripes out of
// the stripe area), and particle actions whose own values lie out of range:
// each is refused like a damaged file, with one box, the file set aside and
// the game in play kept. The files are made by the game's own writer from
// the game in play, with the crafted widgets on its screen for the moment of
// the save.
//
// Honest saved games, written at every moment the game saves at the top of
// the game, windows closing included, use well under the budget, and read
// back and save again.
//
// The other way round, every saved game the game can write reads back:
// each crafted seed of the saved-game fuzz target (one per widget class),
// and particles and stripes whose motion, every value in range, carries
// them beyond the ranges while the game plays, are played, saved through
// Menu and read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/SavedGameBudget.h"
#include "engine/graphics/ImageFiles.h"
#include "engine/services/FlashWidget.h"
#include "framework/graphics/CFadeAction.h"
#include "framework/graphics/CLuaEmitter.h"
#include "framework/graphics/CMaskMoveAction.h"
#include "framework/graphics/CMoveAction.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CRotateAction.h"
#include "framework/graphics/CShapeAmuletMoveAction.h"
#include "framework/gui/widgets/CFlashWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "framework/lua/CLua.h"
#include "game/app/CAppState.h"
#include "game/app/CApplication.h"
#include "game/app/CLuaLayerWidget.h"
#include "game/app/tests/PointerGameTest.h"
#include "game/core/CProfileManager.h"
#include "game/board/CBonus.h"
#include "game/board/CCursor.h"
#include "game/board/CHole.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/core/ArchiveFile.h"
#include "game/fuzz/FuzzGameData.h"
#include "game/fuzz/SavedGamePlay.h"
#include "game/lua/GameLuaApi.h"
#include "game/progress/CLifeScene.h"
#include "platform/WindowMessages.h"

namespace gametest {
namespace {

namespace fs = std::filesystem;
using Brisk::saved::Budget;
using WidgetPtr = std::shared_ptr<wv::gui::CBaseWidget>;
using Brisk::BriskVector2;

const fs::path kSeedDir = fs::path(BRISK_SOURCE_DIR) / "game/fuzz/corpus/savegame";

std::string SeedBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Writes the signature and header of a PNG picture of `width` x `height`
// (each a multiple of 256 below 65536), and no pixels.
void WriteBigPictureHeader(const std::string& path, int width, int height) {
    const unsigned char header[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                    0, 0, (unsigned char)(width >> 8), 0, 0, 0, (unsigned char)(height >> 8), 0,
                                    8, 6, 0, 0, 0};
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
}

// A particle widget whose one node holds `action` (not started: it only has
// to be saved).
std::shared_ptr<wv::gui::CParticleWidget> ParticlesWith(const wv::graphics::ParticleActionPtr& action) {
    auto node = std::make_shared<wv::graphics::CParticleNode>();
    node->AddAction(action);
    auto particles = std::make_shared<wv::gui::CParticleWidget>("crafted", 10);
    particles->AddParticleNode(node);
    return particles;
}

class SavedGameBudgetTest : public PointerGameTest {
protected:
    // Saves the game in play as "saves\crafted" with `widgets` on its
    // screen, then takes them off again.
    void SaveWith(const std::vector<WidgetPtr>& widgets) {
        const std::shared_ptr<k7::CGame> game = Game();
        for (const WidgetPtr& widget : widgets) game->AddWidget(widget);
        app->SaveUnchecked("saves\\crafted");
        for (const WidgetPtr& widget : widgets) game->RemoveWidget(widget.get());
        ASSERT_TRUE(Step());
        ASSERT_TRUE(fs::exists("saves/crafted"));
    }
    void ExpectRefused(const std::string& fault) { ExpectSavedGameRefused("saves\\crafted", fault); }
    // The current player's saved game.
    static std::string SaveName() {
        return "saves\\" + std::to_string(k7::CProfileManager::Instance().GetCurrentProfile()->GetSaveFileNum());
    }
    static std::string Beyond(Budget::Kind kind, const char* what) {
        return "the saved game makes more than a game holds (more than " + std::to_string(Budget::kLimits[kind]) +
               " " + what + ", room for play included)";
    }
};

// More than a game holds, every value in its range: the reading stops at the
// budget, before the pictures are made or the text is laid out.
TEST_F(SavedGameBudgetTest, SavedGamesBeyondTheBudgetAreRefused) {
    StartToMenu();
    PressPlay();
    // Snapshots are asked for by the flags, taken at a size of 0 here: the
    // crafted file asks for them at the largest size.
    auto cachedScene = [] {
        auto scene = std::make_shared<k7::CLifeScene>();
        scene->CacheImage(true);
        scene->Resize(4096.0f, 4096.0f);
        return scene;
    };
    auto greyStripe = [] {
        auto stripe = std::make_shared<k7::CStripe>(100);
        stripe->StartGrayEffect(1000.0f);
        stripe->Resize(2048.0f, 2048.0f);
        return stripe;
    };
    auto label = [](size_t length, int flags, float width) {
        auto text = std::make_shared<wv::gui::CLabelWidget>(wv::gui::CFont("FONT_BODY"), std::string(length, 'x'),
                                                            flags, "long", 0);
        text->Resize(width, 600.0f);
        return text;
    };
    // Widgets in boxes of a hundred, as a screen holds them.
    auto manyWidgets = [](size_t count) {
        std::vector<WidgetPtr> boxes;
        for (size_t made = 0; made < count; made += 100) {
            auto box = std::make_shared<wv::gui::CWidgetComposition>("box", 0);
            for (int i = 0; i < 100; ++i) box->AddWidget(std::make_shared<k7::CLuaLayerWidget>("layer", 0));
            boxes.push_back(box);
        }
        return boxes;
    };
    auto manyActions = [](size_t count) {
        auto node = std::make_shared<wv::graphics::CParticleNode>();
        for (size_t i = 0; i < count; ++i) node->AddAction(std::make_shared<wv::graphics::CMoveAction>());
        auto particles = std::make_shared<wv::gui::CParticleWidget>("crafted", 10);
        particles->AddParticleNode(node);
        return std::vector<WidgetPtr>{particles};
    };
    auto movies = [](size_t count, const char* movie) {
        std::vector<WidgetPtr> widgets;
        for (size_t i = 0; i < count; ++i) widgets.push_back(std::make_shared<wv::gui::CFlashWidget>(movie, "movie", 0));
        return widgets;
    };
    auto fullScreenPictures = [](size_t count) {
        std::vector<WidgetPtr> widgets;
        for (size_t i = 0; i < count; ++i)
            widgets.push_back(std::make_shared<wv::gui::CImageWidget>("IMAGE_GAME_BACK", "picture", 0));
        return widgets;
    };
    // Eternal particles of `image`, drawn `side` pixels large when `side` is set.
    auto particles = [](size_t count, const char* image, float side) {
        auto widget = std::make_shared<wv::gui::CParticleWidget>("crafted", 10);
        for (size_t i = 0; i < count; ++i) {
            auto node = std::make_shared<wv::graphics::CParticleNode>(nullptr, true);
            node->SetImage(image);
            if (side > 0.0f) node->SetSize(BriskVector2(side, side));
            widget->AddParticleNode(node);
        }
        return std::vector<WidgetPtr>{widget};
    };
    // Whole-screen pictures turned by `angle`, at `scale`, tinted `alpha`
    // see-through.
    auto screens = [](size_t count, float angle, int alpha, float scale) {
        std::vector<WidgetPtr> widgets;
        for (size_t i = 0; i < count; ++i) {
            auto widget = std::make_shared<wv::gui::CImageWidget>("IMAGE_GAME_BACK", "picture", 0);
            wv::gui::CImage& picture = widget->GetImage();
            picture.Resize(800, 600);
            picture.SetAngle(angle);
            picture.SetScale(scale);
            picture.SetColor(Brisk::Color(255, 255, 255, alpha));
            widget->Resize(800.0f, 600.0f);
            widgets.push_back(widget);
        }
        return widgets;
    };
    // Stars that a scale action grows from 1 to 64 once play goes on.
    auto growingStars = [](size_t count) {
        auto widget = std::make_shared<wv::gui::CParticleWidget>("crafted", 10);
        for (size_t i = 0; i < count; ++i) {
            auto node = std::make_shared<wv::graphics::CParticleNode>(nullptr, true);
            node->SetImage("IMAGE_STAR");
            node->AddAction(std::make_shared<wv::graphics::CScaleAction>(1.0f, 64.0f));
            widget->AddParticleNode(node);
        }
        return std::vector<WidgetPtr>{widget};
    };
    // Hidden stripes in the game screen, and more in the cursor, which holds
    // only a shape in play.
    std::shared_ptr<k7::CCursor> cursor = StateWidget<k7::CCursor>("cursor");
    ASSERT_TRUE(cursor);
    std::vector<WidgetPtr> inCursor;
    auto hiddenStripes = [&](size_t inScreen, size_t inTheCursor) {
        auto stripe = [] {
            auto made = std::make_shared<k7::CStripe>(100);
            made->Hide(true);
            return made;
        };
        std::vector<WidgetPtr> stripes;
        for (size_t i = 0; i < inScreen; ++i) stripes.push_back(stripe());
        for (size_t i = 0; i < inTheCursor; ++i) {
            inCursor.push_back(stripe());
            cursor->AddWidget(inCursor.back());
        }
        return stripes;
    };
    const struct {
        const char* what;
        std::function<std::vector<WidgetPtr>()> widgets;
        std::string fault;
    } cases[] = {
        {"two life scenes of 4096 x 4096 with their snapshots", [&] { return std::vector<WidgetPtr>{cachedScene(), cachedScene()}; },
         Beyond(Budget::kPixels, "pixels of pictures")},
        {"more life scenes than a game shows",
         [&] {
             std::vector<WidgetPtr> scenes;
             for (uint64_t i = 0; i <= Budget::kLimits[Budget::kScenes]; ++i)
                 scenes.push_back(std::make_shared<k7::CLifeScene>());
             return scenes;
         },
         Beyond(Budget::kScenes, "life scenes")},
        {"four stripes of 2048 x 2048 turning grey",
         [&] { return std::vector<WidgetPtr>{greyStripe(), greyStripe(), greyStripe(), greyStripe()}; },
         Beyond(Budget::kPixels, "pixels of pictures")},
        {"more stripes than a well holds",
         [&] {
             std::vector<WidgetPtr> stripes;
             for (uint64_t i = 0; i <= Budget::kLimits[Budget::kStripes]; ++i)
                 stripes.push_back(std::make_shared<k7::CStripe>(100));
             return stripes;
         },
         Beyond(Budget::kStripes, "stripes")},
        {"a label wrapped at a width of one pixel",
         [&] { return std::vector<WidgetPtr>{label(1000, wv::gui::CLabelWidget::wrap_text, 1.0f)}; },
         Beyond(Budget::kLines, "lines of text")},
        {"a label of 2 MB", [&] { return std::vector<WidgetPtr>{label(2 << 20, 0, 400.0f)}; },
         Beyond(Budget::kText, "bytes of text")},
        {"more widgets than a screen holds", [&] { return manyWidgets(Budget::kLimits[Budget::kWidgets]); },
         Beyond(Budget::kWidgets, "widgets")},
        {"more particle actions than a screen runs", [&] { return manyActions(Budget::kLimits[Budget::kParticles]); },
         Beyond(Budget::kParticles, "particles")},
        {"a hundred movies standing in with the game's background", [&] { return movies(100, "images\\game_back.swf"); },
         Beyond(Budget::kPixels, "pixels of pictures")},
        {"sixteen cached life scenes of 1240 x 1240",
         [&] {
             std::vector<WidgetPtr> scenes;
             for (int i = 0; i < 16; ++i) {
                 auto scene = std::make_shared<k7::CLifeScene>();
                 scene->CacheImage(true);
                 scene->Resize(1240.0f, 1240.0f);
                 scenes.push_back(scene);
             }
             return scenes;
         },
         Beyond(Budget::kPixels, "pixels of pictures")},
        {"a thousand pictures of the whole screen", [&] { return fullScreenPictures(1000); },
         Beyond(Budget::kDrawn, "pixels drawn at each frame")},
        {"two thousand particles of 4096 x 4096", [&] { return particles(2000, "IMAGE_GAME_BACK", 4096.0f); },
         Beyond(Budget::kDrawn, "pixels drawn at each frame")},
        {"9800 particles", [&] { return particles(9800, "IMAGE_STAR", 0.0f); },
         Beyond(Budget::kParticles, "particles")},
        {"a thousand mirrored pictures of the whole screen", [&] { return screens(1000, 0.0f, 255, -1.0f); },
         Beyond(Budget::kDrawn, "pixels drawn at each frame")},
        {"three screens turned half a radian at half transparency", [&] { return screens(3, 0.5f, 128, 1.0f); },
         Beyond(Budget::kDrawn, "pixels drawn at each frame")},
        {"240 stars that grow to 64 times their size", [&] { return growingStars(240); },
         Beyond(Budget::kDrawn, "pixels drawn at each frame")},
        {"14 hidden stripes in the game screen and 7 in the cursor", [&] { return hiddenStripes(14, 7); },
         Beyond(Budget::kStripes, "stripes")},
        {"200 bonuses, each over its turning glow",
         [&] {
             std::vector<WidgetPtr> bonuses;
             for (int i = 0; i < 200; ++i) bonuses.push_back(std::make_shared<k7::CBonus>(0.0f, 0.0f, 1.0e6f, "coin"));
             return bonuses;
         },
         Beyond(Budget::kDrawn, "pixels drawn at each frame")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveWith(c.widgets());
        for (const WidgetPtr& stripe : inCursor) cursor->RemoveWidget(stripe.get());
        inCursor.clear();
        ExpectRefused(c.fault);
    }
    app->ShutdownGame();
}

// Movies whose still pictures are never decoded: one in the players' folder,
// where anyone can put a picture of any size (no picture is read from
// there), and ones larger than a movie's place on a side, wide or tall (a
// header of 8192 x 4096 or 1024 x 8192 alone, files that small that would
// decode to 128 MB and 32 MB). They cost nothing: the file is read and
// played, and they show nothing.
TEST_F(SavedGameBudgetTest, MoviesWhoseStillsAreNeverDecodedCostNothing) {
    StartToMenu();
    PressPlay();
    ImageLib::Image picture;
    ASSERT_TRUE(picture.Allocate(64, 32));
    ASSERT_TRUE(ImageLib::WritePngFile("saves/big.png", &picture));
    WriteBigPictureHeader("images/wide_still.png", 8192, 4096);
    WriteBigPictureHeader("images/tall_still.png", 1024, 8192);
    for (const char* name : {"saves\\big.swf", "images\\wide_still.swf", "images\\tall_still.swf"}) {
        SCOPED_TRACE(name);
        std::vector<WidgetPtr> movies;
        for (int i = 0; i < 20; ++i) {
            auto movie = std::make_shared<wv::gui::CFlashWidget>(name, "movie", 0);
            movie->Resize(200.0f, 100.0f);
            movies.push_back(movie);
        }
        SaveWith(movies);
        const size_t before = boxes.Count();
        app->LoadState("saves\\crafted");
        StepFor(500);
        EXPECT_EQ(boxes.Count(), before);
        std::vector<WidgetPtr> found;
        int shown = 0;
        for (const WidgetPtr& child : Game()->GetChildren()) {
            if (auto movie = std::dynamic_pointer_cast<wv::gui::CFlashWidget>(child)) {
                found.push_back(movie);
                shown += movie->GetEngineWidget().GetStandIn() != nullptr;
            }
        }
        EXPECT_EQ(found.size(), 20u);
        EXPECT_EQ(shown, 0);
        for (const WidgetPtr& movie : found) Game()->RemoveWidget(movie.get());
        ASSERT_TRUE(Step());
    }
    app->ShutdownGame();
}

// What honest saved games use of the budget, saved at the top of the game:
// the last row of the levels' table (level 40), every amulet bought, the
// well full, at each moment the game saves: a won level (its life scene),
// the life scene's Continue and the shop's Back each followed by Space
// before the next update (the windows closing, the shop under the pause, the
// next level's celebration flying with a stripe burst and coin sparkles),
// the shop over the full well, the next level's start, the pause, and play
// with sparks and coins in flight. The level is won with stripes bursting
// and coins flying, whose sparks the life scene and the shop still; after
// Back more stripes burst, more coins fly and a hint shows over the
// conveyor, before Space. Each is continued, played on for a while and left
// with Escape, and that save reads back too; so do the shipped demo's saved
// game and the seeds of every widget class. What passes in each fits the
// room kept for play (so that a game that was read writes saves that read),
// and what each asks for stays within two thirds of every limit.
TEST_F(SavedGameBudgetTest, HonestSavedGamesStayWellWithinTheBudget) {
    uint64_t used[Budget::kKinds] = {}, passing[Budget::kKinds] = {}, demand[Budget::kKinds] = {};
    auto note = [&](const std::string& where, const Budget& budget) {
        std::string line = "budget used (passing, asked) by " + where + ":";
        for (int k = 0; k < Budget::kKinds; ++k) {
            const Budget::Kind kind = Budget::Kind(k);
            used[k] = std::max(used[k], budget.Used(kind));
            passing[k] = std::max(passing[k], budget.Passing(kind));
            demand[k] = std::max(demand[k], budget.Demand(kind));
            line += " " + std::to_string(budget.Used(kind)) + " (" + std::to_string(budget.Passing(kind)) + ", " +
                    std::to_string(budget.Demand(kind)) + ")";
            EXPECT_LE(budget.Passing(kind), Budget::kRoomForPlay[kind])
                << where << ", kind " << k << ": play makes more than the room kept for it";
        }
        std::printf("%s\n", line.c_str());
    };
    // Reads a saved game as the game does and notes what it used.
    auto readArchive = [&](const std::string& where, Brisk::ArchiveReader& ar) {
        k7::SavedGame game;
        k7::ReadSavedGame(ar, game);
        note(where, Brisk::saved::BudgetOf(ar));
        fuzzgame::ReleaseSavedGame(game);
    };
    auto readFile = [&](const std::string& where, const std::string& file) {
        std::string error;
        EXPECT_EQ(k7::ReadArchiveFile(file, k7::kMaxSavedGameBytes,
                                      [&](Brisk::ArchiveReader& ar) { readArchive(where, ar); }, &error),
                  k7::ArchiveReadResult::Read)
            << where << ": " << error;
    };
    // The moments, each the player's saved game as it stood then.
    std::vector<std::pair<std::string, std::string>> moments;
    auto keep = [&](const std::string& where) {
        const std::string file = "saves\\moment" + std::to_string(moments.size());
        fs::copy_file(platform::FilePath(SaveName()), platform::FilePath(file),
                      fs::copy_options::overwrite_existing);
        moments.emplace_back(where, file);
    };
    auto saveHere = [&](const std::string& where) {
        app->SaveState(SaveName());
        keep(where);
    };
    auto playing = [&] { return Lua("level_in_play() and g_area:IsPlaying()") == "true"; };

    StartToMenu();
    PressPlay();
    ASSERT_TRUE(StepUntil(playing));
    StepFor(500);
    Run("g_player:SetLevel(39) g_player:AddCoins(1000000)");
    // The level is won with stripes bursting and coins flying; they fly on
    // once the life scene and the shop after it are done.
    Run(kBurstsAndCoins);
    ASSERT_NO_FATAL_FAILURE(FinishLevel());
    ASSERT_EQ(Lua("g_player:GetLevel()"), "40");
    // The game saves the won level at the next update.
    ASSERT_TRUE(Step());
    keep("a won level (its life scene)");
    ASSERT_TRUE(PressButton(GameWindow("life_scene_screen"), "continue"));
    TapKey(platform::vk::kSpace);
    saveHere("the life scene's Continue and Space before the next update");
    ASSERT_TRUE(StepUntil([&] { return RootWindow("shop_window") != nullptr; }));
    Run(R"(
        for _, id in ipairs(amulet_ids()) do shop_buy(id) end
        shop_refresh()
        update_labels()
        if amulets_refresh then amulets_refresh() end
        while g_area:EnumStripes() < get_number("game", "max_stripes") do add_stripe() end)");
    ASSERT_EQ(Lua("#amulet_ids() > 0 and g_player:IsBoughtAmulet(#amulet_ids() - 1)"), "true");
    ASSERT_TRUE(Step());
    saveHere("the shop over a full well");
    // Back with the first bursts still flying (the shop stilled them), three
    // more bursts and coins, and a hint over the conveyor.
    ASSERT_TRUE(PressButton(RootWindow("shop_window"), "back"));
    Run(kBurstsAndCoins);
    Run(R"(
        close_hint()
        local p, r = g_pipeline:GetAbsPos(), g_pipeline:GetRect()
        show_hint("first_shape", p.x + r.mWidth / 2, p.y + r.mHeight))");
    ASSERT_EQ(Lua("progress.hint ~= nil"), "true");
    TapKey(platform::vk::kSpace);
    saveHere("the shop's Back, three more bursts and coins, a hint over the conveyor and Space before the next update");
    // The next level's start is saved at the next update.
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Game()->FindWidget("level_particles")) << "no celebration";
    keep("the next level's start with its celebration");
    // Space again within a tenth of a second is a held key's repeat.
    auto spaceAfterAWhile = [&] {
        StepFor(150);
        TapKey(platform::vk::kSpace);
        ASSERT_TRUE(Step());
    };
    if (RootWindow("pause_screen")) {
        ASSERT_NO_FATAL_FAILURE(spaceAfterAWhile());
    }
    ASSERT_FALSE(RootWindow("pause_screen"));
    StepFor(300);
    ASSERT_NO_FATAL_FAILURE(spaceAfterAWhile());
    ASSERT_TRUE(RootWindow("pause_screen"));
    saveHere("the pause over a full well");
    ASSERT_NO_FATAL_FAILURE(spaceAfterAWhile());
    ASSERT_FALSE(RootWindow("pause_screen"));
    Run(kBurstsAndCoins);
    StepFor(20);
    saveHere("play with sparks and coins in flight");

    // Each continued, played on and left with Escape.
    for (const auto& [where, file] : moments) {
        SCOPED_TRACE(where);
        readFile(where, file);
        fs::copy_file(platform::FilePath(file), platform::FilePath(SaveName()), fs::copy_options::overwrite_existing);
        const size_t boxesBefore = boxes.Count();
        app->LoadState(SaveName());
        ASSERT_TRUE(Step());
        ASSERT_EQ(boxes.Count(), boxesBefore) << boxes.Boxes().back().text;
        ASSERT_TRUE(Game());
        StepFor(2000);
        auto atMenu = [&] { return app->GetRootAgent()->FindWidget("main_menu") && !Game(); };
        for (int i = 0; i < 3 && !atMenu(); ++i) {
            TapKey(platform::vk::kEscape);
            StepUntil(atMenu, 30);
        }
        ASSERT_TRUE(atMenu()) << "Escape did not lead to the menu";
        ASSERT_EQ(boxes.Count(), boxesBefore) << boxes.Boxes().back().text;
        readFile(where + ", continued and left", SaveName());
    }

    for (const auto& entry : fs::directory_iterator(kSeedDir)) {
        std::istringstream in(SeedBytes(entry.path()));
        Brisk::ArchiveReader ar(in);
        readArchive(entry.path().filename().string(), ar);
    }
    std::string most = "the most used (passing, asked):";
    for (int kind = 0; kind < Budget::kKinds; ++kind)
        most += " " + std::to_string(used[kind]) + " (" + std::to_string(passing[kind]) + ", " +
                std::to_string(demand[kind]) + ")";
    std::printf("%s\n", most.c_str());
    for (int kind = 0; kind < Budget::kKinds; ++kind) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        EXPECT_LE(demand[kind] * 3, Budget::kLimits[kind] * 2) << demand[kind];
    }
    app->ShutdownGame();
}

// A particle action whose own values lie beyond the ranges: reading refuses
// it, as it refuses such values of the particle itself.
TEST_F(SavedGameBudgetTest, ParticleActionsBeyondTheirRangesAreRefused) {
    StartToMenu();
    PressPlay();
    using namespace wv::graphics;
    const BriskVector2 far(1.0e6f, 0.0f), near(10.0f, 10.0f);
    auto windowed = [](ParticleActionPtr action, float start, float end) {
        action->PeriodActionTime(0.0f, start, end);
        return action;
    };
    const struct {
        const char* what;
        std::function<ParticleActionPtr()> action;
        const char* fault;
    } cases[] = {
        {"line move", [&] { return std::make_shared<CLineMoveAction>(near, far); }, "a line move's end is out of range"},
        {"size change", [&] { return std::make_shared<CChangeSizeAction>(near, BriskVector2(1.0e5f, 1.0e5f)); },
         "a size change's size is out of range"},
        {"scaling", [&] { return std::make_shared<CScaleAction>(1.0f, 1.0e4f); }, "a scaling's scale is out of range"},
        {"cubic curve", [&] { return std::make_shared<CBezierMoveAction>(near, near, far, near); },
         "a curve's point is out of range"},
        {"amulet curve", [&] { return std::make_shared<CShapeAmuletMoveAction>(far, near, near, near); },
         "a curve's point is out of range"},
        {"spiral", [&] { return std::make_shared<CSpiralMoveAction>(near, far, 1.0f, true); },
         "a spiral's point is out of range"},
        {"spiral speed", [&] { return std::make_shared<CSpiralMoveAction>(near, near, 1.0e30f, true); },
         "a spiral's speed is out of range"},
        {"rotation", [&] { return std::make_shared<CRotateAction>(1.0e30f); }, "a rotation's speed is out of range"},
        {"fade", [&] { return std::make_shared<CFadeAction>(1000000, 0); }, "a fade's alpha is out of range"},
        {"cycle fade", [&] { return std::make_shared<CCycleFadeAction>(0.0f, 1.0e9f); }, "a fade's alpha is out of range"},
        {"colour cycle",
         [&] { return std::make_shared<CColorAction>(Brisk::Color(0, 0, 0), Brisk::Color(255, 0, 0), 1.0e20f); },
         "a colour change's cycle is out of range"},
        {"mask move", [&] { return std::make_shared<CMaskMoveAction>(1 << 30); }, "a mask move's shape is out of range"},
        {"window", [&] { return windowed(std::make_shared<CMoveAction>(), 0.0f, 1.0e20f); },
         "a particle action's time is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveWith({ParticlesWith(c.action())});
        ExpectRefused(c.fault);
    }
    // An emitter's interval.
    auto node = std::make_shared<CParticleNode>(
        std::make_shared<CLuaEmitter>(wv::lua::CLua::Find(k7::CApplication::kLuaMachineId), "game_update", 1.0e20f),
        false);
    auto particles = std::make_shared<wv::gui::CParticleWidget>("crafted", 10);
    particles->AddParticleNode(node);
    SaveWith({particles});
    ExpectRefused("a particle emitter's interval is out of range");
    app->ShutdownGame();
}

// ---- Room for play

// A game continued from a file that the reader only just accepts goes on to
// make stripes, shapes, dialogs and effects; the budget keeps room for them,
// so that its next save reads too.
class SavedGameRoomTest : public SavedGameBudgetTest {
protected:
    // What the game in play, saved as it stands, asks of `kind`.
    Budget::Kind kind = Budget::kWidgets;
    uint64_t DemandOfSave(const std::string& file) {
        uint64_t demand = 0;
        std::string error;
        k7::SavedGame game;
        EXPECT_EQ(k7::ReadArchiveFile(file, k7::kMaxSavedGameBytes,
                                      [&](Brisk::ArchiveReader& ar) {
                                          k7::ReadSavedGame(ar, game);
                                          demand = Brisk::saved::BudgetOf(ar).Demand(kind);
                                      },
                                      &error),
                  k7::ArchiveReadResult::Read)
            << error;
        fuzzgame::ReleaseSavedGame(game);
        return demand;
    }
    // Continues the player's saved game from within the game, as Continue
    // does: it must be taken without a box.
    void ExpectContinued() {
        const std::shared_ptr<k7::CGame> before = Game();
        const size_t boxesBefore = boxes.Count();
        app->LoadState(SaveName());
        ASSERT_TRUE(Step());
        ASSERT_EQ(boxes.Count(), boxesBefore) << boxes.Boxes().back().text;
        ASSERT_NE(Game(), nullptr);
        ASSERT_NE(Game(), before);
    }
    // Menu, then Continue: the save that Menu wrote is taken without a box.
    void ExpectMenuSaveContinues() {
        const size_t boxesBefore = boxes.Count();
        PressMenu();
        ASSERT_TRUE(StepUntil([&] { return app->GetRootAgent()->FindWidget("main_menu") && !Game(); }, 100));
        Click(400, 343);  // the Continue button (290, 316, 220 x 54)
        ASSERT_TRUE(StepUntil([&] { return Game() != nullptr || boxes.Count() > boxesBefore; }, 100));
        ASSERT_EQ(boxes.Count(), boxesBefore) << boxes.Boxes().back().text;
    }
    void IdleUntilTheWellIsFull() {
        const int most = std::stoi(Lua("get_number('game', 'max_stripes')"));
        ASSERT_TRUE(StepUntil([&] { return std::stoi(Lua("g_area:EnumStripes()")) >= most; }, 20000));
    }
    // What input makes: a full stripe bursts into sparks (and the next one
    // comes), a won bonus sends a coin flying.
    void FillAStripeAndWinACoin() {
        Run(R"(
            particles_coin_sparkle(g_area:GetStripe(0):GetHole(0))
            stripe_filled(g_area:GetStripe(0)))");
        StepFor(100);
    }
};

// Files at the widget limit and one widget beyond it, every value in range:
// the one at the limit is continued, played idle for 5 s and left through
// Menu, and that save continues; the one beyond is refused at once.
TEST_F(SavedGameRoomTest, TheWidgetLimitReadsAndSavesAgainAndOneMoreIsRefused) {
    for (uint64_t beyond : {0, 1}) {
        SCOPED_TRACE(beyond);
        StartToMenu();
        PressPlay();
        ASSERT_TRUE(StepUntil([&] { return Lua("g_area:IsPlaying()") == "true"; }));
        app->SaveState(SaveName());
        const uint64_t left = Budget::kLimits[Budget::kWidgets] - DemandOfSave(SaveName());
        std::vector<WidgetPtr> widgets;
        for (uint64_t i = 0; i < left + beyond; ++i) widgets.push_back(std::make_shared<k7::CLuaLayerWidget>("layer", 0));
        SaveWith(widgets);
        widgets.clear();
        fs::rename("saves/crafted", platform::FilePath(SaveName()));
        if (beyond) {
            ExpectSavedGameRefused(SaveName(), Beyond(Budget::kWidgets, "widgets"));
        } else {
            ASSERT_EQ(DemandOfSave(SaveName()), Budget::kLimits[Budget::kWidgets]);
            ASSERT_NO_FATAL_FAILURE(ExpectContinued());
            StepFor(5000);
            ASSERT_NO_FATAL_FAILURE(ExpectMenuSaveContinues());
        }
        app->ShutdownGame();
        app.reset();
    }
}

// Files at the acceptance limit of widgets, and of particles (an eternal
// particle widget): continued, played idle until the well is full and left
// through Menu, then continued, with a stripe filled and a coin won, and left
// through Menu while the sparks fly: each save continues.
TEST_F(SavedGameRoomTest, AGameReadAtTheLimitWritesSavesThatRead) {
    for (Budget::Kind limited : {Budget::kWidgets, Budget::kParticles}) {
        SCOPED_TRACE(limited);
        kind = limited;
        StartToMenu();
        PressPlay();
        ASSERT_TRUE(StepUntil([&] { return Lua("g_area:IsPlaying()") == "true"; }));
        app->SaveState(SaveName());
        const uint64_t left = Budget::kLimits[kind] - DemandOfSave(SaveName());
        std::vector<WidgetPtr> widgets;
        if (kind == Budget::kWidgets) {
            for (uint64_t i = 0; i < left; ++i) widgets.push_back(std::make_shared<k7::CLuaLayerWidget>("layer", 0));
        } else {
            auto particles = std::make_shared<wv::gui::CParticleWidget>("kept", 10);
            for (uint64_t i = 0; i < left; ++i)
                particles->AddParticleNode(std::make_shared<wv::graphics::CParticleNode>(nullptr, true));
            particles->Start();
            widgets.push_back(particles);
        }
        SaveWith(widgets);
        widgets.clear();
        fs::rename("saves/crafted", platform::FilePath(SaveName()));
        ASSERT_EQ(DemandOfSave(SaveName()), Budget::kLimits[kind]);
        ASSERT_NO_FATAL_FAILURE(ExpectContinued());
        ASSERT_NO_FATAL_FAILURE(IdleUntilTheWellIsFull());
        ASSERT_NO_FATAL_FAILURE(ExpectMenuSaveContinues());
        ASSERT_NO_FATAL_FAILURE(FillAStripeAndWinACoin());
        ASSERT_NE(Game()->FindWidget("stripe_particles"), nullptr);
        ASSERT_NO_FATAL_FAILURE(ExpectMenuSaveContinues());
        StepFor(2000);
        ASSERT_NO_FATAL_FAILURE(ExpectMenuSaveContinues());
        app->ShutdownGame();
        app.reset();
    }
}

// ---- What the game saves, it reads

// Each seed played on its own tree (3 s, a switch of the screen mode), left
// through Menu, and that save read back and played.
TEST(SavedGameReadsBack, EveryClassSeedPlayedAndSavedReadsBack) {
    ASSERT_TRUE(fuzzgame::SetUpGameData(&k7::RegisterGameLuaApi));
    int seeds = 0;
    for (const auto& entry : fs::directory_iterator(kSeedDir)) {
        SCOPED_TRACE(entry.path().filename().string());
        EXPECT_EQ(fuzzgame::PlayedSaveRefusal(SeedBytes(entry.path())), "");
        ++seeds;
    }
    EXPECT_GT(seeds, 30);
}

// Saved games that run on and on, every value in range when read, whose
// motion carries them beyond the ranges: particles (a fast fall, a spin, a
// spiral about far points) and stripes (one scrolling faster than its
// picture is wide, one of holes so wide that the last ones ride far out).
// The game holds them within the ranges while it plays.
TEST(SavedGameReadsBack, WhatMovesBeyondTheRangesWhilePlayedReadsBack) {
    ASSERT_TRUE(fuzzgame::SetUpGameData(&k7::RegisterGameLuaApi));
    using namespace wv::graphics;
    const float edge = Brisk::saved::kMaxCoordinate;
    // An eternal particle, started, with what `set` gives it.
    auto particle = [](const std::function<void(CParticleNode&)>& set) {
        auto node = std::make_shared<CParticleNode>(nullptr, true);
        set(*node);
        node->Start();
        auto particles = std::make_shared<wv::gui::CParticleWidget>("sparks", 10);
        particles->AddParticleNode(node);
        return particles;
    };
    // A running stripe of `holes` holes of `holeWidth`, all placed at 0.
    auto stripe = [](int speed, int holes, float holeWidth) {
        auto made = std::make_shared<k7::CStripe>(speed);
        made->Resize(800.0f, 60.0f);
        for (int i = 0; i < holes; ++i) {
            auto hole = std::make_shared<k7::CHole>(-1);
            hole->Resize(holeWidth, 60.0f);
            made->InsertHole(hole);
            hole->MoveTo(0.0f, 0.0f);
        }
        made->SetRunning();
        return made;
    };
    const struct {
        const char* what;
        std::function<WidgetPtr()> widget;
    } cases[] = {
        {"acceleration 1e8",
         [&] {
             return particle([](CParticleNode& node) {
                 node.SetAccel(BriskVector2(1.0e8f, 1.0e8f));
                 node.AddAction(std::make_shared<CMoveAction>());
             });
         }},
        {"the highest speed",
         [&] {
             return particle([](CParticleNode& node) {
                 node.SetSpeed(BriskVector2(-Brisk::saved::kMaxSpeed, Brisk::saved::kMaxSpeed));
                 node.AddAction(std::make_shared<CMoveAction>());
             });
         }},
        {"a fast spin",
         [&] { return particle([](CParticleNode& node) { node.AddAction(std::make_shared<CRotateAction>(1.0e8f)); }); }},
        {"a spiral about far points",
         [&] {
             return particle([&](CParticleNode& node) {
                 // A long window: the particle stays far out from the centre.
                 auto spiral = std::make_shared<CSpiralMoveAction>(BriskVector2(edge, edge),
                                                                   BriskVector2(-edge, -edge), 1.0e8f, true);
                 spiral->PeriodActionTime(0.0f, 0.0f, 1.0e9f);
                 node.AddAction(spiral);
             });
         }},
        {"a stripe at the highest speed", [&] { return stripe(int(Brisk::saved::kMaxSpeed), 1, 60.0f); }},
        {"a stripe of wide holes", [&] { return stripe(10, 6, 4000.0f); }},
    };
    wv::lua::CLua* machine = wv::lua::CLua::Find(k7::CApplication::kLuaMachineId);
    ASSERT_NE(machine, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        k7::SavedGame game;
        game.root = std::make_shared<wv::gui::CBriskWidgetAgent>();
        // The game screen as the scripts list it in a saved game.
        auto screen = fuzzgame::GameScreen(machine);
        game.root->AddWidget(screen);
        game.state = screen;
        screen->AddWidget(c.widget());
        std::ostringstream out;
        {
            Brisk::ArchiveWriter ar(out);
            k7::WriteSavedGame(ar, game);
        }
        game.root->ClearWidgets();
        screen->ClearWidgets();
        EXPECT_EQ(fuzzgame::PlayedSaveRefusal(out.str()), "");
    }
}

}  // namespace
}  // namespace gametest

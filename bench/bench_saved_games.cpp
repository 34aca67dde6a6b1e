// Saved games at the limits of the budget (engine/base/SavedGameBudget.h),
// beside the honest saved game. A plain program: each file is made by the
// game's own writer from a game in play on the shipped content (the game
// screen with crafted widgets on it at the moment of the save, as many as the
// reader still accepts: just under the kind's limit), and then, in a fresh
// process, continued as the menu's Continue does and played:
//
//   load ms     the time of the load (reading, the pictures it makes, the
//               scripts taking it in) and of its first frame
//   fps         frames per second over 5 s of play at 60 frames a second,
//               each frame the update ticks it covers (10 ms each) and the
//               whole 800 x 600 screen drawn in software, as the game draws
//               on a display without 3D; `worst` is the slowest frame
//   MB          the resident memory after the play
//   used        what the file asks of the kind it is made for, in percent of
//               the kind's limit (room for play included); for the file at
//               every limit at once, the least of the kinds
//
// The drawn area is charged at what drawing each pixel costs the way it is
// drawn (Budget::kDrawnCost): `--costs` measures it on the game in play,
// frames with whole-screen pictures drawn each way beside frames without
// them, and prints the time a pixel takes each way and its ratio to the
// plain way.
//
// Targets, in the Release build: every file loads within 2 s and plays at
// 60 frames a second or more (16.7 ms a frame). The program reports each
// row as it goes and ends with the number of rows that miss a target (exit
// code 1 when any does). Usage: bench_saved_games [--keep FOLDER] [CASE...]
// (names as in the first column; all by default), or bench_saved_games
// --costs. With --keep the files
// made ("saves\bench<row>", with the players' "saves\state") are copied
// into FOLDER, to be continued in the game itself.
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchChild.h"
#include "bench/BenchGame.h"
#include "engine/app/WidgetManager.h"
#include "engine/base/SavedGameBudget.h"
#include "engine/base/SavedGameLimits.h"
#include "framework/graphics/CMoveAction.h"
#include "framework/graphics/CParticleNode.h"
#include "framework/graphics/CParticleWidget.h"
#include "framework/graphics/CRotateAction.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/widgets/CFlashWidget.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "framework/gui/widgets/CLabelWidget.h"
#include "game/app/AppArchive.h"
#include "game/app/CApplication.h"
#include "game/app/CGame.h"
#include "game/board/CHole.h"
#include "game/board/CStripe.h"
#include "game/core/ArchiveFile.h"
#include "game/demo/DemoSession.h"
#include "game/lua/GameLuaApi.h"
#include "game/progress/CLifeScene.h"
#include "platform/DataPath.h"
#include "platform/testing/FakeBackend.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

using Brisk::saved::Budget;
using WidgetPtr = std::shared_ptr<wv::gui::CBaseWidget>;
using Clock = std::chrono::steady_clock;

constexpr double kLoadTargetMs = 2000.0;
constexpr double kFpsTarget = 60.0;
constexpr int kFrames = 300;  // 5 s at 60 frames a second

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The game on the staged content in `folder`, started up to its main menu.
class Game {
public:
    explicit Game(const std::string& folder) {
        app = bench::StartGame(backend, folder);
        for (int i = 0; i < 200 && !app->GetRootAgent()->FindWidget("main_menu"); ++i) Tick(1);
    }
    ~Game() {
        if (app) app->ShutdownGame();
    }
    bool AtMenu() const { return app->GetRootAgent() && app->GetRootAgent()->FindWidget("main_menu"); }
    // Play (290, 250, 220 x 54), then `ms` of the level.
    bool Play(int ms) {
        wv::gui::CBriskWidgetAgent& root = *app->GetRootAgent();
        root.MouseMove(400, 277);
        root.MouseDown(400, 277, 0, 0);
        root.MouseUp(400, 277, 0);
        Tick(1);
        // The player's saved game of the previous file makes Play ask first: yes.
        if (lua_State* L = app->GetLua().GetState()) {
            if (luaL_dostring(L, "if new_game_question then on_new_game_yes() end") != LUA_OK) lua_pop(L, 1);
        }
        for (int i = 0; i < ms / 10; ++i) Tick(1);
        return State() != nullptr;
    }
    std::shared_ptr<k7::CGame> State() const { return std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState()); }
    // `ticks` update ticks, then the fractional update the main loop runs
    // once per drawn frame.
    void Tick(int ticks) {
        for (int i = 0; i < ticks; ++i) app->UpdateStep();
        app->UpdateFraction(float(ticks));
    }
    void Draw() {
        app->GetRootAgent()->GetEngineWidget()->Invalidate();
        app->GetWidgetManager()->PaintScreen();
    }

    platform::FakeBackend backend;
    std::unique_ptr<k7::CApplication> app;
};

// What a crafted file adds to the game screen: `count` items of one kind.
// Of the cases of one kind, the first is the one that costs the most a
// frame: the file at every limit at once takes it first.
struct Case {
    const char* name;
    Budget::Kind kind;
    std::function<std::vector<WidgetPtr>(int count)> make;
    // Items of every case at once, each as many as still fit.
    bool all = false;
};

const std::vector<Case>& Cases();

// Items in boxes of a hundred, as a screen holds them.
std::vector<WidgetPtr> Boxed(int count, const std::function<WidgetPtr()>& item) {
    std::vector<WidgetPtr> boxes;
    for (int made = 0; made < count;) {
        auto box = std::make_shared<wv::gui::CWidgetComposition>("box", 0);
        for (int i = 0; i < 100 && made < count; ++i, ++made) box->AddWidget(item());
        boxes.push_back(box);
    }
    return boxes;
}

// A particle widget of `count` eternal running particles of `image`, each
// drawn `size` large, turned by `angle`, with the given actions.
WidgetPtr Particles(int count, const char* image, float size, float angle, bool withActions) {
    auto widget = std::make_shared<wv::gui::CParticleWidget>("crafted_particles", 5);
    for (int i = 0; i < count; ++i) {
        auto node = std::make_shared<wv::graphics::CParticleNode>(nullptr, true);
        node->SetImage(image);
        if (size > 0) node->SetSize(Brisk::BriskVector2(size, size));
        node->SetPosition(Brisk::BriskVector2(float(40 + (i * 37) % 720), float(40 + (i * 53) % 520)));
        node->SetAngle(angle);
        if (withActions) {
            node->AddAction(std::make_shared<wv::graphics::CMoveAction>());
            node->AddAction(std::make_shared<wv::graphics::CRotateAction>(1.0f));
        }
        widget->AddParticleNode(node);
    }
    widget->Start();
    return widget;
}

// A picture of the whole screen (`part` of it on each side), turned by
// `angle` about its middle, at `scale` (a negative one mirrors it) and
// tinted `alpha` see-through.
WidgetPtr FullScreenImage(const char* image, float angle = 0.0f, int alpha = 255, float scale = 1.0f,
                          float part = 1.0f) {
    auto widget = std::make_shared<wv::gui::CImageWidget>(image, "crafted_image", 0);
    wv::gui::CImage& picture = widget->GetImage();
    picture.Resize(int(800 * part), int(600 * part));
    picture.SetAngle(angle);
    picture.SetScale(scale);
    picture.SetColor(Brisk::Color(255, 255, 255, alpha));
    if (angle != 0.0f) {
        // Turned about its middle, in the middle of the screen.
        picture.AddFlags(wv::gui::CImage::center_pos);
        widget->MoveTo(400.0f, 300.0f);
    }
    widget->Resize(800.0f * part, 600.0f * part);
    return widget;
}

// A particle widget of `count` stars that a scale action grows from 1 to the
// largest scale right after the file is continued.
WidgetPtr GrowingStars(int count) {
    auto widget = std::make_shared<wv::gui::CParticleWidget>("crafted_particles", 5);
    for (int i = 0; i < count; ++i) {
        auto node = std::make_shared<wv::graphics::CParticleNode>(nullptr, true);
        node->SetImage("IMAGE_STAR");
        node->SetPosition(Brisk::BriskVector2(float(40 + (i * 37) % 720), float(40 + (i * 53) % 520)));
        auto grow = std::make_shared<wv::graphics::CScaleAction>(1.0f, Brisk::saved::kMaxScale);
        grow->StartActionTime(0.0f);
        grow->EndActionTime(500.0f);
        node->AddAction(grow);
        widget->AddParticleNode(node);
    }
    widget->Start();
    return widget;
}

WidgetPtr Label(int bytes, float width) {
    std::string text;
    for (int i = 0; i < bytes; ++i) text += (i % 7 == 6) ? ' ' : char('a' + i % 26);
    auto label = std::make_shared<wv::gui::CLabelWidget>(wv::gui::CFont("FONT_BODY"), text,
                                                         wv::gui::CLabelWidget::wrap_text, "crafted_label", 0);
    label->Resize(width, 600.0f);
    return label;
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"honest", Budget::kKinds, [](int) { return std::vector<WidgetPtr>{}; }},
        {"pictures: movie stand-ins", Budget::kPixels,
         [](int count) {
             return Boxed(count, [] {
                 return std::make_shared<wv::gui::CFlashWidget>("images\\game_back.swf", "crafted_movie", 0);
             });
         }},
        {"drawn: translucent screens", Budget::kDrawn,
         [](int count) { return Boxed(count, [] { return FullScreenImage("IMAGE_DIM"); }); }},
        {"drawn: opaque screens", Budget::kDrawn,
         [](int count) { return Boxed(count, [] { return FullScreenImage("IMAGE_GAME_BACK"); }); }},
        {"drawn: turned particles", Budget::kDrawn,
         [](int count) { return std::vector<WidgetPtr>{Particles(count, "IMAGE_GAME_BACK", 300.0f, 0.4f, false)}; }},
        {"drawn: turned pictures", Budget::kDrawn,
         [](int count) {
             return Boxed(count, [] { return FullScreenImage("IMAGE_GAME_BACK", 0.5f, 255, 1.0f, 0.5f); });
         }},
        {"drawn: see-through screens", Budget::kDrawn,
         [](int count) { return Boxed(count, [] { return FullScreenImage("IMAGE_DIM", 0.0f, 128); }); }},
        {"drawn: turned see-through", Budget::kDrawn,
         [](int count) {
             return Boxed(count, [] { return FullScreenImage("IMAGE_GAME_BACK", 0.5f, 128, 1.0f, 0.5f); });
         }},
        {"drawn: mirrored pictures", Budget::kDrawn,
         [](int count) {
             return Boxed(count, [] { return FullScreenImage("IMAGE_GAME_BACK", 0.5f, 255, -1.0f, 0.5f); });
         }},
        {"drawn: growing stars", Budget::kDrawn,
         [](int count) { return std::vector<WidgetPtr>{GrowingStars(count)}; }},
        {"widgets: small pictures", Budget::kWidgets,
         [](int count) {
             return Boxed(count, [] { return std::make_shared<wv::gui::CImageWidget>("IMAGE_STAR", "crafted", 0); });
         }},
        {"particles: turned pictures", Budget::kParticles,
         [](int count) { return std::vector<WidgetPtr>{Particles(count, "IMAGE_STAR", 0.0f, 0.2f, false)}; }},
        {"particles: moving, turning", Budget::kParticles,
         [](int count) { return std::vector<WidgetPtr>{Particles(count / 3, "IMAGE_STAR", 0.0f, 0.2f, true)}; }},
        {"life scenes: cached", Budget::kScenes,
         [](int count) {
             std::vector<WidgetPtr> scenes;
             for (int i = 0; i < count; ++i) {
                 auto scene = std::make_shared<k7::CLifeScene>();
                 scene->Resize(800.0f, 600.0f);
                 scene->CacheImage(true);
                 scenes.push_back(scene);
             }
             return scenes;
         }},
        {"stripes", Budget::kStripes,
         [](int count) {
             std::vector<WidgetPtr> stripes;
             for (int i = 0; i < count; ++i) {
                 auto stripe = std::make_shared<k7::CStripe>(40);
                 stripe->Resize(576.0f, 64.0f);
                 for (int h = 0; h < 9; ++h) {
                     auto hole = std::make_shared<k7::CHole>(h % 4);
                     hole->Resize(64.0f, 64.0f);
                     stripe->InsertHole(hole);
                 }
                 stripe->GenerateImage();
                 stripe->MoveTo(16.0f, float(16 + (i * 64) % 448));
                 stripes.push_back(stripe);
             }
             return stripes;
         }},
        {"text", Budget::kText, [](int count) { return std::vector<WidgetPtr>{Label(count / 2, 780.0f)}; }},
        {"lines", Budget::kLines,
         [](int count) {
             // Words of six letters wrapped one to a line.
             return std::vector<WidgetPtr>{Label(count * 7, 60.0f)};
         }},
        {"every limit at once", Budget::kKinds, [](int) { return std::vector<WidgetPtr>{}; }, true},
    };
    return cases;
}

// Reads the saved game `file` as the game does and gives what it asks of
// `kind`; -1 when the reader refuses it.
long long Demand(const std::string& file, Budget::Kind kind, std::string& error) {
    long long demand = -1;
    k7::SavedGame game;
    const k7::ArchiveReadResult result = k7::ReadArchiveFile(
        file, k7::kMaxSavedGameBytes,
        [&](Brisk::ArchiveReader& ar) {
            k7::ReadSavedGame(ar, game);
            const Budget& budget = Brisk::saved::BudgetOf(ar);
            demand = kind == Budget::kKinds ? 0 : (long long)budget.Demand(kind);
        },
        &error);
    if (game.root) game.root->ClearWidgets();
    return result == k7::ArchiveReadResult::Read ? demand : -1;
}

// The items a file adds: so many of each case.
using Counts = std::vector<std::pair<const Case*, int>>;

// Saves the game in play with the items on its screen.
void SaveWith(Game& game, const Counts& counts, const std::string& file) {
    std::vector<WidgetPtr> extra;
    for (const auto& [c, count] : counts) {
        std::vector<WidgetPtr> made = c->make(count);
        extra.insert(extra.end(), made.begin(), made.end());
    }
    const std::shared_ptr<k7::CGame> state = game.State();
    for (const WidgetPtr& widget : extra) state->AddWidget(widget);
    // A save the reader would refuse is not written: none may stand from before.
    std::filesystem::remove(platform::FilePath(file));
    game.app->SaveState(file);
    for (const WidgetPtr& widget : extra) state->RemoveWidget(widget.get());
    game.Tick(1);
}

// Adds to `counts` the most items of `c` the reader accepts beside them
// (found by doubling, then halving the step); false when not even one is
// and `one` is asked for.
bool AddMostAccepted(Game& game, const Case& c, Counts& counts, const std::string& file, bool one = true) {
    std::string error;
    auto accepted = [&](int count) {
        Counts trial = counts;
        trial.emplace_back(&c, count);
        SaveWith(game, trial, file);
        return Demand(file, c.kind, error) >= 0;
    };
    int good = 0, step = 1;
    while (step < (1 << 20) && accepted(good + step)) {
        good += step;
        step *= 2;
    }
    for (step /= 2; step > 0; step /= 2)
        if (accepted(good + step)) good += step;
    if (good == 0 && one) {
        std::fprintf(stderr, "%s: not even one item is accepted: %s\n", c.name, error.c_str());
        return false;
    }
    if (good > 0) counts.emplace_back(&c, good);
    return true;
}

// Makes the case's file, as many items as the reader accepts: of the case's
// kind, or (`all`) of every kind, one after the other. Gives what the file
// asks of the case's kind (of all: of the kind it leaves the most room in),
// in percent of the limit.
bool MakeFile(const std::string& folder, const Case& c, const std::string& file, double& usedPercent) {
    platform::MessageBoxRecorder boxes;
    Game game(folder);
    if (!game.AtMenu() || !game.Play(2000)) {
        std::fprintf(stderr, "%s: the game did not reach a level\n", c.name);
        return false;
    }
    std::string error;
    Counts counts;
    std::vector<Budget::Kind> kinds;
    if (c.all) {
        // Every item is a widget or lies in one: the widgets' own case fills what is left of them last.
        std::vector<const Case*> order;
        for (const Case& one : Cases())
            if (one.kind != Budget::kKinds && !one.all && one.kind != Budget::kWidgets) order.push_back(&one);
        for (const Case& one : Cases())
            if (one.kind == Budget::kWidgets) order.push_back(&one);
        for (const Case* next : order) {
            const Case& one = *next;
            // A kind that an earlier case filled takes no more.
            if (!AddMostAccepted(game, one, counts, file, false)) return false;
            kinds.push_back(one.kind);
        }
    } else if (c.kind != Budget::kKinds) {
        if (!AddMostAccepted(game, c, counts, file)) return false;
        kinds.push_back(c.kind);
    }
    SaveWith(game, counts, file);
    usedPercent = kinds.empty() ? 0.0 : 100.0;
    for (Budget::Kind kind : kinds) {
        const double percent = 100.0 * double(Demand(file, kind, error)) / double(Budget::kLimits[kind]);
        if (c.all) std::fprintf(stderr, "  %s: kind %d at %.1f%% of its limit\n", c.name, int(kind), percent);
        usedPercent = std::min(usedPercent, percent);
    }
    return Demand(file, Budget::kKinds, error) >= 0;
}

struct Row {
    double loadMs = 0, fps = 0, worstMs = 0, residentMb = 0;
    bool loaded = false;
};

// Continues the file from the main menu of a fresh game and plays it.
Row Measure(const std::string& folder, const std::string& file) {
    Row row;
    platform::MessageBoxRecorder boxes;
    Game game(folder);
    if (!game.AtMenu()) return row;
    const Clock::time_point start = Clock::now();
    game.app->LoadState(file);
    game.Tick(1);
    game.Draw();
    row.loadMs = MsSince(start);
    row.loaded = game.State() != nullptr && boxes.Count() == 0;
    if (!row.loaded) {
        for (const platform::BoxRequest& box : boxes.Boxes()) std::fprintf(stderr, "box: %s\n", box.text.c_str());
        return row;
    }
    double carried = 0.0, total = 0.0;
    for (int frame = 0; frame < kFrames; ++frame) {
        carried += 100.0 / 60.0;
        const int ticks = int(carried);
        carried -= ticks;
        const Clock::time_point frameStart = Clock::now();
        game.Tick(ticks);
        game.Draw();
        const double ms = MsSince(frameStart);
        total += ms;
        row.worstMs = std::max(row.worstMs, ms);
    }
    row.fps = 1000.0 * kFrames / total;
    row.residentMb = double(k7demo::ResidentKb()) / 1024.0;
    return row;
}

// The median time of `frames` frames drawn of the game as it stands.
double MedianFrameMs(Game& game, int frames) {
    std::vector<double> ms;
    for (int i = 0; i < frames; ++i) {
        const Clock::time_point start = Clock::now();
        game.Draw();
        ms.push_back(MsSince(start));
    }
    std::nth_element(ms.begin(), ms.begin() + frames / 2, ms.end());
    return ms[size_t(frames / 2)];
}

// A particle of `image` over the whole screen, turned by `angle`, drawn
// adding its light or not.
WidgetPtr FullScreenParticle(const char* image, bool additive, float angle = 0.0f) {
    auto widget = std::make_shared<wv::gui::CParticleWidget>("crafted_particles", 5);
    auto node = std::make_shared<wv::graphics::CParticleNode>(nullptr, true);
    node->SetImage(image);
    node->SetSize(Brisk::BriskVector2(800.0f, 600.0f));
    node->SetPosition(Brisk::BriskVector2(400.0f, 300.0f));
    node->SetAngle(angle);
    node->SetDrawMode(additive);
    widget->AddParticleNode(node);
    widget->Start();
    return widget;
}

// What a pixel of a whole-screen picture costs each way it can be drawn, on
// the game in play: the median frame with the pictures over the board beside
// the median frame without them.
int MeasureDrawingCosts(const std::string& folder) {
    platform::MessageBoxRecorder boxes;
    Game game(folder);
    if (!game.AtMenu() || !game.Play(2000)) {
        std::fprintf(stderr, "the game did not reach a level\n");
        return 1;
    }
    constexpr int kPictures = 6, kFrames = 61;
    const struct {
        const char* name;
        Budget::Drawing charged;
        std::function<WidgetPtr()> make;
    } ways[] = {
        {"opaque picture", Budget::kPlain, [] { return FullScreenImage("IMAGE_GAME_BACK"); }},
        {"picture with its own alpha", Budget::kPlain, [] { return FullScreenImage("IMAGE_DIM"); }},
        {"stretched twice", Budget::kPlain,
         [] {
             WidgetPtr widget = FullScreenImage("IMAGE_GAME_BACK");
             auto& picture = std::static_pointer_cast<wv::gui::CImageWidget>(widget)->GetImage();
             picture.Resize(400, 300);
             picture.SetScale(2.0f);
             return widget;
         }},
        {"mirrored (the flag)", Budget::kPlain,
         [] {
             WidgetPtr widget = FullScreenImage("IMAGE_GAME_BACK");
             std::static_pointer_cast<wv::gui::CImageWidget>(widget)->GetImage().AddFlags(wv::gui::CImage::mirrored);
             return widget;
         }},
        {"particle, normal", Budget::kPlain, [] { return FullScreenParticle("IMAGE_GAME_BACK", false); }},
        {"particle, adding light", Budget::kPlain, [] { return FullScreenParticle("IMAGE_GAME_BACK", true); }},
        {"particle, own alpha, adding", Budget::kPlain, [] { return FullScreenParticle("IMAGE_STAR", true); }},
        {"own alpha, mirrored (flag)", Budget::kPlain,
         [] {
             WidgetPtr widget = FullScreenImage("IMAGE_DIM");
             std::static_pointer_cast<wv::gui::CImageWidget>(widget)->GetImage().AddFlags(wv::gui::CImage::mirrored);
             return widget;
         }},
        {"tinted, alpha 255", Budget::kPlain,
         [] {
             WidgetPtr widget = FullScreenImage("IMAGE_GAME_BACK");
             std::static_pointer_cast<wv::gui::CImageWidget>(widget)->GetImage().SetColor(Brisk::Color(255, 128, 64));
             return widget;
         }},
        {"see-through (alpha 128)", Budget::kSeeThrough, [] { return FullScreenImage("IMAGE_GAME_BACK", 0.0f, 128); }},
        {"own alpha, see-through", Budget::kSeeThrough, [] { return FullScreenImage("IMAGE_DIM", 0.0f, 128); }},
        {"turned 0.5 rad", Budget::kTurned, [] { return FullScreenImage("IMAGE_GAME_BACK", 0.5f); }},
        {"turned 1.5 rad", Budget::kTurned, [] { return FullScreenImage("IMAGE_GAME_BACK", 1.5f); }},
        {"turned 0.05 rad", Budget::kTurned, [] { return FullScreenImage("IMAGE_GAME_BACK", 0.05f); }},
        {"turned, mirrored (scale -1)", Budget::kTurned,
         [] { return FullScreenImage("IMAGE_GAME_BACK", 0.5f, 255, -1.0f); }},
        {"turned, own alpha", Budget::kTurned, [] { return FullScreenImage("IMAGE_DIM", 0.5f); }},
        {"turned particle, adding", Budget::kTurned, [] { return FullScreenParticle("IMAGE_GAME_BACK", true, 0.5f); }},
        {"turned particle, own alpha", Budget::kTurned, [] { return FullScreenParticle("IMAGE_STAR", true, 0.5f); }},
        {"turned see-through", Budget::kTurnedSeeThrough, [] { return FullScreenImage("IMAGE_GAME_BACK", 0.5f, 128); }},
        {"turned 1.5, see-through", Budget::kTurnedSeeThrough,
         [] { return FullScreenImage("IMAGE_GAME_BACK", 1.5f, 128); }},
        {"turned own alpha see-through", Budget::kTurnedSeeThrough,
         [] { return FullScreenImage("IMAGE_DIM", 0.5f, 128); }},
    };
    const std::shared_ptr<k7::CGame> state = game.State();
    MedianFrameMs(game, 10);
    const double bare = MedianFrameMs(game, kFrames);
    std::printf("the frame without pictures: %.2f ms\n", bare);
    std::printf("%-30s %10s %9s\n", "drawn", "ns/pixel", "charged");
    double worst[Budget::kDrawings] = {};
    for (const auto& way : ways) {
        std::vector<WidgetPtr> pictures;
        for (int i = 0; i < kPictures; ++i) pictures.push_back(way.make());
        for (const WidgetPtr& picture : pictures) state->AddWidget(picture);
        game.Tick(1);
        MedianFrameMs(game, 5);
        const double ms = MedianFrameMs(game, kFrames);
        for (const WidgetPtr& picture : pictures) state->RemoveWidget(picture.get());
        game.Tick(1);
        const double ns = (ms - bare) * 1.0e6 / (double(kPictures) * 800.0 * 600.0);
        worst[way.charged] = std::max(worst[way.charged], ns);
        std::printf("%-30s %10.3f %9.2f\n", way.name, ns,
                    double(Budget::kDrawnCost[way.charged]) / double(Budget::kDrawnCostUnit));
        std::fflush(stdout);
    }
    // Each way is charged at least what its slowest pixel costs beside the
    // slowest plain one.
    const char* const kWayNames[Budget::kDrawings] = {"plain", "see-through", "turned", "turned see-through"};
    std::printf("\n%-20s %15s %10s %9s\n", "way", "slowest ns/px", "to plain", "charged");
    for (int way = 0; way < Budget::kDrawings; ++way)
        std::printf("%-20s %15.3f %10.2f %9.2f\n", kWayNames[way], worst[way], worst[way] / worst[Budget::kPlain],
                    double(Budget::kDrawnCost[way]) / double(Budget::kDrawnCostUnit));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> wanted(argv + 1, argv + argc);
    std::string keep;
    if (wanted.size() >= 2 && wanted[0] == "--keep") {
        keep = wanted[1];
        wanted.erase(wanted.begin(), wanted.begin() + 2);
    }
    platform::TempFolder folder("zelq-bench-saves-", platform::TempFolder::kEnter);
    setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
    k7demo::CopyGameContent(BRISK_GAME_DIR, folder.Path());
    if (wanted.size() == 1 && wanted[0] == "--costs") return MeasureDrawingCosts(folder.Text());

    std::printf("%-28s %9s %8s %9s %8s %7s\n", "saved game", "load ms", "fps", "worst ms", "MB", "used %");
    int missed = 0;
    for (size_t i = 0; i < Cases().size(); ++i) {
        const Case& c = Cases()[i];
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
        const std::string file = "saves\\bench" + std::to_string(i);
        double used = 0.0;
        if (!bench::InChild<double>([&] {
                double percent = -1.0;
                return MakeFile(folder.Text(), c, file, percent) ? percent : -1.0;
            }, used) || used < 0.0) {
            std::printf("%-28s could not be made\n", c.name);
            ++missed;
            continue;
        }
        Row row;
        if (!bench::InChild<Row>([&] { return Measure(folder.Text(), file); }, row) || !row.loaded) {
            std::printf("%-28s was not loaded\n", c.name);
            ++missed;
            continue;
        }
        const bool met = row.loadMs <= kLoadTargetMs && row.fps >= kFpsTarget;
        if (!met) ++missed;
        std::printf("%-28s %9.0f %8.1f %9.2f %8.1f %7.1f%s\n", c.name, row.loadMs, row.fps, row.worstMs,
                    row.residentMb, used, met ? "" : "  (misses the target)");
        std::fflush(stdout);
    }
    if (!keep.empty()) {
        std::error_code error;
        std::filesystem::create_directories(keep, error);
        std::filesystem::copy(folder.Path() / "saves", keep,
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                              error);
        if (error) std::fprintf(stderr, "the files could not be kept in %s: %s\n", keep.c_str(), error.message().c_str());
    }
    std::printf("\ntargets: load within %.0f ms, at least %.0f frames a second; %d row(s) miss them\n", kLoadTargetMs,
                kFpsTarget, missed);
    return missed == 0 ? 0 : 1;
}

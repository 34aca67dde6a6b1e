// One frame of the game's board: the shipped game folder (copied into a
// temporary folder), the game's application on the fake backend, Play
// pressed with the pointer and the level run for two seconds of game time so
// that its stripes have slid in and the conveyor is full; one shape rides on
// the cursor, and no new stripe comes while it is measured. A frame is one
// update tick (10 ms: stripes, conveyor, bonus glows, the scripts' update,
// in the tick and its fractional update) and the composition of the whole
// 800 x 600 screen picture through the widget manager, every widget drawn.
//
// The peer is the least a frame can cost: a plain opaque copy of the
// 800 x 600 background picture into the same screen picture.
//
// The figure is the time per frame (target: 2 ms or less on one core); the
// ratio to the peer is what counts on a shared machine. The frame is timed
// twice: with the pixel kernels, and with them held to their one-pixel
// formulas (the frame before the kernels); the closing lines give both and
// their ratio.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "engine/app/WidgetManager.h"
#include "engine/base/SimdLevel.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "game/app/CApplication.h"
#include "game/app/CGame.h"
#include "game/board/CCursor.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/demo/DemoSession.h"
#include "game/lua/GameLuaApi.h"
#include "platform/testing/FakeBackend.h"
#include "platform/testing/TempFolder.h"

namespace {

// The game on the shipped content, brought into a level.
class Board {
public:
    Board() : folder("zelq-bench-", platform::TempFolder::kEnter) {
        setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
        k7demo::CopyGameContent(BRISK_GAME_DIR, folder.Path());
        app = bench::StartGame(backend, folder.Text());
        for (int i = 0; i < 100 && !app->GetRootAgent()->FindWidget("main_menu"); ++i) Tick();
        // Play (290, 250, 220 x 54), then two seconds of the level.
        wv::gui::CBriskWidgetAgent& root = *app->GetRootAgent();
        root.MouseMove(400, 277);
        root.MouseDown(400, 277, 0, 0);
        root.MouseUp(400, 277, 0);
        for (int i = 0; i < 200; ++i) Tick();
        game = std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState());
        if (game) {
            // A shape on the cursor, in the middle of the well.
            auto pipeline = std::dynamic_pointer_cast<k7::CPipeline>(game->FindWidget("pipeline"));
            if (pipeline && pipeline->EnumShapes() > 0) {
                const Brisk::BriskVector2 at = pipeline->GetShape(0)->GetAbsPos();
                root.MouseDown(int(at.x) + 32, int(at.y) + 32, 0, 0);
                root.MouseUp(int(at.x) + 32, int(at.y) + 32, 0);
            }
            root.MouseMove(300, 240);
            // No new stripes while measuring: the well keeps the stripes it
            // has, and the game never ends under the benchmark.
            if (lua_State* L = app->GetLua().GetState()) {
                if (luaL_dostring(L, "if play then play.spawn_timer = -1e12 end") != LUA_OK) lua_pop(L, 1);
            }
        }
        screen = app->GetWidgetManager()->GetScreenImage();
        background = app->mResourceManager->GetImage("IMAGE_GAME_BACK");
    }
    ~Board() {
        if (app) app->ShutdownGame();
    }
    // One update tick and the fractional update the main loop runs after it.
    void Tick() {
        app->UpdateStep();
        app->UpdateFraction(1.0f);
    }
    bool Ready() const { return game && screen && background && screen->GetWidth() == 800; }

    platform::TempFolder folder;
    platform::FakeBackend backend;
    std::unique_ptr<k7::CApplication> app;
    std::shared_ptr<k7::CGame> game;
    Brisk::Image* screen = nullptr;
    Brisk::Image* background = nullptr;
};

Board& TheBoard() {
    static Board board;
    return board;
}

// The frame with the pixel kernels as built (`level` the widest the
// processor has), or held to their one-pixel formulas (Scalar): the frame
// before and after the kernels, in one run.
void BoardFrame(benchmark::State& state, Brisk::SimdLevel level) {
    Board& board = TheBoard();
    if (!board.Ready()) {
        state.SkipWithError("the game did not reach a level");
        return;
    }
    Brisk::ScopedSimdCap cap(level);
    Brisk::WidgetManager& manager = *board.app->GetWidgetManager();
    for (auto _ : state) {
        board.Tick();
        board.app->GetRootAgent()->GetEngineWidget()->Invalidate();
        benchmark::DoNotOptimize(manager.PaintScreen());
    }
}
BENCHMARK_CAPTURE(BoardFrame, kernels, Brisk::DetectedSimdLevel())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BoardFrame, scalar, Brisk::SimdLevel::Scalar)->Unit(benchmark::kMillisecond);

void BM_Peer_BackgroundCopy(benchmark::State& state) {
    Board& board = TheBoard();
    if (!board.Ready()) {
        state.SkipWithError("the game did not reach a level");
        return;
    }
    for (auto _ : state) {
        Brisk::Graphics g(board.screen);
        g.DrawImage(board.background, 0, 0);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Peer_BackgroundCopy)->Unit(benchmark::kMillisecond);

// The console output, then the frame's times and their ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                mMs[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double kernels = mMs["BoardFrame/kernels"], scalar = mMs["BoardFrame/scalar"],
                     peer = mMs["BM_Peer_BackgroundCopy"];
        if (kernels <= 0 || scalar <= 0 || peer <= 0) return;
        std::printf("\nboard frame: %.3f ms with the kernels, %.3f ms one pixel at a time: %.2fx faster\n", kernels,
                    scalar, scalar / kernels);
        std::printf("background copy (peer): %.3f ms; frame with the kernels %.2fx the copy, one pixel at a time "
                    "%.2fx\n",
                    peer, kernels / peer, scalar / peer);
    }

private:
    std::map<std::string, double> mMs;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

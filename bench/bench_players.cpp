// The Players screen with many players, up to the most the game keeps
// (k7::CProfileManager::kMaxProfiles). A plain program: for each row the file
// of players is made by the game's own writer, and a fresh game (in a child
// process) starts on it and opens Players from its main menu:
//
//   start ms    from the start of the game to its first frame of the main
//               menu (the file of players read on the way)
//   show ms     from the press on "Players" to the end of the first frame
//               that shows the list, every player in it
//   fps         frames per second over 300 frames of the screen at 60
//               frames a second, each frame the update ticks it covers and
//               the whole 800 x 600 screen drawn in software; `worst` is
//               the slowest frame
//
// Targets, in the Release build: the list shows within 1 s and the screen
// draws at 60 frames a second or more. The program ends with the number of
// rows that miss a target (exit code 1 when any does). Usage:
// bench_players [PLAYERS...] (10, 1000 and 10000 by default).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchChild.h"
#include "bench/BenchGame.h"
#include "engine/app/WidgetManager.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/widgets/CListWidget.h"
#include "game/app/CAppState.h"
#include "game/app/CApplication.h"
#include "game/app/CMenuButton.h"
#include "game/app/StateFile.h"
#include "game/core/CProfileManager.h"
#include "game/demo/DemoSession.h"
#include "platform/testing/FakeBackend.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kShowTargetMs = 1000.0;
constexpr double kFpsTarget = 60.0;
constexpr int kFrames = 300;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Row {
    double startMs = 0, showMs = 0, fps = 0, worstMs = 0;
    unsigned lines = 0;
    bool shown = false;
};

// `ticks` update ticks, then the fractional update the main loop runs once
// per drawn frame, and the frame.
void Frame(k7::CApplication& app, int ticks) {
    for (int i = 0; i < ticks; ++i) app.UpdateStep();
    app.UpdateFraction(float(ticks));
    app.GetRootAgent()->GetEngineWidget()->Invalidate();
    app.GetWidgetManager()->PaintScreen();
}

Row Measure(const std::string& folder, int players) {
    Row row;
    // The file the game reads, written as the game writes it; the last
    // player is the current one, chosen and scrolled to in the list.
    k7::CProfileManager& profiles = k7::CProfileManager::Instance();
    char name[16];
    for (int i = 0; i < players; ++i) {
        std::snprintf(name, sizeof name, "Player %05d", i);
        profiles.CreateProfile(name);
    }
    profiles.SetCurrentProfile(unsigned(players - 1));
    if (!k7::SaveStateFile()) return row;

    platform::MessageBoxRecorder boxes;
    platform::FakeBackend backend;
    Clock::time_point start = Clock::now();
    std::unique_ptr<k7::CApplication> app = bench::StartGame(backend, folder);
    for (int i = 0; i < 200 && !app->GetRootAgent()->FindWidget("main_menu"); ++i) Frame(*app, 1);
    row.startMs = MsSince(start);
    if (!app->GetRootAgent()->FindWidget("main_menu")) return row;

    // The Players button (480, 382, 140 x 40), once it takes presses.
    wv::gui::CBriskWidgetAgent& root = *app->GetRootAgent();
    auto button = std::dynamic_pointer_cast<k7::CMenuButton>(app->GetCurrentState()->FindWidget("profiles"));
    for (int i = 0; i < 100 && button && !button->TakesPresses(); ++i) Frame(*app, 1);
    if (!button || !button->TakesPresses()) return row;
    start = Clock::now();
    root.MouseMove(550, 402);
    root.MouseDown(550, 402, 0, 0);
    root.MouseUp(550, 402, 0);
    std::shared_ptr<wv::gui::CListWidget> list;
    for (int i = 0; i < 100 && !list; ++i) {
        Frame(*app, 1);
        list = std::dynamic_pointer_cast<wv::gui::CListWidget>(app->GetCurrentState()->FindWidget("players"));
    }
    row.showMs = MsSince(start);
    row.lines = list ? list->EnumLines() : 0;
    row.shown = list && row.lines == unsigned(players) && boxes.Count() == 0;
    if (!row.shown) return row;

    double carried = 0.0, total = 0.0;
    for (int frame = 0; frame < kFrames; ++frame) {
        carried += 100.0 / 60.0;
        const int ticks = int(carried);
        carried -= ticks;
        const Clock::time_point frameStart = Clock::now();
        Frame(*app, ticks);
        const double ms = MsSince(frameStart);
        total += ms;
        row.worstMs = std::max(row.worstMs, ms);
    }
    row.fps = 1000.0 * kFrames / total;
    app->ShutdownGame();
    return row;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    if (counts.empty()) counts = {10, 1000, k7::CProfileManager::kMaxProfiles};
    platform::TempFolder folder("zelq-bench-players-", platform::TempFolder::kEnter);
    setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
    k7demo::CopyGameContent(BRISK_GAME_DIR, folder.Path());

    std::printf("%8s %9s %9s %8s %9s\n", "players", "start ms", "show ms", "fps", "worst ms");
    int missed = 0;
    for (int players : counts) {
        Row row;
        if (players < 1 || players > k7::CProfileManager::kMaxProfiles ||
            !bench::InChild<Row>([&] { return Measure(folder.Text(), players); }, row) || !row.shown) {
            std::printf("%8d did not show (%u lines)\n", players, row.lines);
            ++missed;
            continue;
        }
        const bool met = row.showMs <= kShowTargetMs && row.fps >= kFpsTarget;
        if (!met) ++missed;
        std::printf("%8d %9.0f %9.1f %8.1f %9.2f%s\n", players, row.startMs, row.showMs, row.fps, row.worstMs,
                    met ? "" : "  (misses the target)");
        std::fflush(stdout);
    }
    std::printf("\ntargets: the list shown within %.0f ms, at least %.0f frames a second; %d row(s) miss them\n",
                kShowTargetMs, kFpsTarget, missed);
    return missed == 0 ? 0 : 1;
}

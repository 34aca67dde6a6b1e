// What reading a save back costs each save: the game saves its game in play
// (CApplication::SaveState), which reads the save back by the reader's own
// rules before it replaces the previous one (CApplication::SavedGameRefusal).
// A plain program: for the honest game in play on the shipped content, and
// for each saved game named on the command line (continued first, as the
// menu's Continue does), it saves 20 times and prints the time of a whole save
// and of its check, and the same save with the check left out beside it.
//
// Files at the limits of the budget come from bench_saved_games:
//   bench_saved_games --keep DIR "every limit at once"
//   bench_save_check DIR/bench12
// (the row's file is "bench<row>", the row's place in that program's table).
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchGame.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "game/app/CGame.h"
#include "game/demo/DemoSession.h"
#include "platform/DataPath.h"
#include "platform/testing/FakeBackend.h"
#include "platform/testing/MessageBoxRecorder.h"
#include "platform/testing/TempFolder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSaves = 20;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The game, with the time its checks take summed, and the checks left out on demand.
class TimedChecks : public k7::CApplication {
public:
    using CApplication::CApplication;
    bool check = true;
    double checkMs = 0.0;

protected:
    std::string SavedGameRefusal(const std::string& archive, const std::optional<std::string>& companion) override {
        if (!check) return std::string();
        const Clock::time_point start = Clock::now();
        std::string refusal = CApplication::SavedGameRefusal(archive, companion);
        checkMs += MsSince(start);
        return refusal;
    }
};

struct Figures {
    double saveMs = 0, checkMs = 0, uncheckedMs = 0;
    bool written = false;
};

// The game in play saved kSaves times with its check and kSaves times
// without; the median of each.
Figures TimeSaves(TimedChecks& app, const std::string& file) {
    auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::vector<double> saves, checks, unchecked;
    for (int i = 0; i < kSaves; ++i) {
        app.check = true;
        app.checkMs = 0.0;
        std::filesystem::remove(platform::FilePath(file));
        const Clock::time_point start = Clock::now();
        app.SaveState(file);
        saves.push_back(MsSince(start));
        checks.push_back(app.checkMs);
        app.check = false;
        const Clock::time_point again = Clock::now();
        app.SaveState(file);
        unchecked.push_back(MsSince(again));
    }
    app.check = true;
    Figures figures{median(saves), median(checks), median(unchecked), false};
    std::filesystem::remove(platform::FilePath(file));
    app.SaveState(file);
    figures.written = std::filesystem::exists(platform::FilePath(file));
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    platform::TempFolder folder("zelq-bench-check-", platform::TempFolder::kEnter);
    setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
    k7demo::CopyGameContent(BRISK_GAME_DIR, folder.Path());
    platform::MessageBoxRecorder boxes;
    platform::FakeBackend backend;
    std::unique_ptr<TimedChecks> app = bench::StartGame<TimedChecks>(backend, folder.Text());
    auto tick = [&](int ticks) {
        for (int i = 0; i < ticks; ++i) app->UpdateStep();
        app->UpdateFraction(float(ticks));
    };
    for (int i = 0; i < 200 && !app->GetRootAgent()->FindWidget("main_menu"); ++i) tick(1);
    // Play (290, 250, 220 x 54), then two seconds of the level.
    wv::gui::CBriskWidgetAgent& root = *app->GetRootAgent();
    root.MouseMove(400, 277);
    root.MouseDown(400, 277, 0, 0);
    root.MouseUp(400, 277, 0);
    for (int i = 0; i < 200; ++i) tick(1);
    if (!std::dynamic_pointer_cast<k7::CGame>(app->GetCurrentState())) {
        std::fprintf(stderr, "the game did not reach a level\n");
        return 1;
    }

    std::printf("%-40s %9s %9s %12s %9s\n", "saved game", "save ms", "check ms", "unchecked ms", "bytes");
    int failed = 0;
    auto row = [&](const std::string& name) {
        const Figures figures = TimeSaves(*app, "saves\\timed");
        const auto bytes = figures.written ? std::filesystem::file_size(platform::FilePath("saves\\timed")) : 0;
        std::printf("%-40s %9.2f %9.2f %12.2f %9llu%s\n", name.c_str(), figures.saveMs, figures.checkMs,
                    figures.uncheckedMs, (unsigned long long)bytes, figures.written ? "" : "  (refused)");
        std::fflush(stdout);
        if (!figures.written) ++failed;
    };
    row("honest (level 1 in play)");
    for (int i = 1; i < argc; ++i) {
        const std::string name = std::filesystem::path(argv[i]).filename().string();
        std::error_code error;
        std::filesystem::copy_file(argv[i], folder.Path() / "saves" / name,
                                   std::filesystem::copy_options::overwrite_existing, error);
        const size_t before = boxes.Count();
        app->LoadState("saves\\" + name);
        tick(1);
        if (error || boxes.Count() != before) {
            std::printf("%-40s was not continued\n", argv[i]);
            ++failed;
            continue;
        }
        row(argv[i]);
    }
    for (const platform::BoxRequest& box : boxes.Boxes()) std::fprintf(stderr, "box: %s\n", box.text.c_str());
    app->ShutdownGame();
    return failed == 0 ? 0 : 1;
}

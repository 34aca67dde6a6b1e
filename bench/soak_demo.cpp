// The soak run and the start-up figures, on the demo that ships with the
// tests (game/app/tests/demo/route.dmo) and the staged game, in the Release
// build:
//
// 1. Start-up: one replay of the demo; the wall time from the application's
//    construction to the first update that shows the main menu (the loading
//    thread has finished by then), and the largest resident size sampled
//    while a game was in play. Targets: 1 s and 150 MB.
// 2. Soak: the demo replayed again and again for the given minutes (each
//    replay in a fresh copy of the game folder, in this one process). Once a
//    minute the next replay is measured whole: its largest resident size,
//    sampled every 100 updates, so that each minute's figure is taken over
//    the same play (a single sample would fall on a different screen each
//    time, and the screens differ by several MB). "Flat" means: no minute's
//    figure after the first replay rises more than 2 MB above the first of
//    them. The size at the end of each replay is printed too; it swings by a
//    few MB with what the allocator keeps, so it is no measure of growth on
//    its own.
//
// Usage: soak_demo [MINUTES] [DEMO_FILE]   (MINUTES 0: the start-up figures only)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/app/CApplication.h"
#include "game/demo/DemoSession.h"

namespace {

constexpr double kStartupTargetSeconds = 1.0;
constexpr double kResidentTargetMb = 150.0;
constexpr double kFlatMb = 2.0;

double Mb(long kb) { return double(kb) / 1024.0; }

}  // namespace

int main(int argc, char** argv) {
    const double minutes = argc > 1 ? std::atof(argv[1]) : 30.0;
    const std::string demo = argc > 2 ? argv[2] : std::string(BRISK_SOURCE_DIR) + "/game/app/tests/demo/route.dmo";
    std::vector<k7demo::FrameHash> expected;
    std::string error;
    const std::string hashFile = demo.substr(0, demo.size() - 4) + ".hashes";
    if (!k7demo::ParseHashes(k7demo::ReadWholeFile(hashFile), expected, error)) expected.clear();

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto elapsed = [start] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    struct Sample {
        double minute;
        int loop;
        long kb;
    };
    std::vector<Sample> samples;
    std::vector<long> loopEnds;
    double nextSample = 0.0;
    long replayPeak = 0;
    int loop = 0;
    bool allMatched = true;
    bool anyBox = false;

    auto replay = [&](bool timed) {
        k7demo::DemoSession::Options options;
        options.stagedGame = BRISK_GAME_DIR;
        options.demoFile = demo;
        options.expected = expected;
        // A replay that starts after the next minute mark is measured whole.
        const bool measured = timed && elapsed() >= nextSample;
        replayPeak = 0;
        if (measured)
            options.watch = [&](k7::CApplication&, int update) {
                if (update % 100 == 0) replayPeak = std::max(replayPeak, k7demo::ResidentKb());
            };
        k7demo::RunResult run = k7demo::DemoSession(options).Run();
        if (measured) {
            samples.push_back({elapsed() / 60.0, loop, replayPeak});
            while (nextSample <= elapsed()) nextSample += 60.0;
        }
        for (const std::string& box : run.boxes) std::printf("  box: %s\n", box.c_str());
        anyBox = anyBox || !run.boxes.empty() || !run.started;
        allMatched = allMatched && run.firstMismatch.update < 0 && run.hashes.size() == expected.size();
        return run;
    };

    // 1. Start-up and memory in play.
    const k7demo::RunResult first = replay(false);
    std::printf("start-up to the main menu: %.3f s (target %.1f s) %s\n", first.menuSeconds, kStartupTargetSeconds,
                first.menuSeconds >= 0 && first.menuSeconds <= kStartupTargetSeconds ? "met" : "MISSED");
    std::printf("resident memory in play:   %.1f MB (target %.0f MB) %s\n", Mb(first.residentInPlayKb),
                kResidentTargetMb, Mb(first.residentInPlayKb) <= kResidentTargetMb ? "met" : "MISSED");
    std::printf("one replay of %d updates:  %.1f s\n", first.updates, first.seconds);
    if (minutes <= 0) return anyBox ? 1 : 0;

    // 2. The soak.
    const double seconds = minutes * 60.0;
    std::printf("\nsoak: replaying %s for %.0f min\n", demo.c_str(), minutes);
    while (elapsed() < seconds) {
        ++loop;
        replay(true);
        loopEnds.push_back(k7demo::ResidentKb());
        std::printf("  loop %3d ended at %6.1f min, resident %.1f MB\n", loop, elapsed() / 60.0, Mb(loopEnds.back()));
        std::fflush(stdout);
    }
    std::printf("\n minute  loop  largest resident MB in the replay\n");
    for (const Sample& s : samples) std::printf(" %6.1f  %4d  %10.1f\n", s.minute, s.loop, Mb(s.kb));
    // The baseline: the first figure after the first replay.
    long base = -1, worst = 0;
    for (const Sample& sample : samples) {
        if (sample.loop < 2) continue;
        if (base < 0) base = sample.kb;
        worst = std::max(worst, sample.kb - base);
    }
    long low = 0, high = 0;
    for (long kb : loopEnds) {
        low = low ? std::min(low, kb) : kb;
        high = std::max(high, kb);
    }
    const bool flat = base >= 0 && Mb(worst) < kFlatMb;
    std::printf("\n%zu replays; resident at the ends of replays: %.1f .. %.1f MB\n", loopEnds.size(), Mb(low), Mb(high));
    if (base < 0)
        std::printf("too short to tell: no minute's sample after the first replay\n");
    else
        std::printf("first figure after replay 1: %.1f MB; largest rise above it: %.2f MB -> %s "
                    "(flat: less than %.0f MB)\n",
                    Mb(base), Mb(worst), flat ? "flat" : "GROWING", kFlatMb);
    std::printf("every replay drew the recorded frames: %s; boxes: %s\n", allMatched ? "yes" : "no",
                anyBox ? "yes" : "none");
    return (flat && !anyBox) ? 0 : 1;
}

// The demo recorder: plays the shipped route with the route bot on the staged
// game, recording, and writes the demo with what a replay must meet into a
// folder:
//   route.dmo      the demo
//   route.hashes   the frame hashes at their update counts
//   route.expect   the state the play-through leaves
// The new demo is replayed once before it replaces the old files: a replay
// that differs from its recording fails the run and writes nothing.
// Usage: zelq_record_demo OUTPUT_FOLDER [STAGED_GAME_FOLDER]
// Any change of the content or of what the game draws makes new ones
// necessary (`make record-demo`).
#include <cstdio>
#include <filesystem>
#include <string>

#include "game/app/CApplication.h"
#include "game/demo/DemoSession.h"
#include "game/demo/RouteBot.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: zelq_record_demo OUTPUT_FOLDER [STAGED_GAME_FOLDER]\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path out = fs::absolute(argv[1]);
    std::error_code ec;
    fs::create_directories(out, ec);
    const std::string staged = argc == 3 ? std::string(argv[2]) : std::string(BRISK_GAME_DIR);

    // Recorded into a file of its own, replacing the shipped one only when
    // the whole route was played.
    const fs::path demo = out / "route.dmo";
    const fs::path fresh = out / "route.dmo.new";
    k7demo::RouteBot bot(k7demo::RouteBot::ShippedRoute());
    k7demo::DemoSession::Options options;
    options.stagedGame = fs::absolute(staged).string();
    options.demoFile = fresh.string();
    options.record = true;
    options.drive = [&bot](k7::CApplication& app) {
        bot.Drive(app);
        if (!bot.Problem().empty()) app.Shutdown();
    };
    const k7demo::RunResult result = k7demo::DemoSession(options).Run();

    bool ok = result.started && bot.Finished() && bot.Problem().empty() && result.boxes.empty();
    for (const std::string& box : result.boxes) std::fprintf(stderr, "zelq_record_demo: box: %s\n", box.c_str());
    if (!bot.Problem().empty()) std::fprintf(stderr, "zelq_record_demo: %s\n", bot.Problem().c_str());
    if (!bot.Finished()) std::fprintf(stderr, "zelq_record_demo: the route did not reach its end\n");
    if (!fs::exists(fresh)) {
        std::fprintf(stderr, "zelq_record_demo: no demo was written\n");
        ok = false;
    }
    if (!ok) {
        fs::remove(fresh, ec);
        std::fprintf(stderr, "%s", result.output.c_str());
        return 1;
    }
    // The recording must replay to the same frames and end before it ships.
    k7demo::DemoSession::Options replay;
    replay.stagedGame = options.stagedGame;
    replay.demoFile = fresh.string();
    replay.expected = result.hashes;
    const k7demo::RunResult check = k7demo::DemoSession(replay).Run();
    if (check.state != result.state || check.firstMismatch.update >= 0 || check.hashes.size() != result.hashes.size() ||
        !check.boxes.empty()) {
        std::fprintf(stderr, "zelq_record_demo: the replay differs from the recording (first frame at update %d)\n",
                     check.firstMismatch.update);
        for (const auto& [key, value] : check.state) std::fprintf(stderr, "  replay %s=%s\n", key.c_str(), value.c_str());
        for (const std::string& box : check.boxes) std::fprintf(stderr, "  replay box: %s\n", box.c_str());
        std::fprintf(stderr, "recorded:\n%s\nreplayed:\n%s\n", k7demo::HashesText(result.hashes).c_str(),
                     k7demo::HashesText(check.hashes).c_str());
        fs::remove(fresh, ec);
        return 1;
    }
    std::printf("the replay took %.1f s and gave the same %zu frames and end\n", check.seconds, check.hashes.size());
    fs::rename(fresh, demo, ec);
    ok = !ec && k7demo::WriteWholeFile((out / "route.hashes").string(), k7demo::HashesText(result.hashes)) &&
         k7demo::WriteWholeFile((out / "route.expect").string(), k7demo::KeyValuesText(result.state));
    if (!ok) {
        std::fprintf(stderr, "zelq_record_demo: the files could not be written into %s\n", out.c_str());
        return 1;
    }
    std::printf("recorded %d updates (%d shapes set, %d discarded, %d bought, %d amulets used, %zu frame hashes) "
                "in %.1f s into %s\n",
                result.updates, bot.Inserts(), bot.Discards(), bot.Bought(), bot.AmuletsUsed(), result.hashes.size(),
                result.seconds, out.c_str());
    for (const auto& [key, value] : result.state) std::printf("  %s=%s\n", key.c_str(), value.c_str());
    return 0;
}

// The recorded demo that ships with the tests (demo/route.*, written by `make
// record-demo`), replayed on the staged content through the program's own
// playback, and the recording machinery itself: a route recorded by the bot
// replays to the same frames and the same end, run after run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/SimdLevel.h"
#include "game/app/CApplication.h"
#include "game/app/tests/GameTestSupport.h"
#include "game/demo/DemoSession.h"
#include "game/demo/RouteBot.h"
#include "platform/WindowMessages.h"
#include "platform/testing/TempFolder.h"

namespace gametest {
namespace {

using k7demo::FrameHash;
using k7demo::RouteBot;

const std::string kShipped = std::string(BRISK_SOURCE_DIR) + "/game/app/tests/demo/route";

k7demo::RunResult Play(const std::string& demo, const std::vector<FrameHash>& expected = {}) {
    k7demo::DemoSession::Options options;
    options.stagedGame = BRISK_GAME_DIR;
    options.demoFile = demo;
    options.expected = expected;
    return k7demo::DemoSession(options).Run();
}

// The first update whose hash differs, with its frame kept as a picture.
std::string FirstDifference(const k7demo::RunResult& run, const std::vector<FrameHash>& expected,
                            const std::string& picture) {
    for (size_t i = 0; i < std::max(run.hashes.size(), expected.size()); ++i) {
        if (i < run.hashes.size() && i < expected.size() && run.hashes[i] == expected[i]) continue;
        std::string where = i < expected.size() ? std::to_string(expected[i].update) : "after the recorded frames";
        if (i < run.hashes.size() && i < expected.size() && run.hashes[i].update != expected[i].update)
            where = "the frame list: replay " + std::to_string(run.hashes[i].update) + ", recording " +
                    std::to_string(expected[i].update);
        const k7demo::Frame& frame = run.firstMismatch;
        if (frame.update >= 0 && !frame.pixels.empty()) {
            WriteScreenshot(frame.pixels, frame.width, frame.height, picture);
            where += " (the replay's frame: " + picture + ")";
        }
        return "the first frame that differs is at update " + where;
    }
    return "";
}

void ExpectNoBoxes(const k7demo::RunResult& run) {
    for (const std::string& box : run.boxes) ADD_FAILURE() << box;
}

// The shipped demo plays to its end with no box and no Lua error, leaves the
// recorded state (score, level, coins, amulets, save files, updates) and
// draws the recorded frame at each hashed update count.
TEST(DemoReplayTest, ShippedDemoReplaysToItsRecordedFramesAndEnd) {
    std::vector<FrameHash> hashes;
    std::string error;
    ASSERT_TRUE(k7demo::ParseHashes(k7demo::ReadWholeFile(kShipped + ".hashes"), hashes, error)) << error;
    ASSERT_GT(hashes.size(), 10u) << "run `make record-demo`";
    const k7demo::KeyValues expect = k7demo::ParseKeyValues(k7demo::ReadWholeFile(kShipped + ".expect"));
    ASSERT_TRUE(expect.count("score") && expect.count("saves") && expect.count("updates"));

    const k7demo::RunResult run = Play(kShipped + ".dmo", hashes);
    ASSERT_TRUE(run.started) << run.output;
    ExpectNoBoxes(run);
    EXPECT_EQ(run.state, expect) << run.output;
    EXPECT_EQ(FirstDifference(run, hashes, "demo_replay_mismatch.png"), "");
    EXPECT_NE(expect.at("saves").find("state"), std::string::npos) << "the profiles are saved at the end";
}

// The machinery: a short route recorded by the bot (Play, level 1 filled
// through the pointer, Menu, Quit) replays to the recording's frames and
// state, and a second replay in the same process gives them again, with the
// pixel kernels held to SSE2 (a machine without AVX2 draws the same frames).
TEST(DemoReplayTest, RecordedRouteReplaysTheSameTwice) {
    platform::TempFolder out("zelq-demo-out-");
    const std::string demo = (out.Path() / "short.dmo").string();
    RouteBot bot({RouteBot::WaitFor("main_menu"), RouteBot::Press("play"), RouteBot::PlayUntilLevel(2),
                  RouteBot::Key(platform::vk::kEscape), RouteBot::WaitFor("main_menu"), RouteBot::Press("quit")},
                 6000);
    k7demo::DemoSession::Options options;
    options.stagedGame = BRISK_GAME_DIR;
    options.demoFile = demo;
    options.record = true;
    options.hashEvery = 100;
    options.drive = [&bot](k7::CApplication& app) {
        bot.Drive(app);
        if (!bot.Problem().empty()) app.Shutdown();
    };
    const k7demo::RunResult recorded = k7demo::DemoSession(options).Run();
    ASSERT_TRUE(recorded.started) << recorded.output;
    ASSERT_EQ(bot.Problem(), "");
    ASSERT_TRUE(bot.Finished());
    ExpectNoBoxes(recorded);
    ASSERT_TRUE(std::filesystem::exists(demo));
    EXPECT_EQ(recorded.state.at("level"), "2");
    EXPECT_GE(bot.Inserts(), 9) << "three stripes of three holes";
    EXPECT_NE(recorded.state.at("saves").find(','), std::string::npos) << "the game left by Escape is saved";
    ASSERT_GT(recorded.hashes.size(), 5u);

    // The second replay is also checked against a list with one hash
    // altered: the hashes it draws are its own, the mismatch is only reported.
    std::vector<FrameHash> altered = recorded.hashes;
    const FrameHash changed = altered[altered.size() / 2];
    altered[altered.size() / 2].hash ^= 1;
    const std::string picture = std::string(BRISK_SCREENSHOT_DIR) + "/demo_machinery_altered.png";
    std::filesystem::remove(picture);
    k7demo::RunResult replay;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("replay " + std::to_string(round));
        Brisk::ScopedSimdCap cap(round == 2 ? Brisk::SimdLevel::Sse2 : Brisk::DetectedSimdLevel());
        replay = Play(demo, round == 2 ? altered : recorded.hashes);
        ExpectNoBoxes(replay);
        EXPECT_EQ(replay.state, recorded.state);
        EXPECT_EQ(FirstDifference(replay, recorded.hashes, "demo_machinery_mismatch.png"), "");
    }

    // A frame that differs from its recorded hash is named by its update and
    // kept as a picture.
    EXPECT_EQ(replay.firstMismatch.update, changed.update);
    EXPECT_EQ(FirstDifference(replay, altered, "demo_machinery_altered.png"),
              "the first frame that differs is at update " + std::to_string(changed.update) +
                  " (the replay's frame: demo_machinery_altered.png)");
    EXPECT_TRUE(std::filesystem::exists(picture));
}

// A damaged demo file stops the playback with the reason in a box, and
// the run ends instead of going on live.
TEST(DemoReplayTest, DamagedDemoStopsWithItsReason) {
    platform::TempFolder out("zelq-demo-bad-");
    const std::string demo = out.Write("bad.dmo", std::string("not a demo at all"));
    const k7demo::RunResult run = Play(demo);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_NE(run.boxes[0].find("Invalid demo file."), std::string::npos) << run.boxes[0];
    EXPECT_TRUE(run.hashes.empty());
}

// The copy of the staged game that the tests and demo runs play in is the
// game as it ships, whatever playing from the staged folder left there; the
// shipped files come from the staged folder, and none from outside it.
TEST(StagedGameCopy, HoldsTheShippedFilesOnly) {
    platform::TempFolder content("zelq-content-"), staged("zelq-staged-"), copy("zelq-copy-");
    for (const char* name : {"game.ini", "properties/strings.xml", "scripts/main.lua", "saves/.keep"}) {
        content.Write(name, "source");
        staged.Write(std::string("game/") + name, "staged");
    }
    // Entries that lead out of the game folder: up, and an absolute path
    // (which names the same file on both sides of the copy).
    const std::string absolute = (staged.Path() / "absolute.png").string();
    staged.Write("absolute.png", "outside");
    staged.Write("game/assets.txt",
                 "# generated\n"
                 "images/menu/back.png             picture  800 x 600\n"
                 "fonts/title.txt                  metrics  95 glyphs\n"
                 "sounds/gone.wav                  sound    0.20 s\n"
                 "../outside.png                   picture  1 x 1\n" +
                     absolute + "  picture  1 x 1\n");
    for (const char* name : {"xml.sig", "images/menu/back.png", "fonts/title.txt"})
        staged.Write(std::string("game/") + name, "staged");
    staged.Write("outside.png", "outside");
    // What playing from the staged folder leaves, and a stray file.
    for (const char* name : {"saves/state", "saves/1", "saves/1.lua", "saves/hints.txt", "saves/state.tmp-1-2",
                             "cached/sounds/boom.wav", "_screenshots/image0.png", "crash.txt", "stdout.txt",
                             "play.dmo", "images/old.png", "scripts/left.lua"})
        staged.Write(std::string("game/") + name, "played");

    std::filesystem::create_directory(copy.Path() / "game");
    EXPECT_NO_THROW(k7demo::CopyGameContent(staged.Path() / "game", copy.Path() / "game", content.Path()));
    EXPECT_EQ(k7demo::ReadWholeFile(absolute), "outside");

    std::vector<std::string> copied;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy.Path())) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().lexically_relative(copy.Path()).string();
        copied.push_back(name);
        EXPECT_EQ(k7demo::ReadWholeFile(entry.path().string()), "staged") << name;
    }
    std::sort(copied.begin(), copied.end());
    EXPECT_EQ(copied, (std::vector<std::string>{"game/fonts/title.txt", "game/game.ini", "game/images/menu/back.png",
                                                "game/properties/strings.xml", "game/saves/.keep",
                                                "game/scripts/main.lua", "game/xml.sig"}));
}

}  // namespace
}  // namespace gametest

// A whole run recorded and played back: an application on SDL's dummy
// drivers gets synthesised input through the platform layer for a few hundred
// updates, records it into a demo file and ends; a second application plays
// the file. The replay must reach the same state and draw the same frames.
// Presenting follows the wall clock, so the frame is drawn and hashed at
// fixed update counts rather than taken from the presents.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/tests/SdlAppTestSupport.h"
#include "engine/base/Buffer.h"
#include "engine/base/MersenneTwister.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"

namespace {

using namespace apptest;

// A widget whose picture follows its input and random numbers: a click leaves
// a square in a colour drawn from both generators, keys and characters grow
// bars, the wheel moves a line, and the text of a data file (read through the
// demo when loading completes) sets the background.
struct ScribbleWidget : Brisk::Widget {
    struct Mark {
        int x, y;
        uint32_t color;
        bool operator==(const Mark& o) const { return x == o.x && y == o.y && color == o.color; }
    };
    std::vector<Mark> marks;
    std::vector<int> keys;
    std::string typed;
    int wheel = 0;
    std::string fileText;

    ScribbleWidget() { Reposition(0, 0, 800, 600); }
    bool AcceptsFocus() override { return true; }
    void OnPress(int x, int y, int code) override {
        const uint32_t color = Brisk::EngineRandom().Next() ^ uint32_t(std::rand());
        marks.push_back({x, y, color | 0xFF000000u});
        Brisk::Widget::OnPress(x, y, code);
    }
    void OnKeyPressed(int key) override { keys.push_back(key); }
    void OnChar(char c) override { typed += c; }
    void OnWheel(int delta) override { wheel += delta; }
    void Paint(Brisk::Graphics* g) override {
        g->SetColor(Brisk::Color(int(fileText.size()) * 10 % 256, 30, 60));
        g->FillRect(0, 0, 800, 600);
        for (const Mark& m : marks) {
            g->SetColor(Brisk::Color(m.color));
            g->FillRect(m.x - 6, m.y - 6, 12, 12);
        }
        g->SetColor(Brisk::Color(240, 240, 240));
        for (size_t i = 0; i < keys.size(); ++i) g->FillRect(10, 10 + int(i) * 6, keys[i], 4);
        g->FillRect(10, 580, int(typed.size()) * 20, 8);
        g->FillRect(400 + wheel * 30, 0, 2, 600);
    }
};

class ReplayApp : public SdlTestApp {
public:
    static constexpr int kCheckEvery = 50;

    ReplayApp(TestWorld& world, platform::Backend& backend, std::string dataFile)
        : SdlTestApp(world, backend), mDataFile(std::move(dataFile)) {
        mRegistryKey = "Veltrane Studio\\Zelq";
        GetWidgetManager()->AppendChild(&scribble);
    }
    ~ReplayApp() override {
        StopWorkerThreads();
        GetWidgetManager()->DetachChild(&scribble);
    }

    ScribbleWidget scribble;
    std::vector<uint64_t> frameHashes;  // one per kCheckEvery updates
    std::function<void(int update)> script;

    void LoadingCompleted() override {
        Brisk::Buffer data;
        if (GetDemo()->ReadFileToBuffer(mDataFile, data, false))
            scribble.fileText.assign(reinterpret_cast<const char*>(data.GetData()), size_t(data.GetDataLen()));
    }
    void TickUpdate() override {
        SdlTestApp::TickUpdate();
        if (script) script(mUpdateCount);
        if (mUpdateCount % kCheckEvery == 0) frameHashes.push_back(FrameHash());
    }

private:
    // The frame as the widget draws it now, hashed (FNV-1a over its pixels).
    uint64_t FrameHash() {
        Brisk::MemoryImage frame;
        frame.Create(mWidth, mHeight);
        {
            Brisk::Graphics g(&frame);
            scribble.Paint(&g);
        }
        const uint32_t* pixels = frame.PixelData();
        uint64_t hash = 1469598103934665603ull;
        for (int i = 0; i < mWidth * mHeight; ++i) {
            hash ^= pixels[i];
            hash *= 1099511628211ull;
        }
        return hash;
    }

    std::string mDataFile;
};

// The input of the recorded run, by update count.
void Script(uint32_t window, int update) {
    switch (update) {
    case 20: Push(Motion(window, 100, 100)); break;
    case 30:
        Push(Button(window, true, 120, 140));
        Push(Button(window, false, 120, 140));
        break;
    case 60:
        Push(Motion(window, 400, 300));
        Push(Button(window, true, 410, 305, SDL_BUTTON_RIGHT));
        Push(Button(window, false, 410, 305, SDL_BUTTON_RIGHT));
        break;
    case 95:
        Push(Key(window, true, SDLK_a, SDL_SCANCODE_A));
        Push(Text(window, "x"));
        Push(Key(window, false, SDLK_a, SDL_SCANCODE_A));
        break;
    case 130: Push(Wheel(window, -2)); break;
    case 170:
        Push(Motion(window, 700, 520));
        Push(Button(window, true, 700, 520));
        Push(Button(window, false, 700, 520));
        Push(Motion(window, 705, 522));  // a short move
        break;
    case 230:
        Push(Key(window, true, SDLK_b, SDL_SCANCODE_B));
        Push(Text(window, "y"));
        Push(Key(window, false, SDLK_b, SDL_SCANCODE_B));
        break;
    case 320: Push(Close(window)); break;
    default: break;
    }
}

struct RunOutcome {
    std::vector<ScribbleWidget::Mark> marks;
    std::vector<int> keys;
    std::string typed;
    int wheel = 0;
    std::string fileText;
    std::vector<uint64_t> hashes;
    int updates = 0;
    uint32_t seed = 0;
    int settingsAccesses = 0;
};

RunOutcome RunApp(const std::vector<std::string>& arguments, const std::string& dataFile, bool scripted,
           uint32_t startTime) {
    SdlAppHarness harness;
    harness.world.arguments = arguments;
    harness.world.clock.Set(startTime);
    harness.app = std::make_unique<ReplayApp>(harness.world, harness.backend, dataFile);
    auto* app = static_cast<ReplayApp*>(harness.app.get());
    app->StartUp();
    EXPECT_TRUE(app->mInitialized) << harness.backend.Problem();
    const uint32_t window = harness.MainId();
    if (scripted) app->script = [window](int update) { Script(window, update); };
    app->RunMainLoop();
    EXPECT_FALSE(app->GetDemo()->Failed()) << app->GetDemo()->Failure();

    RunOutcome run;
    run.marks = app->scribble.marks;
    run.keys = app->scribble.keys;
    run.typed = app->scribble.typed;
    run.wheel = app->scribble.wheel;
    run.fileText = app->scribble.fileText;
    run.hashes = app->frameHashes;
    run.updates = app->mUpdateCount;
    run.seed = app->RandomSeed();
    harness.app.reset();  // the end of the run: a recording is written
    run.settingsAccesses = harness.world.settings.accesses;
    return run;
}

}  // namespace

TEST(SdlRecordReplay, ReplayReachesTheSameStateAndDrawsTheSameFrames) {
    platform::TempFolder folder{"brisk-replay-"};
    const std::string demo = folder.Text() + "/run.dmo";
    const std::string data = folder.Text() + "/level.txt";
    std::ofstream(data) << "seven";

    const RunOutcome recorded = RunApp({"-record", "-demofile=" + demo}, data, true, 4321);
    ASSERT_TRUE(std::filesystem::exists(demo));
    EXPECT_EQ(recorded.updates, 320);
    EXPECT_EQ(recorded.marks.size(), 3u);
    EXPECT_EQ(recorded.typed, "xy");
    EXPECT_EQ(recorded.wheel, -2);
    EXPECT_EQ(recorded.fileText, "seven");
    ASSERT_EQ(recorded.hashes.size(), 6u);
    EXPECT_NE(recorded.hashes.front(), recorded.hashes.back());

    // The replay gets no input and no data file, starts at another time, and
    // has none of the recorded settings: all of it comes from the demo.
    std::filesystem::remove(data);
    const RunOutcome replayed = RunApp({"-play", "-demofile=" + demo}, data, false, 98765);
    EXPECT_EQ(replayed.seed, recorded.seed);
    EXPECT_EQ(replayed.updates, recorded.updates);
    EXPECT_EQ(replayed.marks, recorded.marks);
    EXPECT_EQ(replayed.keys, recorded.keys);
    EXPECT_EQ(replayed.typed, recorded.typed);
    EXPECT_EQ(replayed.wheel, recorded.wheel);
    EXPECT_EQ(replayed.fileText, recorded.fileText);
    EXPECT_EQ(replayed.hashes, recorded.hashes);
    EXPECT_EQ(replayed.settingsAccesses, 0);
}

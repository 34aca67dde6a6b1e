#pragma once
// The engine's application on the fake platform backend, run in simulated
// time: the real widget manager, display, resource manager, sound manager and
// music interface over a fake window system, a fake display, a sound output
// the test pulls itself and a clock that moves only when told (or when the
// program sleeps). The factory adds recording to the sound manager and the
// music interface, the test's command-line arguments, a lock folder of the
// world's own and settings kept in memory; a stand-in for the game's
// application class drives it like the program entry does.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/BriskAppBase.h"
#include "engine/audio/BassMusicInterface.h"
#include "engine/audio/DSoundManager.h"
#include "engine/graphics/Graphics.h"
#include "platform/testing/FakeBackend.h"
#include "platform/testing/TempFolder.h"

namespace apptest {

using Value = Brisk::SettingsBackend::Value;

// One ordered log of what the fakes and the game double saw. Thread-safe.
class EventLog {
public:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.push_back(event);
    }
    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> lock(mMutex);
        return mEvents;
    }
    bool Has(const std::string& event) const { return IndexOf(event) >= 0; }
    // Position of the first event equal to `event` at or after `from`; -1 when absent.
    int IndexOf(const std::string& event, int from = 0) const {
        auto all = Events();
        if (from < 0 || from > int(all.size())) return -1;
        auto it = std::find(all.begin() + from, all.end(), event);
        return it == all.end() ? -1 : int(it - all.begin());
    }
    int Count(const std::string& event) const {
        auto all = Events();
        return int(std::count(all.begin(), all.end(), event));
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mMutex);
        mEvents.clear();
    }

private:
    mutable std::mutex mMutex;
    std::vector<std::string> mEvents;
};

// Thrown in place of ending the process.
struct ProcessExit {
    int code;
};

// The widget the tests watch the widget manager through: it covers the
// screen, counts the ticks and fractional ticks that reach it, asks to be
// painted again every tick (unless told not to) and counts its paints.
struct ProbeWidget : Brisk::Widget {
    ProbeWidget() { Reposition(0, 0, 800, 600); }
    std::function<void(const std::string&)> note;
    int ticks = 0;
    std::vector<float> fractions;
    std::vector<int> ticksPerFraction;  // ticks run between two fraction calls
    int ticksSinceFraction = 0;
    int paints = 0;
    bool paintEveryTick = true;
    void Tick() override {
        Brisk::Widget::Tick();
        ++ticks;
        ++ticksSinceFraction;
        if (paintEveryTick) Invalidate();
    }
    void TickFraction(float t) override {
        Brisk::Widget::TickFraction(t);
        fractions.push_back(t);
        ticksPerFraction.push_back(ticksSinceFraction);
        ticksSinceFraction = 0;
    }
    void Paint(Brisk::Graphics*) override { ++paints; }
    void OnButtonUp(int, int, int, int) override {
        if (note) note("ProbeReleased");
    }
};

// A 3D self-test with a fixed outcome.
struct ScriptedTester : Brisk::D3DTestRunner {
    explicit ScriptedTester(Brisk::D3DTestOutcome outcome) : outcome(std::move(outcome)) {}
    Brisk::D3DTestOutcome outcome;
    Brisk::D3DTestOutcome Run(int, int) override { return outcome; }
};

// The real sound manager, noting the overall volumes it is given and how
// often every instance was stopped.
struct RecordingSounds : Brisk::DSoundManager {
    using DSoundManager::DSoundManager;
    std::vector<double> volumes;
    int stops = 0;
    void SetOverallVolume(double v) override {
        volumes.push_back(v);
        DSoundManager::SetOverallVolume(v);
    }
    void StopAllInstances() override {
        ++stops;
        DSoundManager::StopAllInstances();
    }
};

// The real music interface, noting its volumes, fade steps and stops.
struct RecordingMusic : Brisk::BassMusicInterface {
    RecordingMusic(Brisk::MusicLibrary* library, std::function<void(const std::string&)> note)
        : BassMusicInterface(library), note(std::move(note)) {}
    std::function<void(const std::string&)> note;
    std::vector<double> volumes;
    int fadeSteps = 0;
    void SetVolume(double v) override {
        volumes.push_back(v);
        BassMusicInterface::SetVolume(v);
    }
    void StepFades() override {
        ++fadeSteps;
        BassMusicInterface::StepFades();
    }
    void StopAllMusic() override {
        note("StopAllMusic");
        BassMusicInterface::StopAllMusic();
    }
};

// Settings kept in memory, shared by every backend the factory makes (as the
// settings file outlives the application object).
struct SettingsData {
    std::map<std::pair<std::string, std::string>, Value> values;
    bool writable = true;
    int accesses = 0;
    // Every read and write in the order made: "read MusicVolume", "write InProgress".
    std::vector<std::string> journal;
    void SetDword(const std::string& key, const std::string& name, uint32_t v) {
        Value value;
        value.type = platform::SettingsStore::Type::Dword;
        value.dword = v;
        values[{key, name}] = value;
    }
    bool Dword(const std::string& key, const std::string& name, uint32_t& out) const {
        auto it = values.find({key, name});
        if (it == values.end() || it->second.type != platform::SettingsStore::Type::Dword) return false;
        out = it->second.dword;
        return true;
    }
};

struct MemorySettings : Brisk::SettingsBackend {
    explicit MemorySettings(SettingsData& data) : data(data) {}
    SettingsData& data;
    bool Read(const std::string& key, const std::string& name, Value& out) override {
        ++data.accesses;
        data.journal.push_back("read " + name);
        auto it = data.values.find({key, name});
        if (it == data.values.end()) return false;
        out = it->second;
        return true;
    }
    bool Write(const std::string& key, const std::string& name, const Value& value) override {
        ++data.accesses;
        data.journal.push_back("write " + name);
        if (!data.writable) return false;
        data.values[{key, name}] = value;
        return true;
    }
    bool Erase(const std::string& key, const std::string& name) override {
        ++data.accesses;
        return data.values.erase({key, name}) > 0;
    }
};

// An engine dialog without buttons that counts its deletion and needs a
// quarter of its width as height.
struct CountedDialog : Brisk::Dialog {
    CountedDialog(int id, bool modal, int* deletions = nullptr)
        : Dialog(nullptr, nullptr, id, modal, "", "", "", 0), deletions(deletions) {
        SetResult(-1);
    }
    ~CountedDialog() override {
        if (deletions) ++*deletions;
    }
    int* deletions;
    int PreferredHeight(int width) override { return width / 4; }
};

// What the test decides about the next application object, the platform it
// runs on, and the objects the factory made for it (owned by the
// application).
struct TestWorld {
    TestWorld() {
        backend.windows.onCall = [this](const std::string& call) { log.Add(call); };
        backend.display.onCall = [this](const std::string& call) { log.Add("display:" + call); };
        backend.display.onShow = [this] { OnShow(); };
        backend.display.keepFrames = false;
        // An 800 x 600 full-screen game fits into this desktop.
        backend.windows.desktopW = 1920;
        backend.windows.desktopH = 1080;
    }

    EventLog log;
    platform::FakeBackend backend;
    platform::FakeClock& clock = backend.clock;
    platform::FakeWindowSystem& windows = backend.windows;
    platform::FakeDisplay& display = backend.display;
    SettingsData settings;
    // When set, makes the settings backend in place of one on `settings`.
    std::function<std::unique_ptr<Brisk::SettingsBackend>()> makeSettings;
    // The program's arguments, and a folder of this world's own for the
    // single-instance lock and the demos it records.
    std::vector<std::string> arguments;
    platform::TempFolder folder{"brisk-app-world-"};
    std::string instanceFolder;  // the lock's folder when not `folder`
    // When set, the display's 3D self-test gives this outcome (else the
    // display's own: no device, so it fails).
    std::unique_ptr<Brisk::D3DTestOutcome> d3dTest;
    std::vector<std::string> openedUrls;
    bool urlOpenerWorks = true;
    std::string debugOutput;
    std::string changedDirectory;

    // The simulated monitor: showing a frame waits for its next refresh when
    // `blockOnRefresh` is set (as a full-screen flip does), and costs
    // `presentCost` ms.
    double monitorHz = 60.0;
    bool blockOnRefresh = false;
    uint32_t presentCost = 0;
    // The times frames were presented, and how often the primary was shown
    // between frames (what the cursor thread drew on it).
    std::vector<uint32_t> presents;
    std::atomic<int> cursorShows{0};
    std::atomic<bool> shownOffMainThread{false};
    std::thread::id mainThread = std::this_thread::get_id();

    Brisk::BriskAppBase* app = nullptr;
    RecordingSounds* sound = nullptr;
    RecordingMusic* music = nullptr;

    // A file in the world's folder.
    std::string File(const std::string& name) const { return folder.Text() + "/" + name; }

    // The display's set-ups so far (each opens the platform display once).
    int DisplayInits() const { return log.Count("display:Open"); }
    // Presents fail (with a lost surface) until healed, as a lost display does.
    void FailPresents(bool fail) {
        if (fail)
            display.Fail("Present", platform::DisplayCodes::kSurfaceLost);
        else
            display.Heal("Present");
    }

private:
    void OnShow() {
        if (std::this_thread::get_id() != mainThread) shownOffMainThread = true;
        Brisk::DDInterface* shown = app ? app->GetDisplay() : nullptr;
        if (!shown || !shown->IsPresenting()) {
            ++cursorShows;
            return;
        }
        clock.Advance(presentCost);
        if (blockOnRefresh) {
            // Wait for the next refresh of the monitor.
            const double period = 1000.0 / monitorHz;
            const double now = clock.Milliseconds();
            const double next = (std::floor(now / period + 1e-6) + 1.0) * period;
            clock.Set(uint32_t(std::ceil(next - 1e-6)));
        }
        presents.push_back(clock.Milliseconds());
    }
};

class TestFactory : public Brisk::AppFactory {
public:
    // On the world's fake backend, or on another one (SDL's, on its dummy drivers).
    explicit TestFactory(TestWorld& world) : AppFactory(world.backend), w(world) {}
    TestFactory(TestWorld& world, platform::Backend& backend) : AppFactory(backend), w(world) {}

    std::unique_ptr<Brisk::DDInterface> MakeDisplay(Brisk::BriskAppBase& app) override {
        w.log.Add("MakeDisplay");
        auto display = AppFactory::MakeDisplay(app);
        if (w.d3dTest) display->SetD3DTestRunner(std::make_unique<ScriptedTester>(*w.d3dTest));
        return display;
    }
    std::unique_ptr<Brisk::SoundManager> MakeSoundManager(Brisk::BriskAppBase& app) override {
        platform::Clock* clock = &app.Clock();
        Audio();  // opened on the test's output
        auto p = std::make_unique<RecordingSounds>(Audio().HasOutput() ? &Audio().Mixer() : nullptr,
                                                   [clock] { return clock->Milliseconds(); });
        w.sound = p.get();
        w.log.Add("MakeSound");
        return p;
    }
    std::unique_ptr<Brisk::MusicInterface> MakeMusicInterface(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<RecordingMusic>(Audio().HasOutput() ? &Audio().Library() : nullptr,
                                                  [this](const std::string& event) { w.log.Add(event); });
        w.music = p.get();
        w.log.Add("MakeMusic");
        return p;
    }
    std::vector<std::string> CommandArguments() override {
        w.log.Add("CommandArguments");
        return w.arguments;
    }
    std::string InstanceFolder(const std::string&) override {
        w.log.Add("InstanceFolder");
        return w.instanceFolder.empty() ? w.folder.Text() : w.instanceFolder;
    }
    std::unique_ptr<Brisk::SettingsBackend> MakeSettingsBackend(const std::string&) override {
        if (w.makeSettings) return w.makeSettings();
        return std::make_unique<MemorySettings>(w.settings);
    }
    std::string ProgramFolder() override { return "/opt/zelq"; }
    bool ChangeDirectory(const std::string& folder) override {
        w.changedDirectory = folder;
        w.log.Add("ChangeDirectory");
        return true;
    }
    bool OpenUrl(const std::string& url) override {
        w.openedUrls.push_back(url);
        return w.urlOpenerWorks;
    }
    void DebugOutput(const std::string& text) override { w.debugOutput += text; }
    void TerminateProcess(int code) override {
        w.log.Add("Exit " + std::to_string(code));
        throw ProcessExit{code};
    }

private:
    TestWorld& w;
};

// The game's application class as the engine relies on it: configured before
// StartUp, an update that sleeps while inactive, loading of counted resources
// on the loading thread, volumes applied when loading completes, and a
// shutdown that runs its own part first. The probe widget sits in its widget
// manager from the start.
class TestGame : public Brisk::BriskAppBase {
public:
    explicit TestGame(TestWorld& world) : BriskAppBase(std::make_unique<TestFactory>(world)), world(world) {
        world.app = this;
        probe.note = [&world](const std::string& event) { world.log.Add(event); };
        GetWidgetManager()->AppendChild(&probe);
    }
    ~TestGame() override {
        // The loading work below uses members of this class: stop it first.
        ReleaseAll();
        StopWorkerThreads();
        GetWidgetManager()->DetachChild(&probe);
        world.app = nullptr;
    }

    TestWorld& world;
    ProbeWidget probe;
    int resourcesToLoad = 0;
    int loadingCompletedCalls = 0;
    int pendingRequests = 0;
    int requestsCarriedOut = 0;
    bool failOnResource = false;
    // What the widget manager showed when the hooks ran.
    int screenWidthAtPreDisplayInit = -1;
    bool managerFocusedAtLostFocus = true;
    Brisk::Widget* modalAtShown = nullptr;
    size_t modalLayersAtRemoved = 0;

    // Like the game's configuration step.
    void Configure() {
        world.log.Add("Configure");
        mProductName = "Zelq";
        mProductVersion = "1.02";
        mTitle = mProductName + "  " + mProductVersion;
        mRegistryKey = "Veltrane Studio\\Zelq";
        mWidth = 800;
        mHeight = 600;
        mColorDepth = 16;
        mPaceByRefresh = true;
        mAutoD3D = true;
        mSingleInstance = true;
        mIsWindowed = false;
        int desktopWidth = 0, desktopHeight = 0;
        GetWindows()->DesktopSize(desktopWidth, desktopHeight);
        mForceFullscreen = desktopWidth <= 800 && desktopHeight <= 600;
    }

    // The order in which the program entry drives the application.
    void RunProgram() {
        try {
            Configure();
            StartUp();
            RunMainLoop();
            world.log.Add("ShutdownGame");
        } catch (const std::exception& error) {
            ShowMessageBox(error.what(), "Message");
        }
    }

    // Lets `n` more resources load.
    void Release(int n) {
        std::lock_guard<std::mutex> lock(gateLock);
        permits += n;
        gate.notify_all();
    }
    void ReleaseAll() { Release(1 << 20); }

    void StartUpHook() override {
        world.log.Add("StartUpHook");
        SetLoadingTotal(resourcesToLoad);
    }
    void TickUpdate() override {
        if (!mActive && mLoadingHandled) Clock().Sleep(100);
        BriskAppBase::TickUpdate();
        requestsCarriedOut += pendingRequests;
        pendingRequests = 0;
    }
    void LoadingCompleted() override {
        ++loadingCompletedCalls;
        world.log.Add("LoadingCompleted");
        SetMusicVolume(mMusicVolume);
        SetSfxVolume(mSfxVolume);
    }
    void LoadingThreadWork() override {
        for (int i = 0; i < resourcesToLoad && !IsShuttingDown(); ++i) {
            std::unique_lock<std::mutex> lock(gateLock);
            while (!gate.wait_for(lock, std::chrono::milliseconds(2), [this] { return permits > 0 || IsShuttingDown(); })) {
            }
            if (IsShuttingDown()) break;
            --permits;
            lock.unlock();
            // Touches an object the application owns, as real loading does.
            (void)mResourceManager->ErrorText();
            if (failOnResource) {
                ShowFatalError("Failed to load resource " + std::to_string(i));
                Shutdown();
                return;
            }
            AddLoadingCount(1);
        }
    }
    void Shutdown() override {
        if (IsMainThread() && !IsShuttingDown()) world.log.Add("OnShutdown");
        BriskAppBase::Shutdown();
    }
    void HandleDeferredMessage(const Brisk::DeferredMessage& m) override {
        world.log.Add("Message " + std::to_string(m.message));
    }
    void PreShutdown() override { world.log.Add("PreShutdown"); }
    void PostMainLoop() override { world.log.Add("PostMainLoop"); }
    void PreLoadSettings() override { world.log.Add("PreLoadSettings"); }
    void PreDisplayInit() override {
        world.log.Add("PreDisplayInit");
        screenWidthAtPreDisplayInit = GetWidgetManager()->GetScreenWidth();
    }
    void GotFocus() override { world.log.Add("GotFocus"); }
    void LostFocus() override {
        world.log.Add("LostFocus");
        managerFocusedAtLostFocus = GetWidgetManager()->AppHasFocus();
    }
    void ModalDialogShown() override {
        world.log.Add("ModalDialogShown");
        modalAtShown = GetWidgetManager()->GetModalWidget();
    }
    void ModalDialogRemoved() override {
        world.log.Add("ModalDialogRemoved");
        modalLayersAtRemoved = GetWidgetManager()->GetModalStack().size();
    }

    // Wakes the loading work so that it sees shutting down.
    void WakeLoading() {
        std::lock_guard<std::mutex> lock(gateLock);
        gate.notify_all();
    }

private:
    std::mutex gateLock;
    std::condition_variable gate;
    int permits = 0;
};

// The records a demo has written so far, each as a short text: "read 1",
// "write 0", "key down 65", "pointer 40,50", "display", "loading completed",
// or the stream's own description for other kinds.
inline std::vector<std::string> RecordTexts(const Brisk::Demo& demo) {
    Brisk::DemoStream stream;
    stream.StartReading(demo.Stream().Bytes());
    std::vector<std::string> texts;
    Brisk::DemoRecord r;
    while (stream.ReadRecord(r)) {
        if (r.isShort) {
            texts.push_back(r.Describe());
            continue;
        }
        switch (r.type) {
        case Brisk::kDemoSettingRead: texts.push_back("read " + std::to_string(r.a)); break;
        case Brisk::kDemoSettingWrite: texts.push_back("write " + std::to_string(r.a)); break;
        case Brisk::kDemoKeyDown: texts.push_back("key down " + std::to_string(r.a)); break;
        case Brisk::kDemoKeyUp: texts.push_back("key up " + std::to_string(r.a)); break;
        case Brisk::kDemoPointerAt: texts.push_back("pointer " + std::to_string(r.a) + "," + std::to_string(r.b)); break;
        case Brisk::kDemoDisplay: texts.push_back("display"); break;
        case Brisk::kDemoLoadingDone: texts.push_back("loading completed"); break;
        default: texts.push_back(r.Describe()); break;
        }
    }
    return texts;
}

// Makes `demo` play what `write` records, as if loaded from a file.
inline void PlayRecords(Brisk::Demo& demo, const std::function<void(Brisk::Demo&)>& write) {
    demo.SetRecording(true);
    write(demo);
    const std::string bytes = demo.DemoFileBytes();
    demo.SetRecording(false);
    std::string error;
    ASSERT_TRUE(demo.LoadDemoBytes(bytes, error)) << error;
    demo.SetPlaying(true);
}

}  // namespace apptest

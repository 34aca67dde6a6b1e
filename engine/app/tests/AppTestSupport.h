#pragma once
// Fakes of the objects the application owns, a factory that makes them, and
// a stand-in for the game's application class, so that the engine can be
// started, run in simulated time and shut down in tests.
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

#include "engine/app/BriskAppBase.h"
#include "platform/testing/FakeClock.h"

namespace apptest {

using Brisk::DialogPort;
using Brisk::DisplayImage;
using Brisk::LiveImage;
using Value = Brisk::SettingsBackend::Value;

// One ordered log of what the fakes and the game double saw. Thread-safe.
class EventLog {
public:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    bool Has(const std::string& event) const {
        auto all = Events();
        return std::find(all.begin(), all.end(), event) != all.end();
    }
    // Position of the first event equal to `event`; -1 when absent.
    int IndexOf(const std::string& event) const {
        auto all = Events();
        auto it = std::find(all.begin(), all.end(), event);
        return it == all.end() ? -1 : int(it - all.begin());
    }
    int Count(const std::string& event) const {
        auto all = Events();
        return int(std::count(all.begin(), all.end(), event));
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// Thrown in place of ending the process.
struct ProcessExit {
    int code;
};

struct FakeWidgetManager : Brisk::WidgetManagerPort {
    explicit FakeWidgetManager(EventLog& log) : log(log) {}
    EventLog& log;
    bool paintResult = true;
    int ticks = 0;
    std::vector<float> fractions;
    std::vector<int> ticksPerFraction;  // ticks run between two fraction calls
    int ticksSinceFraction = 0;
    int paints = 0;
    std::vector<DialogPort*> children;
    std::vector<DialogPort*> modal;
    void SetScreenSize(int w, int h) override { log.Add("SetScreenSize " + std::to_string(w) + "x" + std::to_string(h)); }
    bool TickAll() override {
        ++ticks;
        ++ticksSinceFraction;
        return false;
    }
    void TickAllFraction(float t) override {
        fractions.push_back(t);
        ticksPerFraction.push_back(ticksSinceFraction);
        ticksSinceFraction = 0;
    }
    bool PaintScreen() override {
        ++paints;
        return paintResult;
    }
    void AttachScreenImage(bool) override {}
    void InvalidateAll() override {}
    void OnAppFocusGained() override { log.Add("FocusGained"); }
    void OnAppFocusLost() override { log.Add("FocusLost"); }
    void ReleasePressedButtons() override { log.Add("ReleasePressedButtons"); }
    void ClearKeyTable() override {}
    void AppendChild(DialogPort* d) override { children.push_back(d); }
    void DetachChild(DialogPort* d) override { children.erase(std::remove(children.begin(), children.end(), d), children.end()); }
    void PushModal(DialogPort* d) override {
        modal.push_back(d);
        log.Add("PushModal");
    }
    void PopModal() override {
        modal.pop_back();
        log.Add("PopModal");
    }
};

// A display on a simulated monitor: presenting waits for the monitor's next
// refresh when `blockOnRefresh` is set (as a full-screen flip does).
struct FakeDisplay : Brisk::DisplayPort {
    FakeDisplay(EventLog& log, platform::FakeClock& clock) : log(log), clock(clock) {}
    EventLog& log;
    platform::FakeClock& clock;
    std::deque<int> initResults;  // results of the next Init calls (then RESULT_OK)
    int reportedRate = 60;        // 0: cannot be read
    double monitorHz = 60.0;
    bool blockOnRefresh = false;
    uint32_t presentCost = 0;
    bool presentOk = true;
    bool threeD = false;
    bool hasTest = false, testFailed = false, testWarned = false;
    std::vector<uint32_t> presents;
    std::atomic<int> cursorMoves{0}, cursorPending{0};
    // A move draws on the primary; only ShowCursorChanges puts that on screen.
    std::atomic<bool> cursorOnPrimaryChanged{false};
    std::atomic<int> cursorShows{0};
    std::atomic<bool> cursorShownOffMainThread{false};
    std::thread::id mainThread = std::this_thread::get_id();
    int Init(bool windowed) override {
        log.Add(std::string("Display.Init ") + (windowed ? "windowed" : "fullscreen"));
        if (initResults.empty()) return Brisk::RESULT_OK;
        int r = initResults.front();
        initResults.pop_front();
        return r;
    }
    bool Present() override {
        clock.Advance(presentCost);
        if (blockOnRefresh) {
            // Wait for the next refresh of the monitor.
            double period = 1000.0 / monitorHz;
            double now = clock.Milliseconds();
            double next = (std::floor(now / period + 1e-6) + 1.0) * period;
            clock.Set(uint32_t(std::ceil(next - 1e-6)));
        }
        presents.push_back(clock.Milliseconds());
        if (presentOk) cursorOnPrimaryChanged = false;  // the whole primary went out
        return presentOk;
    }
    int RefreshRate() const override { return reportedRate; }
    std::string LastError() const override { return "no surface"; }
    bool Is3D() const override { return threeD; }
    void Set3D(bool on) override { threeD = on; }
    bool HasTestResult() const override { return hasTest; }
    bool TestFailed() const override { return testFailed; }
    bool TestWarned() const override { return testWarned; }
    bool TestRanFirstTime() const override { return false; }
    void RestoreDisplayMode() override { log.Add("RestoreDisplayMode"); }
    void ShowSystemSurface() override {}
    bool SetSoftwareCursorImage(LiveImage*) override { return false; }
    void MoveSoftwareCursor(int, int) override {
        cursorOnPrimaryChanged = true;
        ++cursorMoves;
    }
    void SetPendingCursorPosition(int, int) override { ++cursorPending; }
    void ShowCursorChanges() override {
        if (std::this_thread::get_id() != mainThread) cursorShownOffMainThread = true;
        if (cursorOnPrimaryChanged.exchange(false)) ++cursorShows;
    }
    void DrawnCursorPosition(int& x, int& y) const override { x = y = -1; }
    void DropImageTexture(LiveImage*) override {}
    std::unique_ptr<DisplayImage> CreateImage(int w, int h) override;
    std::unique_ptr<DisplayImage> LoadImage(const std::string&) override { return nullptr; }
};

struct MemoryImageCopy : DisplayImage {
    MemoryImageCopy(int w, int h) : w(w), h(h), pixels(size_t(w) * size_t(h), 0) {}
    int w, h;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> indices;
    std::vector<uint32_t> table;
    bool changed = false;
    int drawX = 0, drawY = 0;
    bool celsCopied = false;
    int Width() const override { return w; }
    int Height() const override { return h; }
    uint32_t* Pixels() override { return pixels.data(); }
    void SetColorIndices(const std::vector<uint8_t>& i, const std::vector<uint32_t>& t) override {
        indices = i;
        table = t;
    }
    void PixelsChanged() override { changed = true; }
    void DrawFrom(const Brisk::SourceImage&, int x, int y) override {
        drawX = x;
        drawY = y;
    }
    void CopyCelSettings(const Brisk::SourceImage&) override { celsCopied = true; }
};

inline std::unique_ptr<DisplayImage> FakeDisplay::CreateImage(int w, int h) {
    return std::make_unique<MemoryImageCopy>(w, h);
}

struct FakeResources : Brisk::ResourcePort {
    bool manifestOk = true;
    std::string loaded;
    bool LoadManifest(const std::string& path) override {
        loaded = path;
        return manifestOk;
    }
    std::string ErrorText() const override { return manifestOk ? "" : "Failed to open properties\\resources.xml"; }
};

struct FakeSound : Brisk::SoundPort {
    explicit FakeSound(EventLog& log) : log(log) {}
    EventLog& log;
    std::vector<double> volumes;
    int stops = 0;
    void SetVolume(double v) override { volumes.push_back(v); }
    void StopAllInstances() override { ++stops; }
    bool PlayOnce(int id, int pan, bool withPan) override {
        log.Add("Play " + std::to_string(id) + (withPan ? " pan " + std::to_string(pan) : ""));
        return true;
    }
    double GetWaveOutVolume() override { return 0.5; }
    void SetWaveOutVolume(double) override {}
    void SetWindow(bool) override {}
};

struct FakeMusic : Brisk::MusicPort {
    explicit FakeMusic(EventLog& log) : log(log) {}
    EventLog& log;
    std::vector<double> volumes;
    int fadeSteps = 0;
    void SetVolume(double v) override { volumes.push_back(v); }
    void StepFades() override { ++fadeSteps; }
    void StopAllMusic() override { log.Add("StopAllMusic"); }
};

struct FakeWindows : Brisk::WindowPort {
    explicit FakeWindows(EventLog& log) : log(log) {}
    EventLog& log;
    int desktopWidth = 1920, desktopHeight = 1080;
    int dispatches = 0;
    // Called on every pump; returns whether a message was dispatched.
    std::function<bool()> onDispatch;
    void CreateInvisibleWindow(const std::string&) override { log.Add("CreateInvisibleWindow"); }
    void DesktopSize(int& w, int& h) const override {
        w = desktopWidth;
        h = desktopHeight;
    }
    bool CreateMainWindow(bool windowed, int, int, int, int) override {
        log.Add(std::string("CreateMainWindow ") + (windowed ? "windowed" : "fullscreen"));
        return true;
    }
    void ShowMainWindow(bool) override { log.Add("ShowMainWindow"); }
    void HideMainWindow() override { log.Add("HideMainWindow"); }
    void DestroyWindows() override { log.Add("DestroyWindows"); }
    bool DispatchOne() override {
        ++dispatches;
        return onDispatch ? onDispatch() : false;
    }
    void ReleaseCapture() override { log.Add("ReleaseCapture"); }
    void SetClipboardText(const std::string& t) override { log.Add("Clipboard " + t); }
    void PointerPosition(int& x, int& y) const override { x = y = 5; }
};

struct FakeDemo : Brisk::DemoPort {
    bool playing = false, recording = false, closed = false;
    bool loadOk = true;
    uint32_t seed = 1234;
    int64_t nextRecordTick = -1;
    bool recordedLoadingHandled = true;
    int playDueCalls = 0;
    std::function<void()> onPlayDue;
    std::vector<std::string> records;
    std::deque<bool> writeOutcomes;
    std::deque<std::pair<bool, Value>> readOutcomes;
    bool IsPlaying() const override { return playing; }
    bool IsRecording() const override { return recording; }
    bool ClosedDuringPlayback() const override { return closed; }
    void SetClosedDuringPlayback() override { closed = true; }
    bool Load(std::string& error) override {
        if (!loadOk) error = "Invalid demo file.";
        if (!loadOk) playing = false;
        return loadOk;
    }
    uint32_t Seed() const override { return seed; }
    void Save() override {}
    void PlayDueInput() override {
        ++playDueCalls;
        if (onPlayDue) onPlayDue();
    }
    void RecordMessage(const Brisk::DeferredMessage&) override { records.push_back("message"); }
    int64_t NextRecordTick() const override { return nextRecordTick; }
    bool LoadingCompletedReached() const override { return true; }
    bool RecordedLoadingHandled() const override { return recordedLoadingHandled; }
    void RecordLoadingCompleted() override { records.push_back("loading completed"); }
    void RecordDisplay(bool, int) override { records.push_back("display"); }
    void ReadDisplayRecord(bool&, int&) override {}
    void PointerPosition(int& x, int& y) const override { x = y = 0; }
    void RecordSettingWrite(bool ok) override { records.push_back(std::string("write ") + (ok ? "1" : "0")); }
    bool PlaySettingWrite() override {
        if (writeOutcomes.empty()) return false;
        bool ok = writeOutcomes.front();
        writeOutcomes.pop_front();
        return ok;
    }
    void RecordSettingRead(bool found, const Value&) override {
        records.push_back(std::string("read ") + (found ? "1" : "0"));
    }
    bool PlaySettingRead(Value& v) override {
        if (readOutcomes.empty()) return false;
        auto o = readOutcomes.front();
        readOutcomes.pop_front();
        if (o.first) v = o.second;
        return o.first;
    }
};

struct FakeCommandLine : Brisk::CommandLinePort {
    explicit FakeCommandLine(EventLog& log) : log(log) {}
    EventLog& log;
    bool parseOk = true, instanceOk = true;
    bool Parse(Brisk::BriskAppBase&) override {
        log.Add("ParseCommandLine");
        return parseOk;
    }
    bool AcquireSingleInstance(Brisk::BriskAppBase&) override {
        log.Add("SingleInstance");
        return instanceOk;
    }
    void ReleaseSingleInstance() override { log.Add("ReleaseSingleInstance"); }
};

// Settings kept in memory, shared by every backend the factory makes (as the
// settings file outlives the application object).
struct SettingsData {
    std::map<std::pair<std::string, std::string>, Value> values;
    bool writable = true;
    int accesses = 0;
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
        auto it = data.values.find({key, name});
        if (it == data.values.end()) return false;
        out = it->second;
        return true;
    }
    bool Write(const std::string& key, const std::string& name, const Value& value) override {
        ++data.accesses;
        if (!data.writable) return false;
        data.values[{key, name}] = value;
        return true;
    }
    bool Erase(const std::string& key, const std::string& name) override {
        ++data.accesses;
        return data.values.erase({key, name}) > 0;
    }
};

struct FakeDialog : DialogPort {
    FakeDialog(int id, bool modal, int width, int* deletions) : id(id), modal(modal), width(width), deletions(deletions) {}
    ~FakeDialog() override {
        if (deletions) ++*deletions;
    }
    int id;
    bool modal;
    int width;
    int* deletions;
    int x = 0, y = 0, w = 0, h = 0;
    int result = -1;
    int DialogId() const override { return id; }
    int Width() const override { return width; }
    int PreferredHeight(int forWidth) override { return forWidth / 4; }
    void Resize(int nx, int ny, int nw, int nh) override {
        x = nx, y = ny, w = nw, h = nh;
        width = nw;
    }
    bool IsModal() const override { return modal; }
    int Result() const override { return result; }
    void SetResult(int r) override { result = r; }
};

// What the test decides about the next application object, and the fakes
// that the factory made for it (owned by the application).
struct TestWorld {
    EventLog log;
    platform::FakeClock clock{1000};
    SettingsData settings;
    bool platformAvailable = true;
    std::function<void(FakeDisplay&)> configureDisplay;
    std::function<void(FakeWindows&)> configureWindows;
    std::function<void(FakeDemo&)> configureDemo;
    std::function<void(FakeCommandLine&)> configureCommandLine;
    std::vector<std::string> openedUrls;
    bool urlOpenerWorks = true;
    std::string debugOutput;
    std::string changedDirectory;

    FakeWidgetManager* widgets = nullptr;
    FakeResources* resources = nullptr;
    FakeDisplay* display = nullptr;
    FakeSound* sound = nullptr;
    FakeMusic* music = nullptr;
    FakeWindows* windows = nullptr;
    FakeDemo* demo = nullptr;
    FakeCommandLine* commandLine = nullptr;
};

class TestFactory : public Brisk::AppFactory {
public:
    explicit TestFactory(TestWorld& world) : w(world) {}
    platform::Clock& Clock() override { return w.clock; }
    bool PlatformAvailable() override { return w.platformAvailable; }
    std::unique_ptr<Brisk::WidgetManagerPort> MakeWidgetManager(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<FakeWidgetManager>(w.log);
        w.widgets = p.get();
        return p;
    }
    std::unique_ptr<Brisk::ResourcePort> MakeResourceManager(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<FakeResources>();
        w.resources = p.get();
        return p;
    }
    std::unique_ptr<Brisk::WindowPort> MakeWindows(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<FakeWindows>(w.log);
        w.windows = p.get();
        if (w.configureWindows) w.configureWindows(*p);
        return p;
    }
    std::unique_ptr<Brisk::DisplayPort> MakeDisplay(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<FakeDisplay>(w.log, w.clock);
        w.display = p.get();
        w.log.Add("MakeDisplay");
        if (w.configureDisplay) w.configureDisplay(*p);
        return p;
    }
    std::unique_ptr<Brisk::SoundPort> MakeSoundManager(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<FakeSound>(w.log);
        w.sound = p.get();
        w.log.Add("MakeSound");
        return p;
    }
    std::unique_ptr<Brisk::MusicPort> MakeMusicInterface(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<FakeMusic>(w.log);
        w.music = p.get();
        w.log.Add("MakeMusic");
        return p;
    }
    std::unique_ptr<Brisk::DemoPort> MakeDemo(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<FakeDemo>();
        w.demo = p.get();
        if (w.configureDemo) w.configureDemo(*p);
        return p;
    }
    std::unique_ptr<Brisk::CommandLinePort> MakeCommandLine(Brisk::BriskAppBase&) override {
        auto p = std::make_unique<FakeCommandLine>(w.log);
        w.commandLine = p.get();
        if (w.configureCommandLine) w.configureCommandLine(*p);
        return p;
    }
    std::unique_ptr<Brisk::SettingsBackend> MakeSettingsBackend(const std::string&) override {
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
// shutdown that runs its own part first.
class TestGame : public Brisk::BriskAppBase {
public:
    explicit TestGame(TestWorld& world) : BriskAppBase(std::make_unique<TestFactory>(world)), world(world) {}
    ~TestGame() override {
        // The loading work below uses members of this class: stop it first.
        ReleaseAll();
        StopWorkerThreads();
    }

    TestWorld& world;
    int resourcesToLoad = 0;
    int loadingCompletedCalls = 0;
    int pendingRequests = 0;
    int requestsCarriedOut = 0;
    bool failOnResource = false;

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
    void PreDisplayInit() override { world.log.Add("PreDisplayInit"); }
    void GotFocus() override { world.log.Add("GotFocus"); }
    void LostFocus() override { world.log.Add("LostFocus"); }
    void ModalDialogShown() override { world.log.Add("ModalDialogShown"); }
    void ModalDialogRemoved() override { world.log.Add("ModalDialogRemoved"); }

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

}  // namespace apptest

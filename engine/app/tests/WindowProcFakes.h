/*
 * One CallLog is shared by reference by FakeHost, FakeInput and FakeWindowSystem, so a test reads
 * a single ordered list of calls from all three and can check their order across fakes. FakeHost
 * is a set of public fields that a test sets before driving the window procedure: queries return
 * them, setters write them back, and calls with an outside effect add a short text to the log.
 * FakeInput keeps a key table and a mask of held buttons, so its state queries reflect the calls
 * made before. The log must outlive every fake, because each keeps only a reference to it.
 */
#pragma once
// Recording fakes of what the window procedure talks to: the application,
// the widget manager's input entry points and the window system.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "engine/app/DeferredMessages.h"
#include "engine/app/WindowProc.h"
#include "platform/WindowMessages.h"
#include "platform/testing/FakeWindowSystem.h"

namespace wptest {

using Brisk::AppWindow;
using Brisk::DeferredMessage;
using Brisk::MemoryImage;

// Every call of interest, in order, as short texts.
struct CallLog {
    std::vector<std::string> calls;
    void Add(const std::string& s) { calls.push_back(s); }
    // Exact string equality over the whole entry, so a check must spell out every argument, as in
    // "Pressed 10,20 1".
    bool Has(const std::string& s) const {
        for (const auto& c : calls)
            if (c == s) return true;
        return false;
    }
};

// A setter writes the same field its query reads, so a change made by the window procedure shows
// in later queries within the same test.
struct FakeHost : Brisk::WindowProcHost {
    explicit FakeHost(CallLog& log) : log(log) {}
    CallLog& log;
    Brisk::DeferredMessages queue;
    uint32_t now = 1000;
    // The defaults describe a started game in its main loop that is active, windowed and has a
    // display, so a test only changes the flags its case needs.
    bool screensaverMode = false, initialized = true, hiddenForCrash = false, inMainLoop = true,
         shuttingDown = false, loadingHandled = true, popupShowing = false, windowedWanted = true,
         windowedNow = true, forceFullscreen = false, fullscreenFailed = false, active = true, minimized = false,
         mouseInside = false, developerMode = false, customCursors = false, hasDisplay = true, openingUrl = false,
         demoPlaying = false, demoRecording = false, hotKeyResult = false, developerKeyResult = false;
    // The value -1 means SetPreferredPosition has not been called.
    int preferredX = -1, preferredY = -1, cursorKind = 0;
    MemoryImage* softwareCursor = nullptr;
    bool cursorChanged = false;
    std::string url = "https://example.org/";
    uint32_t urlTick = 0;
    // Messages passed to RecordMessage, kept in call order.
    std::vector<DeferredMessage> recorded;

    Brisk::DeferredMessages& Queue() override { return queue; }
    uint32_t Now() override { return now; }
    bool ScreensaverMode() const override { return screensaverMode; }
    bool Initialized() const override { return initialized; }
    bool HiddenForCrash() const override { return hiddenForCrash; }
    bool InMainLoop() const override { return inMainLoop; }
    bool ShuttingDown() const override { return shuttingDown; }
    bool LoadingHandled() const override { return loadingHandled; }
    bool PopupShowing() const override { return popupShowing; }
    bool WindowedWanted() const override { return windowedWanted; }
    bool WindowedNow() const override { return windowedNow; }
    bool ForceFullscreen() const override { return forceFullscreen; }
    bool FullscreenFailed() const override { return fullscreenFailed; }
    bool Active() const override { return active; }
    void SetActive(bool a) override { active = a; }
    bool Minimized() const override { return minimized; }
    void SetMinimized(bool m) override { minimized = m; }
    bool MouseInside() const override { return mouseInside; }
    void SetMouseInside(bool i) override { mouseInside = i; }
    void SetPreferredPosition(int x, int y) override {
        preferredX = x;
        preferredY = y;
    }
    bool DeveloperMode() const override { return developerMode; }
    void SetDeveloperMode(bool on) override {
        developerMode = on;
        log.Add(on ? "DeveloperMode on" : "DeveloperMode off");
    }
    int CursorKind() const override { return cursorKind; }
    void SetCursorKind(int k) override { cursorKind = k; }
    bool CustomCursorsEnabled() const override { return customCursors; }
    bool HasDisplay() const override { return hasDisplay; }
    // Returns true only when the pointer differs from the one already held; the same image passed
    // twice gives false the second time.
    bool SetSoftwareCursorImage(MemoryImage* image) override {
        const bool changed = image != softwareCursor;
        softwareCursor = image;
        return changed;
    }
    void SetCursorChanged() override { cursorChanged = true; }
    bool OpeningUrl() const override { return openingUrl; }
    std::string Url() const override { return url; }
    uint32_t UrlTick() const override { return urlTick; }
    void OnUrlOpened(const std::string&) override { log.Add("UrlOpened"); }
    void OnUrlOpenFailed(const std::string&) override { log.Add("UrlOpenFailed"); }
    bool DemoPlaying() const override { return demoPlaying; }
    bool DemoRecording() const override { return demoRecording; }
    void RecordMessage(const DeferredMessage& m) override { recorded.push_back(m); }
    void RecordPointerInside(bool inside) override { log.Add(inside ? "RecordEnter" : "RecordLeave"); }
    void PlaybackControl(int c) override { log.Add("PlaybackControl " + std::to_string(c)); }
    void SetClosedDuringPlayback() override { log.Add("ClosedDuringPlayback"); }
    // Sets shuttingDown so that later ShuttingDown() calls report true.
    void Shutdown() override {
        shuttingDown = true;
        log.Add("Shutdown");
    }
    void Redraw() override { log.Add("Redraw"); }
    void RestartElapsed() override { log.Add("RestartElapsed"); }
    void Mute(bool) override { log.Add("Mute"); }
    void Unmute(bool) override { log.Add("Unmute"); }
    void RefreshFocusState() override { log.Add("RefreshFocusState"); }
    void InvalidateAll() override { log.Add("InvalidateAll"); }
    // Changes only windowedWanted; windowedNow stays as the test set it.
    void SwitchScreenModeTo(bool windowed) override {
        windowedWanted = windowed;
        log.Add(windowed ? "SwitchScreenModeTo windowed" : "SwitchScreenModeTo fullscreen");
    }
    void CloseRequested() override { log.Add("CloseRequested"); }
    // Logs only when it reports the key as handled, so the log holds only the keys taken.
    bool HandleHotKey(int key, bool, bool) override {
        if (hotKeyResult) log.Add("HotKey " + std::to_string(key));
        return hotKeyResult;
    }
    // True only for 'r' and 'R'.
    bool IsSystemCharConsumed(int c) override { return c == 'r' || c == 'R'; }
    // Logs every key, whatever developerKeyResult says.
    bool HandleDeveloperKey(int key) override {
        log.Add("DeveloperKey " + std::to_string(key));
        return developerKeyResult;
    }
    void PlayDeveloperChime() override { log.Add("Chime"); }
};

struct FakeInput : Brisk::InputReceiver {
    explicit FakeInput(CallLog& log) : log(log) {}
    CallLog& log;
    std::array<bool, 256> keys{};
    int held = 0;
    // Maps a button code to a bit of the held mask: 3 gives 4, any negative code gives 2, anything
    // else gives 1. For example, pressing with code -1 sets bit 2 and releasing with -1 clears it;
    // codes 1 and 2 share bit 1.
    static int Bit(int code) { return code == 3 ? 4 : code < 0 ? 2 : 1; }
    void PointerMoved(int x, int y) override { log.Add("Moved " + std::to_string(x) + "," + std::to_string(y)); }
    void PointerPressed(int x, int y, int code) override {
        held |= Bit(code);
        log.Add("Pressed " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(code));
    }
    void PointerReleased(int x, int y, int code) override {
        held &= ~Bit(code);
        log.Add("Released " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(code));
    }
    void PointerLeftWindow(int, int) override { log.Add("LeftWindow"); }
    void PointerWheel(int delta) override { log.Add("Wheel " + std::to_string(delta)); }
    void CharTyped(char c) override { log.Add("Char " + std::to_string(int(c))); }
    void KeyPressed(int key) override {
        // Only keys 0 to 254 are stored; 255 and out-of-range keys are still logged, but IsKeyDown
        // never reports them.
        if (key >= 0 && key < 255) keys[size_t(key)] = true;
        log.Add("KeyPressed " + std::to_string(key));
    }
    void KeyReleased(int key) override {
        if (key >= 0 && key < 255) keys[size_t(key)] = false;
        log.Add("KeyReleased " + std::to_string(key));
    }
    bool IsKeyDown(int key) const override { return key >= 0 && key < 255 && keys[size_t(key)]; }
    int HeldButtons() const override { return held; }
    // Clears the key table but leaves the held-button mask alone.
    void ClearKeyTable() override {
        keys.fill(false);
        log.Add("ClearKeyTable");
    }
};

// The platform's fake window system, noting its calls in the shared log.
struct FakeWindowSystem : platform::FakeWindowSystem {
    // The callback captures the log by reference, so the log must outlive this object.
    explicit FakeWindowSystem(CallLog& log) {
        onCall = [&log](const std::string& call) { log.Add(call); };
    }
};

}  // namespace wptest

#include "engine/app/AppFactory.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"

namespace Brisk {

namespace {

// Stand-ins used until the real objects are made by their own parts of the
// engine: they accept every call and show nothing.

class HeadlessWidgetManager : public WidgetManagerPort {
public:
    void SetScreenSize(int, int) override {}
    bool TickAll() override { return false; }
    void TickAllFraction(float) override {}
    bool PaintScreen() override { return false; }
    void AttachScreenImage(bool) override {}
    void InvalidateAll() override {}
    void OnAppFocusGained() override {}
    void OnAppFocusLost() override {}
    void ReleasePressedButtons() override {}
    void ClearKeyTable() override {}
    void AppendChild(DialogPort*) override {}
    void DetachChild(DialogPort*) override {}
    void PushModal(DialogPort*) override {}
    void PopModal() override {}
};

class HeadlessResources : public ResourcePort {
public:
    bool LoadManifest(const std::string&) override { return true; }
    std::string ErrorText() const override { return std::string(); }
};

class HeadlessWindows : public WindowPort {
public:
    void CreateInvisibleWindow(const std::string&) override {}
    void DesktopSize(int& width, int& height) const override {
        width = 1024;
        height = 768;
    }
    bool CreateMainWindow(bool, int, int, int, int) override { return true; }
    void ShowMainWindow(bool) override {}
    void HideMainWindow() override {}
    void DestroyWindows() override {}
    bool DispatchOne() override { return false; }
    void ReleaseCapture() override {}
    void SetClipboardText(const std::string&) override {}
    void PointerPosition(int& x, int& y) const override { x = y = 0; }
};

// A display image kept in memory.
class MemoryDisplayImage : public DisplayImage {
public:
    MemoryDisplayImage(int width, int height)
        : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(size_t(width_) * size_t(height_), 0) {}
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    uint32_t* Pixels() override { return pixels_.data(); }
    void SetColorIndices(const std::vector<uint8_t>& indices, const std::vector<uint32_t>& table) override {
        for (size_t i = 0; i < pixels_.size() && i < indices.size(); ++i)
            pixels_[i] = indices[i] < table.size() ? table[indices[i]] : 0;
    }
    void PixelsChanged() override {}
    void DrawFrom(const SourceImage& source, int x, int y) override {
        const uint32_t* src = source.Pixels();
        if (!src) return;
        for (int sy = 0; sy < source.Height(); ++sy) {
            int dy = sy + y;
            if (dy < 0 || dy >= height_) continue;
            for (int sx = 0; sx < source.Width(); ++sx) {
                int dx = sx + x;
                if (dx < 0 || dx >= width_) continue;
                pixels_[size_t(dy) * size_t(width_) + size_t(dx)] = src[size_t(sy) * size_t(source.Width()) + size_t(sx)];
            }
        }
    }
    void CopyCelSettings(const SourceImage&) override {}

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

class HeadlessDisplay : public DisplayPort {
public:
    int Init(bool) override { return RESULT_OK; }
    bool Present() override { return true; }
    int RefreshRate() const override { return 60; }
    std::string LastError() const override { return std::string(); }
    bool Is3D() const override { return threeD_; }
    void Set3D(bool on) override { threeD_ = on; }
    bool HasTestResult() const override { return false; }
    bool TestFailed() const override { return false; }
    bool TestWarned() const override { return false; }
    bool TestRanFirstTime() const override { return false; }
    void RestoreDisplayMode() override {}
    void ShowSystemSurface() override {}
    bool SetSoftwareCursorImage(LiveImage*) override { return false; }
    void MoveSoftwareCursor(int, int) override {}
    void SetPendingCursorPosition(int, int) override {}
    void DrawnCursorPosition(int& x, int& y) const override { x = y = 0; }
    void ShowCursorChanges() override {}
    void DropImageTexture(LiveImage*) override {}
    std::unique_ptr<DisplayImage> CreateImage(int width, int height) override {
        return std::make_unique<MemoryDisplayImage>(width, height);
    }
    std::unique_ptr<DisplayImage> LoadImage(const std::string&) override { return nullptr; }

private:
    bool threeD_ = false;
};

class SilentSound : public SoundPort {
public:
    void SetVolume(double) override {}
    void StopAllInstances() override {}
    bool PlayOnce(int, int, bool) override { return false; }
    double GetWaveOutVolume() override { return 1.0; }
    void SetWaveOutVolume(double) override {}
    void SetWindow(bool) override {}
};

class SilentMusic : public MusicPort {
public:
    void SetVolume(double) override {}
    void StepFades() override {}
    void StopAllMusic() override {}
};

class NoDemo : public DemoPort {
public:
    bool IsPlaying() const override { return false; }
    bool IsRecording() const override { return false; }
    bool ClosedDuringPlayback() const override { return false; }
    void SetClosedDuringPlayback() override {}
    bool Load(std::string& error) override {
        error = "Demo playback is not available.";
        return false;
    }
    uint32_t Seed() const override { return 0; }
    void Save() override {}
    void PlayDueInput() override {}
    void RecordMessage(const DeferredMessage&) override {}
    int64_t NextRecordTick() const override { return -1; }
    bool LoadingCompletedReached() const override { return true; }
    bool RecordedLoadingHandled() const override { return true; }
    void RecordLoadingCompleted() override {}
    void RecordDisplay(bool, int) override {}
    void ReadDisplayRecord(bool&, int&) override {}
    void PointerPosition(int& x, int& y) const override { x = y = 0; }
    void RecordSettingWrite(bool) override {}
    bool PlaySettingWrite() override { return false; }
    void RecordSettingRead(bool, const platform::SettingsStore::Value&) override {}
    bool PlaySettingRead(platform::SettingsStore::Value&) override { return false; }
};

class NoCommandLine : public CommandLinePort {
public:
    bool Parse(BriskAppBase&) override { return true; }
    bool AcquireSingleInstance(BriskAppBase&) override { return true; }
    void ReleaseSingleInstance() override {}
};

}  // namespace

platform::Clock& AppFactory::Clock() { return platform::Clock::Real(); }
bool AppFactory::PlatformAvailable() { return true; }

std::unique_ptr<WidgetManagerPort> AppFactory::MakeWidgetManager(BriskAppBase&) {
    return std::make_unique<HeadlessWidgetManager>();
}
std::unique_ptr<ResourcePort> AppFactory::MakeResourceManager(BriskAppBase&) {
    return std::make_unique<HeadlessResources>();
}
std::unique_ptr<WindowPort> AppFactory::MakeWindows(BriskAppBase&) { return std::make_unique<HeadlessWindows>(); }
std::unique_ptr<DisplayPort> AppFactory::MakeDisplay(BriskAppBase&) { return std::make_unique<HeadlessDisplay>(); }
std::unique_ptr<SoundPort> AppFactory::MakeSoundManager(BriskAppBase&) { return std::make_unique<SilentSound>(); }
std::unique_ptr<MusicPort> AppFactory::MakeMusicInterface(BriskAppBase&) { return std::make_unique<SilentMusic>(); }
std::unique_ptr<DemoPort> AppFactory::MakeDemo(BriskAppBase&) { return std::make_unique<NoDemo>(); }
std::unique_ptr<CommandLinePort> AppFactory::MakeCommandLine(BriskAppBase&) {
    return std::make_unique<NoCommandLine>();
}
std::unique_ptr<DialogPort> AppFactory::MakeDialog(BriskAppBase&, int, bool, const std::string&, const std::string&,
                                                   const std::string&, int) {
    return nullptr;
}

std::unique_ptr<SettingsBackend> AppFactory::MakeSettingsBackend(const std::string& registryKey) {
    return std::make_unique<StoreSettingsBackend>(platform::SettingsStore::DefaultFile(registryKey));
}

std::string AppFactory::ProgramFolder() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::string();
    return exe.parent_path().string();
}

bool AppFactory::ChangeDirectory(const std::string& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    std::filesystem::current_path(folder, ec);
    return !ec;
}

bool AppFactory::OpenUrl(const std::string& url) { return platform::OpenUrl(url); }

void AppFactory::DebugOutput(const std::string& text) { std::fputs(text.c_str(), stderr); }

void AppFactory::TerminateProcess(int code) { std::exit(code); }

}  // namespace Brisk

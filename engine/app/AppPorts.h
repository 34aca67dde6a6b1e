#pragma once
// The objects that the application object owns but that live in other parts of
// the engine (display, widget manager, resource manager, sound, music, windows,
// demo recorder, command line). The application reaches each through one of
// these small interfaces; the real classes implement them (or are adapted to
// them) and are made by the application's factory (AppFactory.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "engine/graphics/DisplayResult.h"
#include "platform/SettingsStore.h"

namespace Brisk {

class BriskAppBase;

// A window message as the deferred input queue keeps it (codes of the message
// model that the window layer translates system events into).
enum class AppWindow { Main, Invisible };
struct DeferredMessage {
    AppWindow window = AppWindow::Main;
    uint32_t message = 0;
    uint32_t param1 = 0;
    uint32_t param2 = 0;
};
constexpr uint32_t kMessageClose = 0x0010;

// An engine widget whose ownership the application can take over (dialogs
// handed back for deferred deletion). Only its destructor matters here.
class DeletableWidget {
public:
    virtual ~DeletableWidget() = default;
};

// A dialog as the application keeps it: its id, size, modality and result.
class DialogPort : public DeletableWidget {
public:
    virtual int DialogId() const = 0;
    virtual int Width() const = 0;
    // The height the dialog needs when laid out at this width.
    virtual int PreferredHeight(int width) = 0;
    virtual void Resize(int x, int y, int width, int height) = 0;
    virtual bool IsModal() const = 0;
    virtual int Result() const = 0;
    virtual void SetResult(int result) = 0;
};

// An image that the display must hear about when it is rebuilt (every live
// memory image registers itself with the application).
class LiveImage {
public:
    virtual ~LiveImage() = default;
    virtual void DisplayRebuilt() = 0;    // surfaces may be made again
    virtual void DisplayReleasing() = 0;  // drop surfaces, the display is about to go
    virtual void DropTextures() = 0;      // drop 3D texture data
};

// A picture in memory, read by the image copies.
class SourceImage {
public:
    virtual ~SourceImage() = default;
    virtual bool IsMemoryImage() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // 32-bit 0xAARRGGBB pixels, row after row; null when the image keeps colour indices only.
    virtual const uint32_t* Pixels() const = 0;
    // 8-bit colour indices with their colour table; empty when the image has none.
    virtual const std::vector<uint8_t>& ColorIndices() const = 0;
    virtual const std::vector<uint32_t>& ColorTable() const = 0;
};

// An image on the display, made by the image copies.
class DisplayImage {
public:
    virtual ~DisplayImage() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Writable 32-bit pixels (width x height).
    virtual uint32_t* Pixels() = 0;
    virtual void SetColorIndices(const std::vector<uint8_t>& indices, const std::vector<uint32_t>& table) = 0;
    virtual void PixelsChanged() = 0;
    // Draws the source with its top-left corner at (x, y) and takes over its cel grid and animation.
    virtual void DrawFrom(const SourceImage& source, int x, int y) = 0;
    virtual void CopyCelSettings(const SourceImage& source) = 0;
};

// The display. `RefreshRate` is the monitor's rate as measured, 0 when it
// could not be read; the application limits it to 60..100 itself.
class DisplayPort {
public:
    virtual ~DisplayPort() = default;
    virtual int Init(bool windowed) = 0;  // a DisplayResult
    virtual bool Present() = 0;           // true when the frame reached the screen
    virtual int RefreshRate() const = 0;
    virtual std::string LastError() const = 0;
    virtual bool Is3D() const = 0;
    virtual void Set3D(bool on) = 0;
    // The 3D self-test: whether a result exists, failed, warned, and whether it ran for the first time.
    virtual bool HasTestResult() const = 0;
    virtual bool TestFailed() const = 0;
    virtual bool TestWarned() const = 0;
    virtual bool TestRanFirstTime() const = 0;
    virtual void RestoreDisplayMode() = 0;
    virtual void ShowSystemSurface() = 0;  // let a system message box show in full screen
    virtual bool SetSoftwareCursorImage(LiveImage* image) = 0;
    // The cursor thread's entries; the display takes its lock itself.
    virtual void MoveSoftwareCursor(int x, int y) = 0;
    virtual void SetPendingCursorPosition(int x, int y) = 0;
    virtual void DrawnCursorPosition(int& x, int& y) const = 0;
    // Main thread: brings to the screen what the cursor thread drew since the
    // last present (only the main thread may show frames). Cheap when nothing
    // changed.
    virtual void ShowCursorChanges() = 0;
    virtual void DropImageTexture(LiveImage* image) = 0;
    virtual std::unique_ptr<DisplayImage> CreateImage(int width, int height) = 0;
    virtual std::unique_ptr<DisplayImage> LoadImage(const std::string& path) = 0;
};

// The engine widget manager, as far as the application drives it.
class WidgetManagerPort {
public:
    virtual ~WidgetManagerPort() = default;
    virtual void SetScreenSize(int width, int height) = 0;
    virtual bool TickAll() = 0;
    virtual void TickAllFraction(float ticks) = 0;
    virtual bool PaintScreen() = 0;  // true when something was painted
    virtual void AttachScreenImage(bool attached) = 0;
    virtual void InvalidateAll() = 0;
    virtual void OnAppFocusGained() = 0;
    virtual void OnAppFocusLost() = 0;
    virtual void ReleasePressedButtons() = 0;
    virtual void ClearKeyTable() = 0;
    virtual void AppendChild(DialogPort* dialog) = 0;
    virtual void DetachChild(DialogPort* dialog) = 0;
    virtual void PushModal(DialogPort* dialog) = 0;
    virtual void PopModal() = 0;
};

class ResourcePort {
public:
    virtual ~ResourcePort() = default;
    virtual bool LoadManifest(const std::string& dataPath) = 0;
    virtual std::string ErrorText() const = 0;
};

class SoundPort {
public:
    virtual ~SoundPort() = default;
    virtual void SetVolume(double volume) = 0;
    virtual void StopAllInstances() = 0;
    // Plays the sound once (released when done); false when it has no free copy.
    virtual bool PlayOnce(int soundId, int pan, bool withPan) = 0;
    virtual double GetWaveOutVolume() = 0;
    virtual void SetWaveOutVolume(double volume) = 0;
    virtual void SetWindow(bool windowed) = 0;
};

class MusicPort {
public:
    virtual ~MusicPort() = default;
    virtual void SetVolume(double volume) = 0;
    virtual void StepFades() = 0;
    virtual void StopAllMusic() = 0;
};

// The main and the invisible window and the system's message queue.
class WindowPort {
public:
    virtual ~WindowPort() = default;
    // Window classes, the invisible window and the two cursors.
    virtual void CreateInvisibleWindow(const std::string& title) = 0;
    // The client size of a full-screen window (the desktop).
    virtual void DesktopSize(int& width, int& height) const = 0;
    virtual bool CreateMainWindow(bool windowed, int width, int height, int preferredX, int preferredY) = 0;
    virtual void ShowMainWindow(bool activate) = 0;
    virtual void HideMainWindow() = 0;
    virtual void DestroyWindows() = 0;
    // Dispatches one waiting system message into the application; false when none waits.
    virtual bool DispatchOne() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    // Pointer position in client coordinates, as last seen by the main thread;
    // safe to call from the cursor thread.
    virtual void PointerPosition(int& x, int& y) const = 0;
};

// Demo recording and playback, as the loop, the settings and start-up use it.
// `IsPlaying` and `PointerPosition` are also called from the cursor thread.
class DemoPort {
public:
    virtual ~DemoPort() = default;
    virtual bool IsPlaying() const = 0;
    virtual bool IsRecording() const = 0;
    virtual bool ClosedDuringPlayback() const = 0;
    virtual void SetClosedDuringPlayback() = 0;
    virtual bool Load(std::string& error) = 0;  // the demo to play
    virtual uint32_t Seed() const = 0;
    virtual void Save() = 0;                    // the recording, at exit
    virtual void PlayDueInput() = 0;            // replays the records due at this update count
    virtual void RecordMessage(const DeferredMessage& message) = 0;
    // The update count of the next pending record; -1 when none.
    virtual int64_t NextRecordTick() const = 0;
    virtual bool LoadingCompletedReached() const = 0;
    virtual bool RecordedLoadingHandled() const = 0;
    virtual void RecordLoadingCompleted() = 0;
    virtual void RecordDisplay(bool windowed, int refreshRate) = 0;
    virtual void ReadDisplayRecord(bool& windowed, int& refreshRate) = 0;
    virtual void PointerPosition(int& x, int& y) const = 0;
    // Settings reads and writes: recorded while recording, replayed while playing.
    virtual void RecordSettingWrite(bool ok) = 0;
    virtual bool PlaySettingWrite() = 0;
    virtual void RecordSettingRead(bool found, const platform::SettingsStore::Value& value) = 0;
    virtual bool PlaySettingRead(platform::SettingsStore::Value& value) = 0;
};

// The command line and the single-instance check.
class CommandLinePort {
public:
    virtual ~CommandLinePort() = default;
    // Applies the options to the application; false (after its message) when one is invalid.
    virtual bool Parse(BriskAppBase& app) = 0;
    // True when this is the only running copy; false after handing over to the first one.
    virtual bool AcquireSingleInstance(BriskAppBase& app) = 0;
    virtual void ReleaseSingleInstance() = 0;
};

}  // namespace Brisk

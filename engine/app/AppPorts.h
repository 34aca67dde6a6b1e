#pragma once
// The objects that the application object owns but whose own classes are
// still to come: the engine's dialogs, the demo recorder and the command
// line. The application reaches each through one of these small interfaces,
// made by its factory (AppFactory.h). When the real class lands, the
// application owns it directly and its interface here goes.
#include <cstdint>
#include <string>

#include "engine/app/DeferredMessages.h"
#include "platform/SettingsStore.h"

namespace Brisk {

class BriskAppBase;
class Widget;

// An engine widget whose ownership the application can take over (dialogs
// handed back for deferred deletion). Only its destructor matters here.
class DeletableWidget {
public:
    virtual ~DeletableWidget() = default;
};

// A dialog as the application keeps it: its id, size, modality and result,
// and the engine widget that shows it (null for a dialog that is not one:
// the application then keeps it out of the widget tree).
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
    virtual Widget* AsWidget() { return nullptr; }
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

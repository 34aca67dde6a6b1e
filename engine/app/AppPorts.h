#pragma once
// The objects that the application object owns but whose own classes are
// still to come: the demo recorder and the command line. The application reaches each through one of these small interfaces,
// made by its factory (AppFactory.h). When the real class lands, the
// application owns it directly and its interface here goes.
#include <cstdint>
#include <string>

#include "engine/app/DeferredMessages.h"
#include "platform/SettingsStore.h"

namespace Brisk {

class BriskAppBase;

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
    // The update count at which the played demo ends (0 when unknown).
    virtual int DemoLength() const { return 0; }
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

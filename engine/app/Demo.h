#pragma once
// Demo recording and playback. While recording, every input message and
// every value that comes from outside the program (settings, files, buffers
// from the 3D self-test, HTTP results, the display set-up) is written into
// the record stream, stamped with the update count; while playing, input comes
// from the stream instead of the user, and the same values come back in the
// same order, so the run repeats exactly. The file is written once, when the
// run ends (SaveDemoFile), and read whole before playback (LoadDemoFile).
//
// Playing checks what it replays: the file is checked whole when it is
// loaded, and every value the program asks for must be the next record, of
// the right type and due at the current update count. A mismatch means the
// run has left the recording: playback stops (no further records are used,
// reads find no value, as after a real close) and the host hears why.
//
// Main thread only, except IsPlaying and PointerPosition, which the cursor
// thread reads.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/DeferredMessages.h"
#include "engine/app/DemoFile.h"
#include "engine/app/DemoStream.h"
#include "engine/base/Buffer.h"
#include "platform/SettingsStore.h"

namespace Brisk {

// What the demo needs of the application: the update count, and the effects
// of replayed input records.
class DemoHost {
public:
    virtual ~DemoHost() = default;
    virtual int UpdateCount() const = 0;
    virtual bool ShuttingDown() const = 0;

    // The widget manager's input entry points.
    virtual void PointerMoved(int x, int y) = 0;
    virtual void PointerPressed(int x, int y, int clickCode) = 0;
    virtual void PointerReleased(int x, int y, int clickCode) = 0;
    virtual void PointerLeftWindow(int x, int y) = 0;
    virtual void PointerWheel(int notches) = 0;
    virtual void KeyPressed(int keyCode) = 0;
    virtual void KeyReleased(int keyCode) = 0;
    virtual void CharTyped(char character) = 0;

    // The application's part of replayed window messages.
    virtual void PlayActivation(bool active) = 0;
    virtual void PlayMinimized(bool minimized) = 0;
    virtual void PlayClose() = 0;
    // Mouse inside set or cleared, then the cursor refreshed.
    virtual void PlayPointerInside(bool inside) = 0;
    // A display set-up after the first: the windowed-wanted flag and the refresh rate.
    virtual void PlayDisplay(bool windowed, int refreshRate) = 0;

    // Playback stopped because the run left the recording.
    virtual void PlaybackFailed(const std::string& message) = 0;
    // A value was changed so that it fits the stream (a text clipped, say).
    virtual void DemoWarning(const std::string& text) = 0;
};

class Demo {
public:
    static constexpr const char* kDefaultBaseName = "briskapp";

    explicit Demo(DemoHost& host);

    // ---- Mode, names, header values
    // Recording and playing exclude each other; each call ends the other mode.
    void SetRecording(bool on);
    void SetPlaying(bool on);
    bool IsPlaying() const { return mPlaying; }
    bool IsRecording() const { return mRecording; }
    const std::string& DemoBaseName() const { return mBaseName; }
    void SetDemoBaseName(const std::string& name) { mBaseName = name; }
    const std::string& DemoFileName() const { return mFileName; }
    void SetDemoFileName(const std::string& name) { mFileName = name; }
    // The product version written into and expected from demo files.
    void SetProductVersion(const std::string& version) { mProductVersion = version; }
    // The run's random seed: written when recording, read when playing.
    uint32_t Seed() const { return mSeed; }
    void SetSeed(uint32_t seed) { mSeed = seed; }
    // The update count at the end of the recording (from the file).
    int DemoLength() const { return mDemoLength; }
    const std::vector<DemoMarker>& Markers() const { return mMarkers; }

    // ---- Files
    // Reads the demo file and prepares playback. False with the error text:
    // "Demo file not found: <name>", "Invalid demo file." or "This demo file
    // appears to be for '<version>'".
    bool LoadDemoFile(std::string& error);
    // The same from the file's bytes.
    bool LoadDemoBytes(const std::string& bytes, std::string& error);
    // While recording: writes the file (replacing it whole). False when it
    // could not be written (`SaveError()` says why); nothing is written
    // while not recording.
    bool SaveDemoFile();
    const std::string& SaveError() const { return mSaveError; }
    // The file's bytes as SaveDemoFile writes them.
    std::string DemoFileBytes() const;

    // ---- Playback
    // Replays the input records due at the current update count, stopping at
    // the first record that is not due and at a record that waits for the
    // program to ask for its value.
    void PlayDemoInput();
    // The update count of the next record; -1 when none is left.
    int64_t NextRecordTick() const;
    // Whether the next record is due at the current update count (its head
    // and payload are read ahead as soon as the one before is used).
    bool ReadDemoRecordHead() const { return NextRecordTick() == mHost.UpdateCount(); }
    // The next record; null when none is left.
    const DemoRecord* NextRecord() const { return NextRecordTick() >= 0 ? &*mPending : nullptr; }
    // Whether the record due now waits for the program to ask for its value.
    bool WaitingForProgram() const;
    // The program went on without asking for the waiting record: playback
    // stops with the reason (nothing happens when no record waits).
    void StopWaiting();
    // The loading-completed record has been replayed.
    bool RecordedLoadingDone() const { return mRecordedLoadingDone; }
    // Playback stopped because the run left the recording; the reason.
    bool Failed() const { return !mFailure.empty(); }
    const std::string& Failure() const { return mFailure; }

    bool ClosedDuringPlayback() const { return mClosedDuringPlayback; }
    void SetClosedDuringPlayback() { mClosedDuringPlayback = true; }

    // ---- Recording of input
    // A deferred window message as the queue hands it out: pointer messages,
    // keys, characters, the wheel, activation, minimising and close.
    void RecordMessage(const DeferredMessage& message);
    void RecordPointerInside(bool inside);
    void RecordLoadingCompleted();
    // A record that only marks the current update count (the crash report
    // closes a recording with one).
    void RecordFiller();
    void RecordDisplay(bool windowed, int refreshRate);
    // The first display record, read by start-up; the values stay when there is none.
    void ReadDisplayRecord(bool& windowed, int& refreshRate);
    // The demo pointer: last position recorded or replayed.
    void PointerPosition(int& x, int& y) const;

    // ---- The funnel for outside values
    // Recording: the buffer's bytes are recorded. Playing: the buffer gets the
    // recorded bytes (none when the stream has ended). Otherwise, or after a
    // close or a failure during playback, the buffer stays.
    void RecordOrReplayBuffer(Buffer& buffer);
    void RecordOrReplayBool(bool& value);
    // A text longer than the stream's 16-bit limit is clipped (with a warning)
    // before it is recorded, and the caller gets the clipped text too.
    void RecordOrReplayString(std::string& text);
    // Reads a whole file (a data path). Recorded unless `unsynchronised`; while
    // playing, the recorded content comes back instead of the file's.
    bool ReadFileToBuffer(const std::string& path, Buffer& buffer, bool unsynchronised);

    // Settings: the outcome of each write and read is a record.
    void RecordSettingWrite(bool ok);
    bool PlaySettingWrite();
    void RecordSettingRead(bool found, const platform::SettingsStore::Value& value);
    bool PlaySettingRead(platform::SettingsStore::Value& value);

    // An HTTP transfer's new result code and content. Content longer than the
    // stream's 16-bit limit is clipped, with a warning, for the caller as well.
    void RecordHttpResult(int transferId, int resultCode, std::string& content);
    // Playing: the transfer's recorded result; false when none is due.
    bool PlayHttpResult(int transferId, int& resultCode, std::string& content);

    // The stream written so far (tests and the crash report).
    const DemoStream& Stream() const { return mStream; }

private:
    void Write(DemoRecord record);
    // Reads the next record into mPending (none at the end of the stream).
    void ReadNext();
    // The next record when it is what a consumer asks for: of `type` and due
    // now. None when no value comes from the stream (closed, stopped, or the
    // stream has ended); a record of another type or tick stops playback.
    std::optional<DemoRecord> TakeConsumerRecord(int type, const char* what);
    void Fail(const std::string& message);
    bool StreamStopped() const { return mClosedDuringPlayback || Failed(); }
    void PlayRecord(const DemoRecord& record);
    void RecordPointer(int x, int y);
    void SetPointer(int x, int y);

    DemoHost& mHost;
    std::atomic<bool> mPlaying{false};
    bool mRecording = false;
    bool mClosedDuringPlayback = false;
    std::string mBaseName = kDefaultBaseName;
    std::string mFileName = std::string(kDefaultBaseName) + ".dmo";
    std::string mProductVersion;
    uint32_t mSeed = 0;
    int mDemoLength = 0;
    std::vector<DemoMarker> mMarkers;

    DemoStream mStream;
    std::optional<DemoRecord> mPending;
    bool mRecordedLoadingDone = false;
    std::string mFailure;
    std::string mSaveError;
    std::atomic<int> mPointerX{0};
    std::atomic<int> mPointerY{0};
};

}  // namespace Brisk

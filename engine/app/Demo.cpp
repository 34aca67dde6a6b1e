/*
 * Records input and outside values as DemoRecords, each stamped with the host's update count, and
 * plays them back through DemoHost. During playback one record is read ahead into mPending.
 * PlayDemoInput plays the input records that are due, while consumer-type records wait until the
 * program takes them through TakeConsumerRecord or PlayHttpResult. Any mismatch goes through Fail,
 * which reports once and stops further playback. DemoFile turns the seed, markers, length and
 * stream into file bytes and back.
 */
#include "engine/app/Demo.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/AtomicFileWriter.h"
#include "platform/DataPath.h"
#include "platform/WindowMessages.h"

namespace Brisk {

namespace {

namespace msg = platform::msg;

using SettingType = platform::SettingsStore::Type;

// The tick is left unset here; Write stamps it when recording.
DemoRecord LongRecord(int type, int a = 0, int b = 0, std::string bytes = std::string()) {
    DemoRecord r;
    r.type = type;
    r.a = a;
    r.b = b;
    r.bytes = std::move(bytes);
    return r;
}

// Short records are never held back as consumer records: PlayDemoInput plays them as soon as they
// are due.
DemoRecord ShortRecord(int type, int a, int b) {
    DemoRecord r = LongRecord(type, a, b);
    r.isShort = true;
    return r;
}

// A buffer with no data yields an empty string.
std::string BufferBytes(const Buffer& buffer) {
    const uint8_t* p = buffer.GetData();
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(buffer.GetDataLen())) : std::string();
}

void SetBufferBytes(Buffer& buffer, const std::string& bytes) {
    buffer.Clear();
    buffer.SetData(bytes.data(), int(bytes.size()));
}

// Click codes of the button messages: press code, or release code.
bool ButtonCode(uint32_t message, int& code, bool& down) {
    // down is set before each switch, so on return it is true for presses and double-clicks and
    // false for releases and unmatched messages. Left gives 1 or 2, right gives -1 or -2, and
    // middle gives 3 for both a press and a double-click.
    down = true;
    switch (message) {
    case msg::kLeftButtonDown: code = 1; return true;
    case msg::kLeftButtonDoubleClick: code = 2; return true;
    case msg::kRightButtonDown: code = -1; return true;
    case msg::kRightButtonDoubleClick: code = -2; return true;
    case msg::kMiddleButtonDown:
    case msg::kMiddleButtonDoubleClick: code = 3; return true;
    default: break;
    }
    down = false;
    switch (message) {
    case msg::kLeftButtonUp: code = 1; return true;
    case msg::kRightButtonUp: code = -1; return true;
    case msg::kMiddleButtonUp: code = 3; return true;
    default: return false;
    }
}

bool IsPointerMessage(uint32_t message) {
    // Assumes the pointer message codes lie in one contiguous range from kMouseMove to
    // kMiddleButtonDoubleClick.
    return message >= msg::kMouseMove && message <= msg::kMiddleButtonDoubleClick;
}

}  // namespace

Demo::Demo(DemoHost& host) : mHost(host) {}

void Demo::SetRecording(bool on) {
    // Recording and playing exclude each other; turning one off leaves the other as it was.
    mRecording = on;
    if (on) mPlaying = false;
}

void Demo::SetPlaying(bool on) {
    mPlaying = on;
    if (on) mRecording = false;
}

// ---------------------------------------------------------------- files

bool Demo::LoadDemoFile(std::string& error) {
    // Stream positions are counted in bits in an int. A FIFO or a device in
    // the file's place is refused at once, never waited on or read without end.
    std::string bytes;
    switch (platform::ReadRegularFile(mFileName, size_t(INT_MAX / 8), bytes)) {
    case platform::FileRead::Read: return LoadDemoBytes(bytes, error);
    case platform::FileRead::Refused: error = DemoFile::kInvalid; return false;
    default: error = "Demo file not found: " + mFileName; return false;
    }
}

bool Demo::LoadDemoBytes(const std::string& bytes, std::string& error) {
    DemoFile file;
    if (!DemoFile::Parse(bytes, mProductVersion, file, error)) return false;
    // Every record is checked before the first is played, so a damaged file
    // is refused here rather than part-way through the run.
    if (!DemoStream::CheckStream(file.stream)) {
        error = DemoFile::kInvalid;
        return false;
    }
    // State is replaced only once parsing and the stream check have both passed, so a refused file
    // leaves the previous demo untouched.
    mSeed = file.seed;
    mDemoLength = file.demoLength;
    mMarkers = std::move(file.markers);
    mRecordedLoadingDone = false;
    mFailure.clear();
    mStream.StartReading(file.stream);
    // Primes mPending with the first record.
    ReadNext();
    return true;
}

std::string Demo::DemoFileBytes() const {
    DemoFile file;
    file.seed = mSeed;
    file.productVersion = mProductVersion;
    file.markers = mMarkers;
    // The length saved is the host's update count at the moment of saving, not the tick of the
    // last record.
    file.demoLength = mHost.UpdateCount();
    file.stream = mStream.Bytes();
    return file.Serialize();
}

bool Demo::SaveDemoFile() {
    mSaveError.clear();
    // Outside recording this returns false and leaves mSaveError empty.
    if (!mRecording) return false;
    return platform::WriteFileAtomically(mFileName, DemoFileBytes(), &mSaveError);
}

// ---------------------------------------------------------------- playback

void Demo::ReadNext() {
    // Clearing first means a stream that has ended leaves nothing pending; a damaged stream fails
    // the run instead of simply ending.
    mPending.reset();
    DemoRecord record;
    if (mStream.ReadRecord(record))
        mPending = std::move(record);
    else if (mStream.Damaged())
        Fail(DemoFile::kInvalid);
}

int64_t Demo::NextRecordTick() const {
    if (!mPlaying || !mPending || mClosedDuringPlayback || Failed()) return -1;
    return mPending->tick;
}

bool Demo::WaitingForProgram() const {
    const DemoRecord* r = NextRecord();
    // The program must take such a record during its own update, or StopWaiting fails the run.
    return r && r->tick == mHost.UpdateCount() && !r->isShort && DemoStream::IsConsumerType(r->type);
}

void Demo::StopWaiting() {
    if (WaitingForProgram()) Fail("The demo is out of sync: the program did not ask for " + mPending->Describe() + ".");
}

void Demo::Fail(const std::string& message) {
    // Only the first failure counts: its message stays, nothing more plays, and the host is told
    // once.
    if (Failed()) return;
    mFailure = message.empty() ? std::string(DemoFile::kInvalid) : message;
    mPending.reset();
    mHost.PlaybackFailed(mFailure);
}

void Demo::PlayDemoInput() {
    if (!mPlaying) return;
    const int now = mHost.UpdateCount();
    // Plays every record due at this update, stopping at one for a later update, at a consumer
    // record, or when the stream stops or the host is shutting down.
    while (mPending && !StreamStopped() && !mHost.ShuttingDown()) {
        if (mPending->tick > now) return;
        // Traced: a pending record with tick 10 reached at update 11 fails the run.
        if (mPending->tick < now) {
            Fail("The demo is out of sync: " + mPending->Describe() + " was not played in time (update " +
                 std::to_string(now) + ").");
            return;
        }
        // Outside values wait until the program asks for them.
        if (!mPending->isShort && DemoStream::IsConsumerType(mPending->type)) return;
        // The next record is read before this one plays, so a host callback that asks for a
        // consumer record already finds the following record pending.
        const DemoRecord record = std::move(*mPending);
        ReadNext();
        PlayRecord(record);
    }
}

void Demo::PlayRecord(const DemoRecord& r) {
    // Short moves are relative: from (100, 50), a record with a=3 and b=-2 moves the pointer to
    // (103, 48), clamped. Presses and releases use the current pointer, with b as the click code.
    int x = mPointerX, y = mPointerY;
    if (r.isShort) {
        if (r.type == kDemoShortMove) {
            SetPointer(x + r.a, y + r.b);
            mHost.PointerMoved(mPointerX, mPointerY);
        } else if (r.a != 0) {
            mHost.PointerPressed(x, y, r.b);
        } else {
            mHost.PointerReleased(x, y, r.b);
        }
        return;
    }
    switch (r.type) {
    case kDemoPointerAt:
        SetPointer(r.a, r.b);
        mHost.PointerMoved(r.a, r.b);
        break;
    case kDemoActivate: mHost.PlayActivation(r.a != 0); break;
    case kDemoMinimize: mHost.PlayMinimized(r.a != 0); break;
    case kDemoKeyDown: mHost.KeyPressed(r.a); break;
    case kDemoKeyUp: mHost.KeyReleased(r.a); break;
    case kDemoChar: mHost.CharTyped(char(uint8_t(r.a))); break;
    case kDemoClose: mHost.PlayClose(); break;
    case kDemoPointerEnter: mHost.PlayPointerInside(true); break;
    case kDemoPointerLeave:
        // The leave is reported at the last known pointer position, before the pointer is marked
        // as outside.
        mHost.PointerLeftWindow(x, y);
        mHost.PlayPointerInside(false);
        break;
    case kDemoLoadingDone: mRecordedLoadingDone = true; break;
    case kDemoWheel: mHost.PointerWheel(r.a); break;
    case kDemoDisplay: mHost.PlayDisplay(r.a != 0, r.b); break;
    // Filler and any other type do nothing here.
    default: break;
    }
}

std::optional<DemoRecord> Demo::TakeConsumerRecord(int type, const char* what) {
    // In these cases nothing is taken and the run does not fail.
    if (!mPlaying || StreamStopped() || !mPending) return std::nullopt;
    const int now = mHost.UpdateCount();
    // The pending record must be long, of the requested type and due now; otherwise the whole run
    // fails.
    if (mPending->isShort || mPending->type != type || mPending->tick != now) {
        Fail(std::string("The demo is out of sync: the program asked for ") + what + " at update " +
             std::to_string(now) + ", the recording has " + mPending->Describe() + ".");
        return std::nullopt;
    }
    std::optional<DemoRecord> record = std::move(mPending);
    ReadNext();
    return record;
}

void Demo::PointerPosition(int& x, int& y) const {
    x = mPointerX;
    y = mPointerY;
}

void Demo::SetPointer(int x, int y) {
    mPointerX = std::clamp(x, DemoStream::kMinPointer, DemoStream::kMaxPointer);
    mPointerY = std::clamp(y, DemoStream::kMinPointer, DemoStream::kMaxPointer);
}

// ---------------------------------------------------------------- recording

void Demo::Write(DemoRecord record) {
    if (!mRecording) return;
    // The tick is always overwritten here, so a tick set by the caller is ignored.
    record.tick = mHost.UpdateCount();
    mStream.WriteRecord(record);
}

void Demo::RecordPointer(int x, int y) {
    // The 12-bit fields hold -2048..2047; the demo pointer keeps the stored
    // value, so that later moves are relative to what the replay sees.
    x = std::clamp(x, DemoStream::kMinPointer, DemoStream::kMaxPointer);
    y = std::clamp(y, DemoStream::kMinPointer, DemoStream::kMaxPointer);
    // From (0, 0), a move to (31, -31) gives a short relative record, while a move to (32, 0)
    // gives an absolute one.
    const int dx = x - mPointerX, dy = y - mPointerY;
    if (std::abs(dx) >= 32 || std::abs(dy) >= 32)
        Write(LongRecord(kDemoPointerAt, x, y));
    else if (dx != 0 || dy != 0)
        Write(ShortRecord(kDemoShortMove, dx, dy));
    SetPointer(x, y);
}

void Demo::RecordMessage(const DeferredMessage& m) {
    if (!mRecording) return;
    const bool main = m.window == AppWindow::Main;
    if (IsPointerMessage(m.message)) {
        // Every pointer message records the position first; button messages then add a short
        // button record, and plain moves add nothing more.
        RecordPointer(platform::LowWord(m.param2), platform::HighWord(m.param2));
        int code = 0;
        bool down = false;
        if (ButtonCode(m.message, code, down)) Write(ShortRecord(kDemoShortButton, down ? 1 : 0, code));
        return;
    }
    switch (m.message) {
    case msg::kActivateApp:
        // Activation and size changes are recorded only for the main window, whereas keys,
        // characters, close and wheel are recorded from either window.
        if (main) Write(LongRecord(kDemoActivate, m.param1 != 0));
        break;
    case msg::kSize:
        // a is 1 only for minimised; every other kind of size change records 0.
        if (main) Write(LongRecord(kDemoMinimize, m.param1 == platform::kSizeMinimized));
        break;
    case msg::kKeyDown:
    case msg::kSysKeyDown:
        // Only the low 8 bits of the key code are kept.
        Write(LongRecord(kDemoKeyDown, int(m.param1 & 0xFF)));
        break;
    case msg::kKeyUp:
    case msg::kSysKeyUp:
        Write(LongRecord(kDemoKeyUp, int(m.param1 & 0xFF)));
        break;
    case msg::kChar:
        Write(LongRecord(kDemoChar, int(m.param1 & 0xFF)));
        break;
    case msg::kClose:
        Write(LongRecord(kDemoClose));
        break;
    case msg::kMouseWheel:
        // The high word of param1 is divided by kWheelDelta and then narrowed to a signed byte.
        Write(LongRecord(kDemoWheel, int(int8_t(platform::HighWord(m.param1) / platform::kWheelDelta))));
        break;
    default:
        break;
    }
}

void Demo::RecordPointerInside(bool inside) { Write(LongRecord(inside ? kDemoPointerEnter : kDemoPointerLeave)); }

void Demo::RecordLoadingCompleted() { Write(LongRecord(kDemoLoadingDone)); }

void Demo::RecordFiller() { Write(LongRecord(kDemoFiller)); }

void Demo::RecordDisplay(bool windowed, int refreshRate) {
    // Traced: a rate of 0 is stored as 1 and a rate of 300 as 255.
    Write(LongRecord(kDemoDisplay, windowed, std::clamp(refreshRate, 1, 255)));
}

void Demo::ReadDisplayRecord(bool& windowed, int& refreshRate) {
    // When no record is taken, both outputs keep the caller's values.
    if (auto r = TakeConsumerRecord(kDemoDisplay, "the display set-up")) {
        windowed = r->a != 0;
        refreshRate = r->b;
    }
}

// ---------------------------------------------------------------- the funnel

void Demo::RecordOrReplayBuffer(Buffer& buffer) {
    if (mRecording) {
        Write(LongRecord(kDemoBuffer, 0, 0, BufferBytes(buffer)));
        return;
    }
    // When not playing or the stream has stopped, the buffer keeps the live value.
    if (!mPlaying || StreamStopped()) return;
    if (!mPending) {
        // The stream has ended: the value reads as zero bits.
        buffer.Clear();
        return;
    }
    // On a mismatch the run fails and the buffer is left as it was.
    if (auto r = TakeConsumerRecord(kDemoBuffer, "a buffer")) SetBufferBytes(buffer, r->bytes);
}

void Demo::RecordOrReplayBool(bool& value) {
    if (!mRecording && !mPlaying) return;
    Buffer buffer;
    // Sending the value through a Buffer makes recording and replay use one encoding; while
    // recording, the value read back is the one just written.
    buffer.WriteBoolean(value);
    RecordOrReplayBuffer(buffer);
    buffer.SeekReadStart();
    value = buffer.ReadBoolean();
}

void Demo::RecordOrReplayString(std::string& text) {
    if (!mRecording && !mPlaying) return;
    // The text is cut before it is written, so the live run and the replay see the same text.
    if (mRecording && text.size() > Buffer::kMaxStringLength) {
        mHost.DemoWarning("A text of " + std::to_string(text.size()) + " bytes was cut to " +
                          std::to_string(Buffer::kMaxStringLength) + " bytes for the demo.");
        text.resize(Buffer::kMaxStringLength);
    }
    Buffer buffer;
    buffer.WriteString(text);
    RecordOrReplayBuffer(buffer);
    buffer.SeekReadStart();
    text = buffer.ReadString();
}

bool Demo::ReadFileToBuffer(const std::string& path, Buffer& buffer, bool unsynchronised) {
    // A synchronised read during playback never touches the disk; a recorded a of 0 means the file
    // was not found.
    if (mPlaying && !unsynchronised) {
        auto r = TakeConsumerRecord(kDemoFileRead, "a file read");
        if (!r || r->a == 0) return false;
        SetBufferBytes(buffer, r->bytes);
        return true;
    }
    std::string content;
    // Unsynchronised reads always go to the disk and are never recorded; Write itself ignores the
    // call unless recording.
    const bool found = platform::ReadRegularFile(path, size_t(INT_MAX / 8), content) == platform::FileRead::Read;
    if (found) SetBufferBytes(buffer, content);
    if (!unsynchronised) Write(LongRecord(kDemoFileRead, found, 0, found ? content : std::string()));
    return found;
}

void Demo::RecordSettingWrite(bool ok) { Write(LongRecord(kDemoSettingWrite, ok)); }

// False both when no matching record is taken and when the recorded write failed.
bool Demo::PlaySettingWrite() {
    auto r = TakeConsumerRecord(kDemoSettingWrite, "a settings write");
    return r && r->a != 0;
}

void Demo::RecordSettingRead(bool found, const platform::SettingsStore::Value& value) {
    if (!found) {
        Write(LongRecord(kDemoSettingRead, 0));
        return;
    }
    switch (value.type) {
    case SettingType::Dword: {
        std::string bytes(4, '\0');
        // Stored least significant byte first, so 0x12345678 becomes the bytes 78 56 34 12.
        for (unsigned i = 0; i < 4; ++i) bytes[i] = char(uint8_t(value.dword >> (8 * i)));
        Write(LongRecord(kDemoSettingRead, 1, kDemoSettingDword, bytes));
        break;
    }
    case SettingType::String:
        Write(LongRecord(kDemoSettingRead, 1, kDemoSettingString, value.text));
        break;
    case SettingType::Binary:
        Write(LongRecord(kDemoSettingRead, 1, kDemoSettingBinary, std::string(value.bytes.begin(), value.bytes.end())));
        break;
    }
}

bool Demo::PlaySettingRead(platform::SettingsStore::Value& value) {
    auto r = TakeConsumerRecord(kDemoSettingRead, "a settings read");
    if (!r || r->a == 0) return false;
    // The value is reset so that no field of an earlier type remains.
    value = platform::SettingsStore::Value();
    switch (r->b) {
    case kDemoSettingDword:
        value.type = SettingType::Dword;
        for (unsigned i = 0; i < 4; ++i) value.dword |= uint32_t(uint8_t(r->bytes[i])) << (8 * i);
        break;
    case kDemoSettingString:
        value.type = SettingType::String;
        value.text = r->bytes;
        break;
    // Any other kind code is read as binary.
    default:
        value.type = SettingType::Binary;
        value.bytes.assign(r->bytes.begin(), r->bytes.end());
        break;
    }
    return true;
}

void Demo::RecordHttpResult(int transferId, int resultCode, std::string& content) {
    if (!mRecording) return;
    // With result code 2, the caller's content is emptied and nothing is recorded for it.
    if (resultCode == 2) content.clear();
    // The caller's content is cut as well, so the live run matches what a replay will return.
    if (content.size() > DemoStream::kMaxText) {
        mHost.DemoWarning("An HTTP reply of " + std::to_string(content.size()) + " bytes was cut to " +
                          std::to_string(DemoStream::kMaxText) + " bytes for the demo.");
        content.resize(DemoStream::kMaxText);
    }
    Write(LongRecord(kDemoHttpResult, transferId, resultCode & 0xFF, content));
}

bool Demo::PlayHttpResult(int transferId, int& resultCode, std::string& content) {
    // Transfers poll: a record that is not theirs, or not yet due, stays for
    // its own reader.
    if (!mPlaying || StreamStopped() || !mPending) return false;
    const DemoRecord& next = *mPending;
    // Unlike TakeConsumerRecord, a mismatch here does not fail the run; the record must also carry
    // this transfer's id in a.
    if (next.isShort || next.type != kDemoHttpResult || next.tick != mHost.UpdateCount() || next.a != transferId)
        return false;
    resultCode = next.b;
    content = next.bytes;
    ReadNext();
    return true;
}

}  // namespace Brisk

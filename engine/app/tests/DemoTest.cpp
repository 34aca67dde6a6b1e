/*
 * Drives the demo recorder and player through a host that logs every replayed input. The tests
 * check that a recording replays the same input at the same update counts and that outside values
 * come back from the file in order. These values are settings, files, buffers, texts, HTTP replies
 * and the display. A run that strays from the recording stops playback once, with an "out of sync"
 * message. The host's count field is the update count the demo reads, so each test sets it by hand
 * to stamp records while recording and to reach their ticks while playing. Further tests cover the
 * choice of pointer records, the clipping of long texts, the loader's checks on damaged, cut and
 * non-regular files, and saving.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Demo.h"
#include "platform/Checksum.h"
#include "platform/testing/TempFolder.h"
#include "platform/WindowMessages.h"

namespace Brisk {
namespace {

namespace msg = platform::msg;
using Value = platform::SettingsStore::Value;
using Type = platform::SettingsStore::Type;

// The application as the demo sees it: an update count the test sets, and
// a log of every replayed input.
struct LogHost : DemoHost {
    // The demo reads this through UpdateCount. A record written while recording takes its tick
    // from it, and playback plays the record once it reaches that tick.
    int count = 0;
    // Set by PlayClose and reported through ShuttingDown.
    bool shuttingDown = false;
    // One line for each replayed call, compared whole against the expected order.
    std::vector<std::string> log;
    // Every PlaybackFailed message. The out-of-sync tests expect exactly one.
    std::vector<std::string> failures;
    std::vector<std::string> warnings;

    int UpdateCount() const override { return count; }
    bool ShuttingDown() const override { return shuttingDown; }
    // Formats a line as "what a,b", for example "pressed 1 110,95".
    void Add(const std::string& what, int a, int b) { log.push_back(what + " " + std::to_string(a) + "," + std::to_string(b)); }
    void PointerMoved(int x, int y) override { Add("moved", x, y); }
    void PointerPressed(int x, int y, int code) override { Add("pressed " + std::to_string(code), x, y); }
    void PointerReleased(int x, int y, int code) override { Add("released " + std::to_string(code), x, y); }
    void PointerLeftWindow(int x, int y) override { Add("left", x, y); }
    void PointerWheel(int notches) override { log.push_back("wheel " + std::to_string(notches)); }
    void KeyPressed(int key) override { log.push_back("key down " + std::to_string(key)); }
    void KeyReleased(int key) override { log.push_back("key up " + std::to_string(key)); }
    void CharTyped(char c) override { log.push_back(std::string("char ") + c); }
    void PlayActivation(bool active) override { log.push_back(active ? "active" : "inactive"); }
    void PlayMinimized(bool minimized) override { log.push_back(minimized ? "minimised" : "restored"); }
    void PlayClose() override {
        log.push_back("close");
        shuttingDown = true;
    }
    void PlayPointerInside(bool inside) override { log.push_back(inside ? "inside" : "outside"); }
    void PlayDisplay(bool windowed, int rate) override { Add("display", windowed, rate); }
    void PlaybackFailed(const std::string& message) override { failures.push_back(message); }
    void DemoWarning(const std::string& text) override { warnings.push_back(text); }
};

// The fields of a queued window message as RecordMessage takes them, for the main window unless
// another is given.
DeferredMessage Message(uint32_t message, uint32_t param1 = 0, uint32_t param2 = 0,
                        AppWindow window = AppWindow::Main) {
    DeferredMessage m;
    m.window = window;
    m.message = message;
    m.param1 = param1;
    m.param2 = param2;
    return m;
}

// The position goes in param2, packed by PackWords.
DeferredMessage Mouse(uint32_t message, int x, int y) {
    return Message(message, 0, platform::PackWords(x, y));
}

Value Dword(uint32_t v) {
    Value value;
    value.type = Type::Dword;
    value.dword = v;
    return value;
}

// Decodes the demo's stream written so far into records, stopping at the first read that fails.
std::vector<DemoRecord> Records(const Demo& demo) {
    DemoStream in;
    in.StartReading(demo.Stream().Bytes());
    std::vector<DemoRecord> out;
    DemoRecord r;
    while (in.ReadRecord(r)) out.push_back(r);
    return out;
}

class DemoTest : public ::testing::Test {
protected:
    platform::TempFolder folder{"demo_test_"};
    std::string Path(const std::string& name) const { return (folder.Path() / name).string(); }
    void WriteFile(const std::string& name, const std::string& bytes) const {
        // Binary mode, so zero bytes and any other byte values are written as given.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
};

// A recorded session played back: the same input reaches the application at
// the same update counts, and every outside value comes back from the file,
// in order, even when the outside has changed since.
TEST_F(DemoTest, RecordedSessionReplaysTheSameInputAndValues) {
    // The content has a zero byte in the middle, so it must come back by its length, not as a C
    // string.
    WriteFile("level.txt", std::string("level\0data", 10));
    const std::string demoPath = Path("session.dmo");
    {
        LogHost host;
        Demo demo(host);
        demo.SetProductVersion("1.02");
        demo.SetDemoFileName(demoPath);
        demo.SetSeed(777);
        demo.SetRecording(true);

        // Outside values recorded at update 0, before any input. On playback they wait until the
        // program asks for them.
        demo.RecordSettingRead(true, Dword(85));
        demo.RecordSettingWrite(true);
        demo.RecordDisplay(true, 60);
        demo.RecordMessage(Mouse(msg::kMouseMove, 100, 100));
        // A press at a new place replays as a move to that place, then the press.
        demo.RecordMessage(Mouse(msg::kLeftButtonDown, 110, 95));
        demo.RecordMessage(Mouse(msg::kLeftButtonUp, 110, 95));
        host.count = 3;
        demo.RecordMessage(Message(msg::kKeyDown, 'A'));
        demo.RecordMessage(Message(msg::kChar, 'a'));
        // A system key up replays as a plain key up, with 65 being 'A'.
        demo.RecordMessage(Message(msg::kSysKeyUp, 'A'));
        // The wheel amount -240 replays as -2 notches.
        demo.RecordMessage(Message(msg::kMouseWheel, platform::PackWords(0, -240)));
        demo.RecordMessage(Message(msg::kTimer, 1));  // not input: no record
        host.count = 5;
        // Replayed as "inactive". The activation of the invisible window below leaves no line in
        // the log.
        demo.RecordMessage(Message(msg::kActivateApp, 0));
        demo.RecordMessage(Message(msg::kActivateApp, 1, 0, AppWindow::Invisible));  // not the main window
        demo.RecordMessage(Message(msg::kSize, platform::kSizeMinimized));
        demo.RecordMessage(Message(msg::kSize, platform::kSizeRestored));
        host.count = 7;
        Buffer file;
        EXPECT_TRUE(demo.ReadFileToBuffer(Path("level.txt"), file, false));
        EXPECT_FALSE(demo.ReadFileToBuffer(Path("missing.txt"), file, false));
        EXPECT_TRUE(demo.ReadFileToBuffer(Path("level.txt"), file, true));  // not recorded
        Buffer buffer;
        buffer.WriteBytes("abc", 3);
        demo.RecordOrReplayBuffer(buffer);
        bool flag = true;
        demo.RecordOrReplayBool(flag);
        std::string text = "hello";
        demo.RecordOrReplayString(text);
        // Update 40 holds loading done, the pointer leaving and then entering, and an HTTP reply
        // for transfer 3.
        host.count = 40;
        demo.RecordLoadingCompleted();
        demo.RecordPointerInside(false);
        demo.RecordPointerInside(true);
        std::string reply = "ok";
        demo.RecordHttpResult(3, 200, reply);
        host.count = 41;
        // Far outside the window: y is stored clamped to -2048. The jump of 210 in x takes a long
        // record, then the 5-pixel step to -95 takes a short one, and the right double click
        // replays as a press with code -2.
        demo.RecordMessage(Mouse(msg::kMouseMove, -100, -5000));
        demo.RecordMessage(Mouse(msg::kRightButtonDoubleClick, -95, -5000));
        host.count = 60;
        // A close of the invisible window is still recorded and replayed as "close".
        demo.RecordMessage(Message(msg::kClose, 0, 0, AppWindow::Invisible));
        // Saving takes the current count, 60, as the demo length.
        ASSERT_TRUE(demo.SaveDemoFile()) << demo.SaveError();
    }
    // Removed before playback, so the level file's content can only come from the demo.
    std::filesystem::remove(Path("level.txt"));

    LogHost host;
    Demo demo(host);
    demo.SetProductVersion("1.02");
    demo.SetDemoFileName(demoPath);
    demo.SetPlaying(true);
    std::string error;
    ASSERT_TRUE(demo.LoadDemoFile(error)) << error;
    EXPECT_EQ(demo.Seed(), 777u);
    EXPECT_EQ(demo.DemoLength(), 60);

    // Outside values wait for the program to ask: no input is played past them.
    demo.PlayDemoInput();
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(demo.NextRecordTick(), 0);
    // True while the setting read at update 0 is next. At the check below, the next record is due
    // at 3 while the count is still 0, and it returns false.
    EXPECT_TRUE(demo.ReadDemoRecordHead());
    Value v;
    ASSERT_TRUE(demo.PlaySettingRead(v));
    EXPECT_EQ(v, Dword(85));
    EXPECT_TRUE(demo.PlaySettingWrite());
    bool windowed = false;
    int rate = 0;
    demo.ReadDisplayRecord(windowed, rate);
    EXPECT_TRUE(windowed);
    EXPECT_EQ(rate, 60);
    // With the outside values taken, the three pointer records of update 0 now play.
    demo.PlayDemoInput();
    EXPECT_EQ(demo.NextRecordTick(), 3);
    EXPECT_FALSE(demo.ReadDemoRecordHead());

    // Counts 1 to 6 play the key, char and wheel records at 3 and the activation and size records
    // at 5.
    for (host.count = 1; host.count <= 6; ++host.count) demo.PlayDemoInput();
    host.count = 7;
    demo.PlayDemoInput();
    Buffer file;
    ASSERT_TRUE(demo.ReadFileToBuffer(Path("level.txt"), file, false));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetDataLen())),
              std::string("level\0data", 10));
    // The missing file replays as not found. The third read of the recording run was not recorded,
    // so playback has no record for it and it is not asked for here.
    EXPECT_FALSE(demo.ReadFileToBuffer(Path("missing.txt"), file, false));
    Buffer buffer;
    buffer.WriteBytes("live", 4);
    // The live content "live" is replaced by the recorded "abc", and the bool and the text below
    // are replaced in the same way.
    demo.RecordOrReplayBuffer(buffer);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetData()), size_t(buffer.GetDataLen())), "abc");
    bool flag = false;
    demo.RecordOrReplayBool(flag);
    EXPECT_TRUE(flag);
    std::string text = "live";
    demo.RecordOrReplayString(text);
    EXPECT_EQ(text, "hello");
    EXPECT_EQ(demo.NextRecordTick(), 40);

    // Update 40 plays the loading-done record, the pointer leaving at its last place and entering
    // again, and leaves the HTTP reply in place until it is asked for.
    for (host.count = 8; host.count <= 40; ++host.count) demo.PlayDemoInput();
    host.count = 40;
    EXPECT_TRUE(demo.RecordedLoadingDone());
    int code = 0;
    std::string reply;
    // Asking for another transfer returns false without a failure, because host.failures is still
    // empty at the end.
    EXPECT_FALSE(demo.PlayHttpResult(4, code, reply)) << "another transfer's result stays";
    ASSERT_TRUE(demo.PlayHttpResult(3, code, reply));
    EXPECT_EQ(code, 200);
    EXPECT_EQ(reply, "ok");
    // The rest plays the pointer records of update 41 and the close at 60, after which no record
    // is left.
    for (host.count = 41; host.count <= 60; ++host.count) demo.PlayDemoInput();

    const std::vector<std::string> expected = {
        "moved 100,100", "moved 110,95", "pressed 1 110,95", "released 1 110,95",
        "key down 65", "char a", "key up 65", "wheel -2",
        "inactive", "minimised", "restored",
        "left 110,95", "outside", "inside",
        // Outside the window: negative positions come back as they were (clamped to 12 bits).
        "moved -100,-2048", "moved -95,-2048", "pressed -2 -95,-2048",
        "close",
    };
    EXPECT_EQ(host.log, expected);
    int x = 0, y = 0;
    // The demo keeps its own pointer position, left at the last replayed place.
    demo.PointerPosition(x, y);
    EXPECT_EQ(x, -95);
    EXPECT_EQ(y, -2048);
    EXPECT_EQ(demo.NextRecordTick(), -1);
    EXPECT_TRUE(host.failures.empty());
}

// Moves of 32 or more in x or y are stored as absolute positions, smaller
// ones as steps; the demo pointer follows.
TEST_F(DemoTest, PointerMessagesChooseShortOrLongRecords) {
    LogHost host;
    Demo demo(host);
    demo.SetRecording(true);
    // Worked steps from the start at 0,0: (31, -31) fits the 6-bit steps, while the move to (63,
    // -31) is 32 in x and is stored as an absolute position.
    demo.RecordMessage(Mouse(msg::kMouseMove, 31, -31));
    demo.RecordMessage(Mouse(msg::kMouseMove, 63, -31));
    demo.RecordMessage(Mouse(msg::kMouseMove, 63, -31));  // no movement, no record
    // A button at a new place records the move first, then a short button record.
    demo.RecordMessage(Mouse(msg::kMiddleButtonDoubleClick, 63, 1));
    const std::vector<DemoRecord> records = Records(demo);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_TRUE(records[0].isShort);
    EXPECT_EQ(records[0].type, kDemoShortMove);
    EXPECT_EQ(std::make_pair(records[0].a, records[0].b), std::make_pair(31, -31));
    EXPECT_FALSE(records[1].isShort);
    EXPECT_EQ(records[1].type, kDemoPointerAt);
    EXPECT_EQ(std::make_pair(records[1].a, records[1].b), std::make_pair(63, -31));
    EXPECT_EQ(std::make_pair(records[2].a, records[2].b), std::make_pair(63, 1)) << "32 in y is long, absolute";
    EXPECT_EQ(records[2].type, kDemoPointerAt);
    EXPECT_FALSE(records[2].isShort);
    EXPECT_TRUE(records[3].isShort);
    EXPECT_EQ(records[3].type, kDemoShortButton);
    EXPECT_EQ(records[3].b, 3) << "a middle double click is a middle press";
}

// A long record at tick with only field a set.
DemoRecord Rec(int tick, int type, int a = 0) {
    DemoRecord r;
    r.tick = tick;
    r.type = type;
    r.a = a;
    return r;
}

// Plays `records` as a file would hold them.
bool StartPlaying(Demo& demo, const std::vector<DemoRecord>& records) {
    DemoStream stream;
    for (const DemoRecord& r : records) stream.WriteRecord(r);
    DemoFile file;
    // The loader refuses a file with no stream bytes after the demo length, so a record list that
    // writes nothing still gets one zero byte.
    file.stream = stream.Bytes() + std::string(stream.Bytes().empty() ? 1 : 0, '\0');
    demo.SetPlaying(true);
    std::string error;
    return demo.LoadDemoBytes(file.Serialize(), error);
}

// A run that leaves the recording stops the playback with a message; it never
// reads one record as another.
TEST_F(DemoTest, OutOfSyncStopsPlayback) {
    struct Case {
        const char* name;
        std::vector<DemoRecord> records;
        std::function<void(Demo&, LogHost&)> run;
    } cases[] = {
        {"another type than the one asked for",
         {Rec(0, kDemoSettingRead, 0), Rec(0, kDemoKeyDown, 1)},
         [](Demo& d, LogHost&) {
             Buffer b;
             // The program asks for a file read where a setting read is due, and the read must
             // fail rather than take the setting record's fields.
             EXPECT_FALSE(d.ReadFileToBuffer("x", b, false));
         }},
        {"asked before the record is due",
         {Rec(5, kDemoSettingWrite, 1)},
         [](Demo& d, LogHost& h) {
             // The write is stamped 5, so asking at 3 runs ahead of the recording.
             h.count = 3;
             EXPECT_FALSE(d.PlaySettingWrite());
         }},
        {"input not played in time",
         {Rec(2, kDemoKeyDown, 1), Rec(9, kDemoKeyDown, 2)},
         [](Demo& d, LogHost& h) {
             // At 4 the key record of update 2 is still unplayed, so the run is behind the
             // recording.
             h.count = 4;
             d.PlayDemoInput();
         }},
        {"a display record where a buffer is asked for",
         {Rec(0, kDemoDisplay, 1)},
         [](Demo& d, LogHost&) {
             Buffer b;
             b.WriteByte(7);
             // The display record must not be taken as a buffer.
             d.RecordOrReplayBuffer(b);
             EXPECT_EQ(b.GetDataLen(), 1) << "the buffer stays";
         }},
    };
    for (const Case& c : cases) {
        LogHost host;
        Demo demo(host);
        std::vector<DemoRecord> records = c.records;
        // A display record needs a nonzero rate, since the stream reader refuses rate 0. Setting
        // it to 60 keeps the file loadable, so the failure comes from the run.
        if (records.front().type == kDemoDisplay) records.front().b = 60;
        ASSERT_TRUE(StartPlaying(demo, records)) << c.name;
        c.run(demo, host);
        // Exactly one failure, and after it the demo plays nothing: there is no next tick, outside
        // reads fail, no further input plays and no second message comes.
        ASSERT_EQ(host.failures.size(), 1u) << c.name;
        EXPECT_NE(host.failures[0].find("out of sync"), std::string::npos) << host.failures[0];
        EXPECT_TRUE(demo.Failed());
        EXPECT_EQ(demo.NextRecordTick(), -1) << c.name << ": updates run on";
        Value v;
        host.count = 9;
        EXPECT_FALSE(demo.PlaySettingRead(v)) << c.name;
        demo.PlayDemoInput();
        EXPECT_TRUE(host.log.empty()) << c.name << ": nothing more is played";
        EXPECT_EQ(host.failures.size(), 1u);
    }
}

// After the last record, and after a real close, outside values no longer
// come from the stream: the end reads as zero bits, a close leaves them alone.
TEST_F(DemoTest, StreamEndAndCloseDuringPlayback) {
    {
        LogHost host;
        Demo demo(host);
        ASSERT_TRUE(StartPlaying(demo, {Rec(0, kDemoKeyDown, 1)}));
        // The only record plays at 0. After it every outside value reads as empty, false or not
        // found, and nothing counts as a failure.
        demo.PlayDemoInput();
        Buffer b;
        b.WriteByte(1);
        demo.RecordOrReplayBuffer(b);
        EXPECT_EQ(b.GetDataLen(), 0);
        bool flag = true;
        demo.RecordOrReplayBool(flag);
        EXPECT_FALSE(flag);
        EXPECT_FALSE(demo.ReadFileToBuffer("x", b, false));
        EXPECT_FALSE(demo.PlaySettingWrite());
        EXPECT_TRUE(host.failures.empty());
    }
    {
        LogHost host;
        Demo demo(host);
        ASSERT_TRUE(StartPlaying(demo, {Rec(0, kDemoBuffer), Rec(0, kDemoKeyDown, 1)}));
        // After a close no record is read: the buffer keeps its live byte, and the pending key
        // record never plays.
        demo.SetClosedDuringPlayback();
        Buffer b;
        b.WriteByte(1);
        demo.RecordOrReplayBuffer(b);
        EXPECT_EQ(b.GetDataLen(), 1);
        EXPECT_EQ(demo.NextRecordTick(), -1);
        demo.PlayDemoInput();
        EXPECT_TRUE(host.log.empty());
        EXPECT_TRUE(host.failures.empty());
    }
    {
        // A replayed close ends the records of that update.
        LogHost host;
        Demo demo(host);
        ASSERT_TRUE(StartPlaying(demo, {Rec(0, kDemoClose), Rec(0, kDemoKeyDown, 1)}));
        demo.PlayDemoInput();
        EXPECT_EQ(host.log, std::vector<std::string>{"close"});
    }
}

// Texts beyond the stream's 16-bit string length are clipped with a warning,
// and the recording run goes on with the clipped text, as its replay will.
TEST_F(DemoTest, LongTextsAreClippedForBothRuns) {
    LogHost host;
    Demo demo(host);
    demo.SetProductVersion("v");
    demo.SetDemoFileName(Path("long.dmo"));
    demo.SetRecording(true);
    // 40000 characters are over the string limit. The string is clipped in place, so the recording
    // run goes on with what the replay will get.
    std::string text(40000, 't');
    demo.RecordOrReplayString(text);
    EXPECT_EQ(text.size(), Buffer::kMaxStringLength);
    // 70000 bytes are over kMaxText, the HTTP text limit. Each of the two clips adds one warning.
    std::string reply(70000, 'r');
    demo.RecordHttpResult(1, 200, reply);
    EXPECT_EQ(reply.size(), DemoStream::kMaxText);
    EXPECT_EQ(host.warnings.size(), 2u);
    ASSERT_TRUE(demo.SaveDemoFile());

    LogHost playHost;
    Demo play(playHost);
    play.SetProductVersion("v");
    play.SetDemoFileName(Path("long.dmo"));
    play.SetPlaying(true);
    std::string error;
    ASSERT_TRUE(play.LoadDemoFile(error)) << error;
    std::string replayed;
    play.RecordOrReplayString(replayed);
    EXPECT_EQ(replayed, std::string(Buffer::kMaxStringLength, 't'));
    int code = 0;
    std::string content;
    ASSERT_TRUE(play.PlayHttpResult(1, code, content));
    EXPECT_EQ(content, std::string(DemoStream::kMaxText, 'r'));
    EXPECT_TRUE(playHost.failures.empty());
}

std::string ValidDemoBytes(const std::string& version = "1.02") {
    DemoStream stream;
    // Tick 20 is more than a delta's 15 after tick 0, so the stream also holds a filler.
    stream.WriteRecord(Rec(0, kDemoKeyDown, 1));
    stream.WriteRecord(Rec(20, kDemoSettingWrite, 1));
    DemoFile file;
    file.productVersion = version;
    file.seed = 5;
    file.demoLength = 30;
    file.markers = {{"start", 1}, {"end", 25}};
    file.stream = stream.Bytes();
    return file.Serialize();
}

TEST_F(DemoTest, LoadDemoFileErrors) {
    const std::string valid = ValidDemoBytes();
    // Offsets: magic 0, version 4, seed 8, text length 12, text 14 (4 bytes),
    // marker block length 18, block 22.
    const size_t blockLengthAt = 18;
    // The marker count comes first, then each marker as a 2-byte name length, the name and a
    // 4-byte tick. "start" takes 11 bytes and "end" 9, 24 in all, so the demo length sits at 22 +
    // 24 = 46 and the stream begins at 50.
    const int blockLength = 4 + (2 + 5 + 4) + (2 + 3 + 4);
    const size_t afterBlock = 22 + size_t(blockLength);
    // A changed field with the checksum made to fit, so that the field's
    // own check is what refuses it.
    auto sealed = [](std::string b) {
        // The last four bytes are the CRC-32 of everything before them, stored low byte first.
        // Recomputing it lets a changed field pass the checksum.
        b.resize(b.size() - 4);
        const uint32_t checksum = platform::Crc32(b.data(), b.size());
        for (int i = 0; i < 4; ++i) b.push_back(char(uint8_t(checksum >> (8 * i))));
        return b;
    };
    auto withInt = [&](size_t at, int value) {
        std::string b = valid;
        // Written low byte first, like every integer field of the file.
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(uint8_t(uint32_t(value) >> (8 * i)));
        return sealed(b);
    };
    // A file of the format before the checksum: version 2, the stream to the end.
    std::string version2 = valid.substr(0, valid.size() - 4);
    // Byte 4 is the low byte of the version field.
    version2[4] = 2;
    std::string flipped = valid;
    // afterBlock + 4 is the first stream byte, so this flips a bit of the second. The file is not
    // resealed, so the checksum refuses it.
    flipped[afterBlock + 5] ^= 0x10;
    // Among the cases: a marker block length that swallows the demo length, the stream and the
    // checksum; a correctly sealed file whose stream is empty; an extra 0xFF stream byte, which
    // leaves set bits after the last record; and a 300-byte version text, which the message shows
    // cut to 255 characters.
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"the file as written", valid, ""},
        {"a file of version 2", version2, ""},
        {"wrong magic", withInt(0, 0x42BEEF79), "Invalid demo file."},
        {"version 4", withInt(4, 4), "Invalid demo file."},
        {"a bit flipped in the stream", flipped, "Invalid demo file."},
        {"cut by one byte", valid.substr(0, valid.size() - 1), "Invalid demo file."},
        {"cut after its header", valid.substr(0, afterBlock + 5), "Invalid demo file."},
        {"version 0", withInt(4, 0), "Invalid demo file."},
        {"other product version", ValidDemoBytes("1.03"), "This demo file appears to be for '1.03'"},
        {"a version text of 300 bytes", ValidDemoBytes(std::string(300, 'v')),
         "This demo file appears to be for '" + std::string(255, 'v') + "'"},
        {"marker block as long as the rest", withInt(blockLengthAt, int(valid.size() - blockLengthAt - 4)),
         "Invalid demo file."},
        {"negative marker block length", withInt(blockLengthAt, -4), "Invalid demo file."},
        {"fewer markers than counted", withInt(22, 3), "Invalid demo file."},
        {"negative marker count", withInt(22, -1), "Invalid demo file."},
        {"no stream after the demo length", sealed(valid.substr(0, afterBlock + 4) + "sum."), "Invalid demo file."},
        {"negative demo length", withInt(afterBlock, -1), "Invalid demo file."},
        {"damaged stream", sealed(valid.substr(0, valid.size() - 4) + "\xFF" + "sum."), "Invalid demo file."},
        {"cut inside the header", valid.substr(0, 10), "Invalid demo file."},
        {"empty file", "", "Invalid demo file."},
    };
    // Each case is loaded from the file on disk, and an accepted case must also yield the markers
    // and the demo length.
    for (const Case& c : cases) {
        WriteFile("case.dmo", c.bytes);
        LogHost host;
        Demo demo(host);
        demo.SetProductVersion("1.02");
        demo.SetDemoFileName(Path("case.dmo"));
        std::string error;
        EXPECT_EQ(demo.LoadDemoFile(error), c.error.empty()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        if (c.error.empty()) {
            EXPECT_EQ(demo.Markers(), (std::vector<DemoMarker>{{"start", 1}, {"end", 25}}));
            EXPECT_EQ(demo.DemoLength(), 30);
        }
    }
    LogHost host;
    Demo demo(host);
    demo.SetDemoFileName(Path("none.dmo"));
    std::string error;
    EXPECT_FALSE(demo.LoadDemoFile(error));
    EXPECT_EQ(error, "Demo file not found: " + Path("none.dmo"));
    // What is no file is refused at once, not waited on or read without end.
    ASSERT_EQ(::mkfifo(Path("pipe.dmo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Path("zero.dmo"));
    for (const char* name : {"pipe.dmo", "zero.dmo"}) {
        demo.SetDemoFileName(Path(name));
        EXPECT_FALSE(demo.LoadDemoFile(error));
        EXPECT_EQ(error, "Invalid demo file.") << name;
    }
}

// Every prefix of a demo file is refused with the loader's message or plays
// to its end; none crashes, stalls or plays a record twice. A file cut short
// is refused: only the whole file plays.
TEST_F(DemoTest, EveryPrefixIsRefusedOrPlaysToItsEnd) {
    const std::string valid = ValidDemoBytes();
    int played = 0;
    // Every length from 0 bytes to the whole file is tried, and `played` must end at 1, so only
    // the whole file loads.
    for (size_t n = 0; n <= valid.size(); ++n) {
        LogHost host;
        Demo demo(host);
        demo.SetProductVersion("1.02");
        demo.SetPlaying(true);
        std::string error;
        if (!demo.LoadDemoBytes(valid.substr(0, n), error)) {
            EXPECT_EQ(error, "Invalid demo file.") << n;
            continue;
        }
        ++played;
        for (host.count = 0; host.count <= 30; ++host.count) {
            demo.PlayDemoInput();
            // The setting write at update 20 is an outside value: PlayDemoInput stops before it,
            // and the test asks for it once it is due.
            if (demo.NextRecordTick() == host.count) {
                EXPECT_TRUE(demo.PlaySettingWrite());
            }
        }
        EXPECT_EQ(demo.NextRecordTick(), -1) << n;
        EXPECT_TRUE(host.failures.empty()) << n;
    }
    EXPECT_EQ(played, 1);
}

TEST_F(DemoTest, SaveDemoFileWritesOnlyARecording) {
    LogHost host;
    Demo demo(host);
    demo.SetDemoFileName(Path("not.dmo"));
    // Without recording, nothing is written, not even an empty file.
    EXPECT_FALSE(demo.SaveDemoFile());
    EXPECT_FALSE(std::filesystem::exists(Path("not.dmo")));

    demo.SetRecording(true);
    // A folder that does not exist makes the save fail and leaves a message in SaveError.
    demo.SetDemoFileName(Path("no/such/folder/x.dmo"));
    EXPECT_FALSE(demo.SaveDemoFile());
    EXPECT_FALSE(demo.SaveError().empty());

    // A fresh recording: no markers, the current update count as its length.
    // A display that reports no refresh rate is recorded as 1 Hz, never as
    // the 0 that the reader refuses.
    demo.SetDemoFileName(Path("rec.dmo"));
    host.count = 12;
    demo.RecordDisplay(false, 0);
    ASSERT_TRUE(demo.SaveDemoFile());
    std::ifstream in(Path("rec.dmo"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DemoFile file;
    std::string error;
    ASSERT_TRUE(DemoFile::Parse(bytes, "", file, error)) << error;
    EXPECT_EQ(file.demoLength, 12);
    EXPECT_TRUE(file.markers.empty());
    EXPECT_TRUE(DemoStream::CheckStream(file.stream));
}

}  // namespace
}  // namespace Brisk

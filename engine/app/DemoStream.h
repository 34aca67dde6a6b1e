#pragma once
// The record stream of a demo: every input and every outside value of a run,
// each stamped with the update count at which it happened, packed bit by bit
// into a Buffer (least significant bit first).
//
// Every record starts with a 4-bit tick delta (its update count minus that of
// the record before; the first counts from 0) and one bit for its kind: 1 a
// short record with a 1-bit type, 0 a long record with a 5-bit type. A gap of
// more than 15 updates is bridged by filler records (delta 15, long type 31).
//
// The stream comes from a file, so the reader checks every record it returns:
// the type must be known, lengths must lie within the stream, enumerated
// fields must hold one of their values. A record that fails any check ends the
// read with `Damaged()` set; the whole stream can be checked in advance with
// `CheckStream`.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Buffer.h"

namespace Brisk {

// Short record types.
enum DemoShortType { kDemoShortMove = 0, kDemoShortButton = 1 };

// Long record types.
enum DemoLongType {
    kDemoPointerAt = 0,       // x, y: 12 bits each, signed
    kDemoActivate = 1,        // active: 1 bit
    kDemoMinimize = 2,        // minimised: byte 1 or 0
    kDemoKeyDown = 3,         // key code: 8 bits
    kDemoKeyUp = 4,           // key code: 8 bits
    kDemoChar = 5,            // character: 8 bits
    kDemoClose = 6,
    kDemoPointerEnter = 7,
    kDemoPointerLeave = 8,
    kDemoLoadingDone = 9,
    kDemoSettingRead = 11,    // found: 1 bit; when found: value type int32, byte count int32, bytes
    kDemoSettingWrite = 12,   // success: 1 bit
    kDemoFileRead = 15,       // found: 1 bit; when found: length int32, bytes
    kDemoHttpResult = 17,     // transfer id int32, result code byte, content string
    kDemoBuffer = 18,         // length int32, bytes
    kDemoWheel = 21,          // notches: 8 bits signed
    kDemoDisplay = 23,        // windowed wanted: byte 1 or 0; refresh rate: byte, not 0
    kDemoFiller = 31,
};

// Value types of a setting-read record.
enum DemoSettingType { kDemoSettingString = 1, kDemoSettingBinary = 3, kDemoSettingDword = 4 };

// One record with its payload. Which fields count depends on the kind:
//   short move: a = dx, b = dy (-32..31)
//   short button: a = down (1 or 0), b = click code (1, 2, -1, -2, 3)
//   pointer at: a = x, b = y (-2048..2047)
//   activate, minimise, setting write, file read, setting read: a = the bit or byte
//   key down, key up, char: a = code (0..255); wheel: a = notches (-128..127)
//   display: a = windowed (1 or 0), b = refresh rate (1..255)
//   setting read: b = value type, bytes = the value
//   file read, buffer: bytes
//   HTTP result: a = transfer id, b = result code (0..255), bytes = content
struct DemoRecord {
    int tick = 0;
    bool isShort = false;
    int type = 0;
    int a = 0;
    int b = 0;
    std::string bytes;

    bool operator==(const DemoRecord& o) const {
        return tick == o.tick && isShort == o.isShort && type == o.type && a == o.a && b == o.b && bytes == o.bytes;
    }
    // "short move at 12", "long 11 at 40": for messages and test output.
    std::string Describe() const;
};

class DemoStream {
public:
    // Bounds of the 12-bit pointer fields; positions outside are clamped.
    static constexpr int kMinPointer = -2048;
    static constexpr int kMaxPointer = 2047;
    // Longest content of an HTTP-result record (its 16-bit length is read back signed).
    static constexpr size_t kMaxText = Buffer::kMaxStringLength;

    // Types that their consumers read when the program asks for the value;
    // all other types are played as input.
    static bool IsConsumerType(int type);

    // ---- Writing
    // Writes the tick delta of a record at `updateCount` (with fillers first
    // when the gap is above 15) and remembers the count. A count below the
    // last one is written as delta 0.
    void WriteDemoTick(int updateCount);
    // The whole record: head and payload. Values are written as the layout
    // holds them (pointer positions clamped, codes cut to their bits). False,
    // with nothing written, when the record cannot be stored: an unknown type,
    // or content longer than kMaxText in an HTTP result.
    bool WriteRecord(const DemoRecord& record);

    // ---- Reading
    // Starts reading `data` from its beginning, after the last record at 0.
    void StartReading(const std::string& data);
    // The next record, fillers skipped. False at the clean end of the stream
    // (fewer than 8 bits left, all 0, as the last byte's padding leaves them)
    // and when the stream is damaged (`Damaged()` then says so).
    bool ReadRecord(DemoRecord& out);
    bool Damaged() const { return mDamaged; }
    // Reads a whole stream and says whether every record passes the checks and
    // the stream ends cleanly. `lastTick` gets the update count of the last record.
    static bool CheckStream(const std::string& data, int* lastTick = nullptr);

    // The stream written so far, and its bytes ((bit length + 7) / 8).
    const Buffer& Data() const { return mBuffer; }
    std::string Bytes() const;
    int LastRecordTick() const { return mLastRecordTick; }
    void Clear();

private:
    bool Fail();
    // Reads `count` bytes when that many are left in the stream.
    bool ReadByteString(int count, std::string& out);
    bool BitsLeft(int64_t bits) const;
    bool ReadPayload(DemoRecord& r);

    Buffer mBuffer;
    int mLastRecordTick = 0;
    bool mDamaged = false;
};

}  // namespace Brisk

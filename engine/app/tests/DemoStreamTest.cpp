/*
 * Checks the exact bit layout of demo records as the stream writes them, that every record kind
 * reads back equal, and that writing and reading refuse what the format cannot hold. Expected
 * layouts are bit strings in stream order, with the least significant bit of each byte first.
 * StreamBits turns a written stream into such a string, and Pack turns one into bytes for the
 * reader, so each case can be read field by field. The round-trip and damage tests go through
 * WriteRecord, StartReading, ReadRecord, Damaged and CheckStream, in that order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "engine/app/DemoStream.h"

namespace Brisk {
namespace {

// The stream's bits in stream order ("1011..."), blanks in `expected` ignored.
std::string StreamBits(const DemoStream& s) {
    std::string bits;
    const uint8_t* p = s.Data().GetData();
    // Bit i is in byte i / 8, at position i % 8 counted from the low end, so a byte 0x01 reads as
    // "10000000". Only GetBitLength bits are taken, which leaves out the zero padding of the last
    // byte.
    for (int i = 0; i < s.Data().GetBitLength(); ++i) bits += ((p[i / 8] >> (i % 8)) & 1) ? '1' : '0';
    return bits;
}

std::string NoBlanks(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// Packs a bit string ("1011 0...", stream order) into bytes.
std::string Pack(const std::string& bitText) {
    const std::string bits = NoBlanks(bitText);
    // Rounds up, so 13 bits need two bytes and the last three bits stay zero, the padding the
    // reader accepts.
    std::string bytes((bits.size() + 7) / 8, '\0');
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') bytes[i / 8] = char(uint8_t(bytes[i / 8]) | (1u << (i % 8)));
    return bytes;
}

// A long record with fields a and b and an optional byte payload. Short differs only in that it
// sets isShort.
DemoRecord Long(int tick, int type, int a = 0, int b = 0, std::string bytes = "") {
    DemoRecord r;
    r.tick = tick;
    r.type = type;
    r.a = a;
    r.b = b;
    r.bytes = std::move(bytes);
    return r;
}

DemoRecord Short(int tick, int type, int a, int b) {
    DemoRecord r = Long(tick, type, a, b);
    r.isShort = true;
    return r;
}

// The layout, bit for bit: 4-bit delta, kind bit, type, payload, all least
// significant bit first.
TEST(DemoStream, GoldenBits) {
    // Worked case, the first one: the record lies 40 updates after the start, but a 4-bit delta
    // holds at most 15. So two fillers with delta 15 and the all-ones type come first, then the
    // record with delta 10 ("0101" read low bit first is 2 + 8). Each head is 4 + 1 + 5 = 10 bits.
    struct Case {
        const char* name;
        std::vector<DemoRecord> records;
        const char* bits;
    } cases[] = {
        {"a gap of 40 updates: fillers 15, 15, then 10",
         {Long(40, kDemoClose)},
         "1111 0 11111  1111 0 11111  0101 0 01100"},
        {"a gap of exactly 15 needs no filler", {Long(15, kDemoLoadingDone)}, "1111 0 10010"},
        {"short move (31, -31)", {Short(0, kDemoShortMove, 31, -31)}, "0000 1 0 111110 100001"},
        {"short button: right double click down", {Short(0, kDemoShortButton, 1, -2)}, "0000 1 1 1 011"},
        {"short button: middle up", {Short(0, kDemoShortButton, 0, 3)}, "0000 1 1 0 110"},
        {"pointer at (-5, 2047): signed 12-bit fields",
         {Long(0, kDemoPointerAt, -5, 2047)},
         "0000 0 00000 110111111111 111111111110"},
        {"key down 0x41", {Long(0, kDemoKeyDown, 0x41)}, "0000 0 11000 10000010"},
        {"minimised is a whole byte", {Long(0, kDemoMinimize, 1)}, "0000 0 01000 10000000"},
        {"wheel -1", {Long(0, kDemoWheel, -1)}, "0000 0 10101 11111111"},
        {"setting write, success", {Long(0, kDemoSettingWrite, 1)}, "0000 0 00110 1"},
        {"file read, not found", {Long(0, kDemoFileRead, 0)}, "0000 0 11110 0"},
        {"buffer of one byte 0x81",
         {Long(0, kDemoBuffer, 0, 0, std::string(1, '\x81'))},
         "0000 0 01001 10000000 00000000 00000000 00000000 10000001"},
        {"display: windowed, 60 Hz", {Long(0, kDemoDisplay, 1, 60)}, "0000 0 11101 10000000 00111100"},
        {"two records at one tick, then one later",
         {Long(3, kDemoKeyUp, 1), Long(3, kDemoChar, 2), Long(5, kDemoPointerEnter)},
         "1100 0 00100 10000000  0000 0 10100 01000000  0100 0 11100"},
    };
    // Deltas count from the previous record's tick, not from zero: the last case writes 3, then 0,
    // then 2.
    for (const Case& c : cases) {
        DemoStream s;
        // Short moves keep each step in 6 signed bits: 31 is "111110" low bit first, and -31,
        // stored as 64 - 31 = 33, is "100001".
        for (const DemoRecord& r : c.records) ASSERT_TRUE(s.WriteRecord(r)) << c.name;
        EXPECT_EQ(StreamBits(s), NoBlanks(c.bits)) << c.name;
    }
}

TEST(DemoStream, GoldenBytesOfTheFillerCase) {
    // Three 10-bit heads make 30 bits, packed into four bytes with the top two bits of the last
    // byte left zero.
    DemoStream s;
    s.WriteRecord(Long(40, kDemoClose));
    EXPECT_EQ(s.Bytes(), std::string("\xEF\xBF\xAF\x0C", 4));
    EXPECT_EQ(s.Data().GetBitLength(), 30);
}

TEST(DemoStream, EveryRecordKindRoundTrips) {
    // Takes each field to its edges: 6-bit steps at -32 and 31, 12-bit positions at -2048 and
    // 2047, the wheel at -128 and 127, buffers empty and of 1000 bytes, and content with an
    // embedded zero byte. The gap from tick 104 to 5000 needs fillers, which reading must not
    // return as records.
    const std::vector<DemoRecord> records = {
        Short(0, kDemoShortMove, -32, 31),
        Short(0, kDemoShortButton, 1, 1),
        Short(1, kDemoShortButton, 1, 2),
        Short(1, kDemoShortButton, 0, -1),
        Short(2, kDemoShortButton, 1, -2),
        Short(2, kDemoShortButton, 0, 3),
        Long(2, kDemoPointerAt, -2048, 2047),
        Long(3, kDemoActivate, 1),
        Long(3, kDemoActivate, 0),
        Long(4, kDemoMinimize, 1),
        Long(5, kDemoKeyDown, 255),
        Long(5, kDemoKeyUp, 0x0D),
        Long(6, kDemoChar, 0xE9),
        Long(7, kDemoClose),
        Long(7, kDemoPointerEnter),
        Long(8, kDemoPointerLeave),
        Long(9, kDemoLoadingDone),
        Long(100, kDemoSettingRead, 0),
        Long(100, kDemoSettingRead, 1, kDemoSettingDword, std::string("\x55\x00\x00\x80", 4)),
        Long(100, kDemoSettingRead, 1, kDemoSettingString, "Veltrane"),
        Long(100, kDemoSettingRead, 1, kDemoSettingBinary, std::string("\x00\x01\x02", 3)),
        Long(101, kDemoSettingWrite, 0),
        Long(101, kDemoSettingWrite, 1),
        Long(102, kDemoFileRead, 0),
        Long(102, kDemoFileRead, 1, 0, std::string("file\0content", 12)),
        Long(103, kDemoHttpResult, 7, 200, "<reply/>"),
        Long(103, kDemoHttpResult, -1, 2, ""),
        Long(104, kDemoBuffer, 0, 0, std::string(1000, 'x')),
        Long(104, kDemoBuffer, 0, 0, ""),
        Long(5000, kDemoWheel, -128),
        Long(5000, kDemoWheel, 127),
        Long(5001, kDemoDisplay, 0, 100),
    };
    DemoStream out;
    for (const DemoRecord& r : records) ASSERT_TRUE(out.WriteRecord(r)) << r.Describe();

    DemoStream in;
    in.StartReading(out.Bytes());
    for (const DemoRecord& expected : records) {
        DemoRecord got;
        ASSERT_TRUE(in.ReadRecord(got)) << expected.Describe();
        EXPECT_EQ(got, expected) << expected.Describe() << " came back as " << got.Describe();
    }
    // After the last record, ReadRecord returns false without marking the stream damaged.
    // CheckStream walks the same bytes on its own and reports the tick of the last record.
    DemoRecord extra;
    EXPECT_FALSE(in.ReadRecord(extra));
    EXPECT_FALSE(in.Damaged());
    int lastTick = 0;
    EXPECT_TRUE(DemoStream::CheckStream(out.Bytes(), &lastTick));
    EXPECT_EQ(lastTick, 5001);
}

TEST(DemoStream, WritingClampsPointersAndRefusesWhatCannotBeRead) {
    DemoStream s;
    // Positions outside the signed 12-bit range are clamped when written, not refused.
    ASSERT_TRUE(s.WriteRecord(Long(0, kDemoPointerAt, 5000, -3000)));
    DemoStream in;
    in.StartReading(s.Bytes());
    DemoRecord r;
    ASSERT_TRUE(in.ReadRecord(r));
    EXPECT_EQ(r.a, 2047);
    EXPECT_EQ(r.b, -2048);

    // Each refusal below is compared against this bit length. The three refused records are an
    // unknown long type, a short type that the single type bit cannot hold, and a text one byte
    // over kMaxText. A text of exactly kMaxText is still written.
    const int bits = s.Data().GetBitLength();
    EXPECT_FALSE(s.WriteRecord(Long(1, 10)));
    EXPECT_FALSE(s.WriteRecord(Short(1, 2, 0, 0)));
    EXPECT_FALSE(s.WriteRecord(Long(1, kDemoHttpResult, 1, 200, std::string(DemoStream::kMaxText + 1, 'a'))));
    EXPECT_EQ(s.Data().GetBitLength(), bits) << "a refused record writes nothing";
    EXPECT_TRUE(s.WriteRecord(Long(1, kDemoHttpResult, 1, 200, std::string(DemoStream::kMaxText, 'a'))));
}

// Streams a file may hold that no recording writes: each is refused, never
// read past its end.
TEST(DemoStream, DamagedStreamsAreRefused) {
    // The cases show the rules. Padding may be only zero bits inside the last byte, so a set bit
    // or a whole extra zero byte after the last record counts as damage. The 32-bit buffer and
    // content lengths are checked for sign and against what remains in the stream. A display needs
    // a rate above zero and a windowed byte the format accepts.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"unknown long type 10", Pack("0000 0 01010 0000000")},
        {"unknown long type 30", Pack("0000 0 01111 0000000")},
        {"click code 0", Pack("0000 1 1 1 000 0000000")},
        {"click code -3", Pack("0000 1 1 1 101 0000000")},
        {"a record cut short", Pack("0000 0 00000 1111111111")},
        {"a head cut short", Pack("1111 0 11111 111")},
        {"set bits after the last record", Pack("0000 0 01100 1")},
        {"a whole zero byte after the last record", Pack("0000 0 01100 00000000")},
        {"refresh rate 0", Pack("0000 0 11101 10000000 00000000")},
        {"windowed byte 2", Pack("0000 0 11101 01000000 00111100")},
        {"minimised byte 7", Pack("0000 0 01000 11100000")},
        {"buffer longer than the stream", Pack("0000 0 01001 00010000 00000000 00000000 00000000 1111111")},
        {"buffer of huge length", Pack("0000 0 01001 11111111 11111111 11111111 11111110 1111111")},
        {"buffer of negative length", Pack("0000 0 01001 11111111 11111111 11111111 11111111 1111111")},
        {"file content longer than the stream",
         Pack("0000 0 11110 1 00000000 00000000 00000000 00000010 111111")},
        {"setting type 2", Pack("0000 0 11010 1 01000000 00000000 00000000 00000000 "
                                "00000000 00000000 00000000 00000000 000000")},
        {"dword setting of 5 bytes", Pack("0000 0 11010 1 00100000 00000000 00000000 00000000 "
                                          "10100000 00000000 00000000 00000000 "
                                          "00000000 00000000 00000000 00000000 00000000 000000")},
        {"HTTP content of negative length", Pack("0000 0 10001 00000000 00000000 00000000 00000000 00000000 "
                                                 "11111111 11111111 0000000")},
    };
    // The standalone check and a reader must both refuse each case, and the reader must set
    // Damaged once ReadRecord stops.
    for (const Case& c : cases) {
        EXPECT_FALSE(DemoStream::CheckStream(c.bytes)) << c.name;
        DemoStream in;
        in.StartReading(c.bytes);
        DemoRecord r;
        while (in.ReadRecord(r)) {
        }
        EXPECT_TRUE(in.Damaged()) << c.name;
    }
    // A last byte may end in zero bits: this 13-bit record leaves three of them.
    EXPECT_TRUE(DemoStream::CheckStream(Pack("0000 0 01100 000"))) << "zero padding in the last byte";
    EXPECT_TRUE(DemoStream::CheckStream("")) << "an empty stream";
}

}  // namespace
}  // namespace Brisk

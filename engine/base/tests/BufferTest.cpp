#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/base/Buffer.h"

namespace Brisk {
namespace {

std::vector<uint8_t> Bytes(const Buffer& b) {
    const uint8_t* p = b.GetData();
    return p ? std::vector<uint8_t>(p, p + b.GetDataLen()) : std::vector<uint8_t>();
}

// Golden bytes of the stream layout: bit n in bit n mod 8 of byte n / 8, values
// least significant bit first, integers little-endian.
TEST(Buffer, GoldenBytes) {
    struct Case {
        const char* name;
        std::function<void(Buffer&)> write;
        std::vector<uint8_t> bytes;
        int bitLength;
    } cases[] = {
        {"3 bits then an unaligned byte", [](Buffer& b) { b.WriteBits(5, 3); b.WriteByte(0xFF); }, {0xFD, 0x07}, 11},
        {"single bits", [](Buffer& b) { for (int bit : {1, 0, 1, 1, 0, 0, 0, 0, 1}) b.WriteBits(bit, 1); }, {0x0D, 0x01}, 9},
        {"negative keeps its low bits", [](Buffer& b) { b.WriteBits(-3, 6); }, {0x3D}, 6},
        {"32 bits with the top bit set", [](Buffer& b) { b.WriteBits(int(0x80000001u), 32); }, {0x01, 0x00, 0x00, 0x80}, 32},
        {"int32 little-endian", [](Buffer& b) { b.WriteInt32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}, 32},
        {"int32 after 4 bits", [](Buffer& b) { b.WriteBits(0xA, 4); b.WriteInt32(-1); }, {0xFA, 0xFF, 0xFF, 0xFF, 0x0F}, 36},
        {"booleans take a byte", [](Buffer& b) { b.WriteBoolean(true); b.WriteBoolean(false); }, {0x01, 0x00}, 16},
        {"empty string", [](Buffer& b) { b.WriteString(""); }, {0x00, 0x00}, 16},
        {"string", [](Buffer& b) { b.WriteString("ab"); }, {0x02, 0x00, 'a', 'b'}, 32},
        {"bytes", [](Buffer& b) { const uint8_t d[] = {9, 8}; b.WriteBytes(d, 2); }, {9, 8}, 16},
    };
    for (const Case& c : cases) {
        Buffer b;
        c.write(b);
        EXPECT_EQ(Bytes(b), c.bytes) << c.name;
        EXPECT_EQ(b.GetBitLength(), c.bitLength) << c.name;
    }
}

TEST(Buffer, RoundTripOfMixedUnalignedValues) {
    Buffer b;
    b.WriteBits(3, 2);
    b.WriteInt32(-123456789);
    b.WriteBits(-3, 6);
    b.WriteBoolean(true);
    ASSERT_TRUE(b.WriteString("hello"));
    b.WriteBits(int(0xDEADBEEFu), 32);
    b.WriteByte(0x81);

    EXPECT_EQ(b.ReadBits(2, false), 3);
    EXPECT_EQ(b.ReadInt32(), -123456789);
    EXPECT_EQ(b.ReadBits(6, true), -3);
    EXPECT_TRUE(b.ReadBoolean());
    EXPECT_EQ(b.ReadString(), "hello");
    EXPECT_EQ(uint32_t(b.ReadBits(32, false)), 0xDEADBEEFu);
    EXPECT_EQ(b.ReadByte(), 0x81);
    EXPECT_TRUE(b.AtEnd());

    b.SeekReadStart();
    EXPECT_FALSE(b.AtEnd());
    EXPECT_EQ(b.ReadBits(2, false), 3);
}

TEST(Buffer, SignedAndUnsignedReads) {
    struct Case {
        int value, bits;
        bool isSigned;
        int expected;
    } cases[] = {
        {-3, 6, true, -3}, {-3, 6, false, 61}, {31, 6, true, 31},  {-32, 6, true, -32},
        {1, 1, true, -1},  {-1, 31, true, -1}, {-1, 32, true, -1}, {-1, 32, false, -1},
    };
    for (const Case& c : cases) {
        Buffer b;
        b.WriteBits(c.value, c.bits);
        EXPECT_EQ(b.ReadBits(c.bits, c.isSigned), c.expected) << c.value << " in " << c.bits;
    }
}

TEST(Buffer, ReadingPastTheEnd) {
    Buffer b;
    b.WriteBits(0x1F, 5);  // one byte: 0x1F, bit length 5

    // ReadBits takes the bits of the bytes that exist and stops there.
    EXPECT_EQ(b.ReadBits(3, false), 7);
    EXPECT_EQ(b.ReadBits(8, false), 0x3);  // bits 3..7 of the one byte
    EXPECT_EQ(b.GetReadPos(), 8);
    EXPECT_EQ(b.ReadBits(8, false), 0);
    EXPECT_EQ(b.GetReadPos(), 8);

    // ReadByte gives 0 without moving when its 8 bits are not all there.
    Buffer c;
    c.WriteByte(0xAB);
    c.ReadBits(3, false);
    EXPECT_EQ(c.ReadByte(), 0);
    EXPECT_EQ(c.GetReadPos(), 3);
    c.SeekReadStart();
    EXPECT_EQ(c.ReadByte(), 0xAB);
    EXPECT_EQ(c.ReadByte(), 0);
    EXPECT_EQ(c.GetReadPos(), 8);
    EXPECT_EQ(c.ReadInt32(), 0);
    EXPECT_EQ(c.ReadString(), "");
}

TEST(Buffer, SignExtendsFromTheHighestBitActuallyRead) {
    // 4 bits 1010 at the end of the data, a signed 6-bit read asked for: only
    // bits 0..3 exist, bit 3 is the sign.
    Buffer b;
    b.WriteBits(0, 4);
    b.WriteBits(0xA, 4);
    b.ReadBits(4, false);
    EXPECT_EQ(b.ReadBits(6, true), -6);  // 1010 as a 4-bit value
}

TEST(Buffer, ReadStringLengths) {
    // A length whose high byte is 0x80 or more is negative: empty text, and the
    // following bytes are not consumed.
    const uint8_t negative[] = {0x01, 0x80, 'x', 'y'};
    Buffer b;
    b.SetData(negative, 4);
    EXPECT_EQ(b.ReadString(), "");
    EXPECT_EQ(b.GetReadPos(), 16);
    EXPECT_EQ(b.ReadByte(), 'x');

    // A length longer than the data: the missing bytes read as 0.
    const uint8_t shortData[] = {0x03, 0x00, 'a'};
    b.SetData(shortData, 3);
    EXPECT_EQ(b.ReadString(), std::string("a\0\0", 3));
}

TEST(Buffer, WriteStringRefusesTextsTooLongToReadBack) {
    Buffer b;
    b.WriteByte(7);
    EXPECT_FALSE(b.WriteString(std::string(32768, 'a')));
    EXPECT_FALSE(b.WriteString(std::string(70000, 'a')));
    EXPECT_EQ(b.GetDataLen(), 1);  // nothing written

    const std::string longest(32767, 'z');
    ASSERT_TRUE(b.WriteString(longest));
    b.WriteByte(9);
    EXPECT_EQ(b.ReadByte(), 7);
    EXPECT_EQ(b.ReadString(), longest);
    EXPECT_EQ(b.ReadByte(), 9);
}

TEST(Buffer, SetDataThenWriteAppendsAfterTheNewData) {
    Buffer b;
    b.WriteBits(1, 3);  // write position 3
    b.ReadBits(2, false);
    const uint8_t data[] = {0x11, 0x22};
    b.SetData(data, 2);
    EXPECT_EQ(b.GetBitLength(), 16);
    EXPECT_EQ(b.GetReadPos(), 0);
    b.WriteByte(0x33);
    b.WriteBits(1, 1);
    EXPECT_EQ(Bytes(b), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x01}));
    EXPECT_EQ(b.ReadByte(), 0x11);
    EXPECT_EQ(b.GetDataLen(), 4);
}

TEST(Buffer, ClearAndEmptyState) {
    Buffer b;
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetDataLen(), 0);
    EXPECT_TRUE(b.AtEnd());
    b.WriteInt32(5);
    b.ReadBits(3, false);
    b.Clear();
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_EQ(b.GetBitLength(), 0);
    EXPECT_EQ(b.GetReadPos(), 0);
    EXPECT_EQ(b.GetWritePos(), 0);
    b.WriteByte(0x42);
    EXPECT_EQ(Bytes(b), std::vector<uint8_t>{0x42});

    b.SetData(nullptr, 0);
    EXPECT_EQ(b.GetData(), nullptr);
    EXPECT_TRUE(b.AtEnd());
}

}  // namespace
}  // namespace Brisk

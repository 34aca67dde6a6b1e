/*
 * Implements the bit buffer. WriteByte and WriteBits append at mWritePos and raise mBitLength,
 * while ReadByte and ReadBits advance mReadPos on their own. Booleans, integers, strings and byte
 * runs are built from byte writes, so they must be read back in the order they were written.
 */
#include "engine/base/Buffer.h"

#include <algorithm>
#include <cstring>

namespace Brisk {

void Buffer::Clear() {
    // Swapping with an empty vector also releases the storage, which clear() would keep.
    std::vector<uint8_t>().swap(mData);
    mBitLength = 0;
    mReadPos = 0;
    mWritePos = 0;
}

void Buffer::SetData(const void* bytes, int count) {
    // A negative count or a null source gives empty data.
    if (count < 0) count = 0;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    if (count > 0 && p)
        mData.assign(p, p + count);
    else
        mData.clear();
    mBitLength = int(mData.size()) * 8;
    // Writing derives its bit offset from the write position, so it must stand
    // at the end of the new data; reading starts over.
    mWritePos = mBitLength;
    mReadPos = 0;
}

void Buffer::WriteByte(uint8_t b) {
    // s is the bit offset inside the last byte; the bits above it are still zero. When s is
    // nonzero the byte is split. For position 3 and b 0xFF, the last byte gains 0xF8 and 0x07 is
    // appended.
    const unsigned s = unsigned(mWritePos) % 8u;
    if (s == 0) {
        mData.push_back(b);
    } else {
        mData.back() = uint8_t(mData.back() | uint8_t(unsigned(b) << s));
        mData.push_back(uint8_t(unsigned(b) >> (8u - s)));
    }
    mWritePos += 8;
    mBitLength = std::max(mBitLength, mWritePos);
}

void Buffer::WriteBits(int value, int count) {
    const uint32_t bits = uint32_t(value);
    for (int i = 0; i < count; ++i) {
        const unsigned s = unsigned(mWritePos) % 8u;
        if (s == 0) mData.push_back(0);
        // The i < 32 test keeps the shift inside value. WriteBits(5, 3) at position 6 sets bit 6
        // and leaves bit 7. It then appends a byte with bit 0 set, and the position becomes 9.
        if (i < 32 && ((bits >> unsigned(i)) & 1u)) mData.back() = uint8_t(mData.back() | (1u << s));
        ++mWritePos;
    }
    mBitLength = std::max(mBitLength, mWritePos);
}

void Buffer::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }

void Buffer::WriteInt32(int value) {
    const uint32_t v = uint32_t(value);
    // Byte i carries bits 8i to 8i+7, so 0x12345678 goes out as 78 56 34 12.
    for (unsigned i = 0; i < 4; ++i) WriteByte(uint8_t(v >> (8u * i)));
}

bool Buffer::WriteString(const std::string& text) {
    if (text.size() > kMaxStringLength) return false;
    const unsigned len = unsigned(text.size());
    WriteByte(uint8_t(len & 0xFFu));
    WriteByte(uint8_t(len >> 8));
    WriteBytes(text.data(), int(len));
    return true;
}

void Buffer::WriteBytes(const void* bytes, int count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (int i = 0; i < count; ++i) WriteByte(p[i]);
}

uint8_t Buffer::ReadByte() {
    const size_t p = size_t(mReadPos);
    const unsigned s = unsigned(p % 8);
    // Needs byte p/8 and, when unaligned, byte p/8+1 to be stored. For p 12, (12+7)/8 = 2 must be
    // below the size. The stored bytes are checked, not mBitLength.
    if ((p + 7) / 8 >= mData.size()) return 0;
    uint8_t result;
    if (s == 0)
        result = mData[p / 8];
    else
        result = uint8_t((unsigned(mData[p / 8]) >> s) | (unsigned(mData[p / 8 + 1]) << (8u - s)));
    mReadPos += 8;
    return result;
}

int Buffer::ReadBits(int count, bool isSigned) {
    uint32_t result = 0;
    int taken = 0;
    for (int i = 0; i < count && size_t(mReadPos) / 8 < mData.size(); ++i) {
        const unsigned bit = (unsigned(mData[size_t(mReadPos) / 8]) >> (unsigned(mReadPos) % 8u)) & 1u;
        if (bit && i < 32) result |= 1u << unsigned(i);
        ++mReadPos;
        ++taken;
    }
    // Extend the sign from the highest bit that was actually read: when the data
    // ends early, that is below bit count - 1.
    const int width = std::min(taken, 32);
    // Reading 1,0,1,1 as 4 bits gives 0b1101. Bit 3 is set, so the upper 28 bits are filled and -3
    // results.
    if (isSigned && width > 0 && width < 32 && ((result >> unsigned(width - 1)) & 1u))
        result |= ~0u << unsigned(width);
    return int(result);
}

bool Buffer::ReadBoolean() { return ReadByte() != 0; }

int Buffer::ReadInt32() {
    uint32_t v = 0;
    for (unsigned i = 0; i < 4; ++i) v |= uint32_t(ReadByte()) << (8u * i);
    return int(v);
}

std::string Buffer::ReadString() {
    const unsigned lo = ReadByte();
    const unsigned hi = ReadByte();
    // Bytes 0xFF 0xFF give -1, hence the empty text.
    const int16_t len = int16_t(uint16_t(lo | (hi << 8)));
    std::string text;
    if (len > 0) {
        text.resize(size_t(len));
        for (auto& c : text) c = char(ReadByte());
    }
    return text;
}

void Buffer::ReadBytes(void* out, int count) {
    uint8_t* p = static_cast<uint8_t*>(out);
    for (int i = 0; i < count; ++i) p[i] = ReadByte();
}

}  // namespace Brisk

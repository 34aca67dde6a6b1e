#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Brisk {

// A growable byte buffer written and read bit by bit (demo streams, HTTP
// transfers, crash reports). Bit n of the stream is bit (n mod 8) of byte n / 8,
// bit 0 being the least significant; a value written with N bits goes least
// significant bit first; multi-byte integers are little-endian. Writing always
// appends at the end of the data; reading has its own position and never fails:
// past the end it yields zeros.
class Buffer {
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    // Frees the data; bit length and both positions become 0.
    void Clear();
    // Replaces the data with a copy of `count` bytes. Writing continues after
    // the new data and reading starts at its beginning.
    void SetData(const void* bytes, int count);

    void WriteByte(uint8_t b);
    // The low `count` bits of `value` (count 1..32; a negative value keeps its
    // two's-complement low bits). Bits above 31 are written as 0.
    void WriteBits(int value, int count);
    // A boolean takes a whole byte (1 or 0).
    void WriteBoolean(bool value);
    void WriteInt32(int value);
    // A 16-bit length (low byte first) and then the bytes. The length is read
    // back as signed, so texts of 32768 bytes or more cannot be stored: they are
    // refused (false, nothing written) and the caller must shorten them.
    bool WriteString(const std::string& text);
    void WriteBytes(const void* bytes, int count);

    // The next 8 bits; 0 without moving when they are not all in the data.
    uint8_t ReadByte();
    // `count` bits (at most 32 land in the result); stops silently at the end
    // of the data, missing bits being 0. When signed, the result is sign-extended
    // from the highest bit actually read.
    int ReadBits(int count, bool isSigned);
    bool ReadBoolean();
    int ReadInt32();
    // The length is a signed 16-bit value; a length of 0 or below gives the
    // empty text and nothing more is read.
    std::string ReadString();
    void ReadBytes(void* out, int count);

    void SeekReadStart() { mReadPos = 0; }
    int GetDataLen() const { return (mBitLength + 7) / 8; }
    // The first data byte, or null when the buffer is empty.
    const uint8_t* GetData() const { return mData.empty() ? nullptr : mData.data(); }
    uint8_t* GetData() { return mData.empty() ? nullptr : mData.data(); }
    bool AtEnd() const { return mReadPos >= mBitLength; }

    int GetBitLength() const { return mBitLength; }
    int GetReadPos() const { return mReadPos; }
    int GetWritePos() const { return mWritePos; }

    // Longest text WriteString accepts.
    static constexpr size_t kMaxStringLength = 32767;

private:
    std::vector<uint8_t> mData;
    int mBitLength = 0;
    int mReadPos = 0;
    int mWritePos = 0;
};

}  // namespace Brisk

#pragma once
// Text built in a buffer the caller owns, without allocating: for fault
// handlers, which may not call malloc or stdio. Text that does not fit is cut
// (Truncated() tells); the buffer always ends with a zero byte.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

class FixedText {
public:
    FixedText(char* buffer, size_t capacity) : mBuffer(buffer), mCapacity(capacity) { Clear(); }

    void Clear() {
        mSize = 0;
        mTruncated = false;
        if (mCapacity) mBuffer[0] = '\0';
    }

    FixedText& Add(const char* text, size_t length) {
        const size_t room = mCapacity ? mCapacity - 1 - mSize : 0;
        const size_t n = length < room ? length : room;
        if (n < length) mTruncated = true;
        std::memcpy(mBuffer + mSize, text, n);
        mSize += n;
        if (mCapacity) mBuffer[mSize] = '\0';
        return *this;
    }
    FixedText& Add(const char* text) { return Add(text, std::strlen(text)); }

    // Upper-case hexadecimal, at least `minDigits` digits (leading zeros).
    FixedText& Hex(uint64_t value, int minDigits = 1, bool upper = true) {
        const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
        char text[16];
        int n = 0;
        do {
            text[15 - n++] = digits[value & 15];
            value >>= 4;
        } while (value && n < 16);
        while (n < minDigits && n < 16) text[15 - n++] = '0';
        return Add(text + 16 - n, static_cast<size_t>(n));
    }

    // Decimal, at least `minDigits` digits (leading zeros).
    FixedText& Dec(long long value, int minDigits = 1) {
        char text[24];
        int n = 0;
        unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value) : value;
        do {
            text[23 - n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v);
        while (n < minDigits && n < 22) text[23 - n++] = '0';
        if (value < 0) text[23 - n++] = '-';
        return Add(text + 24 - n, static_cast<size_t>(n));
    }

    const char* Data() const { return mBuffer; }
    size_t Size() const { return mSize; }
    bool Truncated() const { return mTruncated; }

private:
    char* mBuffer;
    size_t mCapacity;
    size_t mSize = 0;
    bool mTruncated = false;
};

}  // namespace platform

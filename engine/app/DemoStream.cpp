/*
 * Packs demo records into a bit buffer and reads them back with checks. Writing goes through
 * WriteRecord, which first validates the record, then emits the tick delta through WriteDemoTick
 * and then the payload for the type. Reading starts with StartReading. ReadRecord reads the head
 * and type, hands the payload to ReadPayload, skips fillers and advances mLastRecordTick, the tick
 * base that both directions share. Every failed check goes through Fail, which sets mDamaged, so
 * every later ReadRecord returns false at once.
 */
#include "engine/app/DemoStream.h"

#include <algorithm>
#include <climits>

namespace Brisk {

namespace {

// A 4-bit delta caps one step at 15 updates, and a long type takes 5 bits, so 31 is the largest
// type, which the filler uses.
constexpr int kDeltaBits = 4;
constexpr int kMaxDelta = 15;
constexpr int kLongTypeBits = 5;

// These are the click codes a short button record may hold. Its 3 signed bits span -4..3, so 0, -3
// and -4 are refused.
bool IsClickCode(int code) { return code == 1 || code == 2 || code == -1 || code == -2 || code == 3; }

// These long types have a layout in WriteRecord and ReadPayload. Other values in 0..31 are refused
// when writing and end a read as damaged.
bool IsKnownLongType(int type) {
    switch (type) {
    case kDemoPointerAt:
    case kDemoActivate:
    case kDemoMinimize:
    case kDemoKeyDown:
    case kDemoKeyUp:
    case kDemoChar:
    case kDemoClose:
    case kDemoPointerEnter:
    case kDemoPointerLeave:
    case kDemoLoadingDone:
    case kDemoSettingRead:
    case kDemoSettingWrite:
    case kDemoFileRead:
    case kDemoHttpResult:
    case kDemoBuffer:
    case kDemoWheel:
    case kDemoDisplay:
    case kDemoFiller:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Any short type other than move is described as a button. A long record of type 11 at tick 40
// gives "long 11 at 40".
std::string DemoRecord::Describe() const {
    std::string kind;
    if (isShort)
        kind = type == kDemoShortMove ? "short move" : "short button";
    else
        kind = "long " + std::to_string(type);
    return kind + " at " + std::to_string(tick);
}

bool DemoStream::IsConsumerType(int type) {
    return type == kDemoSettingRead || type == kDemoSettingWrite || type == kDemoFileRead ||
           type == kDemoHttpResult || type == kDemoBuffer;
}

// ---------------------------------------------------------------- writing

void DemoStream::WriteDemoTick(int updateCount) {
    // A count below the last one gives delta 0 through the max, and mLastRecordTick stays, so
    // ticks never go back. Example: last 0, count 40: two fillers of 15 are written, each 4+1+5
    // bits, then delta 10. The reader adds 15, 15 and 10 back to 40.
    int delta = std::max(0, updateCount - mLastRecordTick);
    while (delta > kMaxDelta) {
        mBuffer.WriteBits(kMaxDelta, kDeltaBits);
        mBuffer.WriteBits(0, 1);
        mBuffer.WriteBits(kDemoFiller, kLongTypeBits);
        delta -= kMaxDelta;
    }
    mBuffer.WriteBits(delta, kDeltaBits);
    mLastRecordTick = std::max(mLastRecordTick, updateCount);
}

bool DemoStream::WriteRecord(const DemoRecord& r) {
    // All checks come before the first bit is written, so a refused record leaves the stream as it
    // was.
    if (r.isShort ? (r.type != kDemoShortMove && r.type != kDemoShortButton) : !IsKnownLongType(r.type)) return false;
    if (!r.isShort && r.type == kDemoHttpResult && r.bytes.size() > kMaxText) return false;
    // Lengths are int32 fields.
    if (r.bytes.size() > size_t(INT_MAX)) return false;

    WriteDemoTick(r.tick);
    mBuffer.WriteBits(r.isShort ? 1 : 0, 1);
    if (r.isShort) {
        mBuffer.WriteBits(r.type, 1);
        if (r.type == kDemoShortMove) {
            mBuffer.WriteBits(r.a, 6);
            mBuffer.WriteBits(r.b, 6);
        } else {
            mBuffer.WriteBits(r.a != 0 ? 1 : 0, 1);
            mBuffer.WriteBits(r.b, 3);
        }
        return true;
    }
    mBuffer.WriteBits(r.type, kLongTypeBits);
    const int length = int(r.bytes.size());
    switch (r.type) {
    case kDemoPointerAt:
        // The clamp keeps a far position's sign within 12 bits: x = 3000 is written as 2047.
        mBuffer.WriteBits(std::clamp(r.a, kMinPointer, kMaxPointer), 12);
        mBuffer.WriteBits(std::clamp(r.b, kMinPointer, kMaxPointer), 12);
        break;
    case kDemoActivate:
    case kDemoSettingWrite:
        mBuffer.WriteBits(r.a != 0 ? 1 : 0, 1);
        break;
    case kDemoMinimize:
        mBuffer.WriteByte(r.a != 0 ? 1 : 0);
        break;
    case kDemoKeyDown:
    case kDemoKeyUp:
    case kDemoChar:
    case kDemoWheel:
        mBuffer.WriteBits(r.a, 8);
        break;
    case kDemoSettingRead:
        mBuffer.WriteBits(r.a != 0 ? 1 : 0, 1);
        // Only a found value carries its type, count and bytes, and the reader reads them only
        // after a 1 bit.
        if (r.a != 0) {
            mBuffer.WriteInt32(r.b);
            mBuffer.WriteInt32(length);
            mBuffer.WriteBytes(r.bytes.data(), length);
        }
        break;
    case kDemoFileRead:
        mBuffer.WriteBits(r.a != 0 ? 1 : 0, 1);
        if (r.a != 0) {
            mBuffer.WriteInt32(length);
            mBuffer.WriteBytes(r.bytes.data(), length);
        }
        break;
    case kDemoHttpResult:
        mBuffer.WriteInt32(r.a);
        // The result code keeps its low 8 bits. The content goes through the Buffer's string
        // writer, whose length the reader takes back as two bytes, low first.
        mBuffer.WriteByte(uint8_t(r.b));
        mBuffer.WriteString(r.bytes);
        break;
    case kDemoBuffer:
        mBuffer.WriteInt32(length);
        mBuffer.WriteBytes(r.bytes.data(), length);
        break;
    case kDemoDisplay:
        mBuffer.WriteByte(r.a != 0 ? 1 : 0);
        // The rate is clamped to 1..255 because the reader refuses 0: 0 is written as 1, and 300
        // as 255.
        mBuffer.WriteByte(uint8_t(std::clamp(r.b, 1, 255)));
        break;
    default:  // records without payload
        break;
    }
    return true;
}

std::string DemoStream::Bytes() const {
    const uint8_t* p = mBuffer.GetData();
    return p ? std::string(reinterpret_cast<const char*>(p), size_t(mBuffer.GetDataLen())) : std::string();
}

void DemoStream::Clear() {
    mBuffer.Clear();
    // The tick base must go back to 0 because deltas are counted from it when writing and when
    // reading.
    mLastRecordTick = 0;
    mDamaged = false;
}

// ---------------------------------------------------------------- reading

void DemoStream::StartReading(const std::string& data) {
    Clear();
    // Only the first INT_MAX/8 bytes are taken, so the bit length still fits an int. Longer data
    // is marked damaged at once and yields no record.
    mBuffer.SetData(data.data(), int(std::min(data.size(), size_t(INT_MAX / 8))));
    mDamaged = data.size() > size_t(INT_MAX / 8);
}

bool DemoStream::Fail() {
    mDamaged = true;
    return false;
}

bool DemoStream::BitsLeft(int64_t bits) const {
    // The comparison runs in 64 bits, so a large byte count times 8 cannot overflow. A negative
    // request is refused.
    return bits >= 0 && int64_t(mBuffer.GetBitLength()) - mBuffer.GetReadPos() >= bits;
}

bool DemoStream::ReadByteString(int count, std::string& out) {
    if (count < 0 || !BitsLeft(int64_t(count) * 8)) return Fail();
    out.resize(size_t(count));
    if (count > 0) mBuffer.ReadBytes(&out[0], count);
    return true;
}

bool DemoStream::ReadRecord(DemoRecord& out) {
    if (mDamaged) return false;
    for (;;) {
        // Every record takes at least 10 bits (a long record without payload: 4+1+5), so fewer
        // than 8 bits left can only be the padding of the last byte.
        const int left = mBuffer.GetBitLength() - mBuffer.GetReadPos();
        if (left < 8) {
            // The padding of the last byte is zero; anything else is a record cut short.
            if (left <= 0 || mBuffer.ReadBits(left, false) == 0) return false;
            return Fail();
        }
        if (!BitsLeft(kDeltaBits + 1)) return Fail();
        // The sum is taken in 64 bits so that a tick past INT_MAX is caught before the cast.
        const int64_t tick = int64_t(mLastRecordTick) + mBuffer.ReadBits(kDeltaBits, false);
        if (tick > INT_MAX) return Fail();
        DemoRecord r;
        r.tick = int(tick);
        r.isShort = mBuffer.ReadBits(1, false) != 0;
        const int typeBits = r.isShort ? 1 : kLongTypeBits;
        if (!BitsLeft(typeBits)) return Fail();
        r.type = mBuffer.ReadBits(typeBits, false);
        // ReadPayload only returns false; a failure here is what marks the stream damaged.
        if (!ReadPayload(r)) return Fail();
        // Fillers move the base too, which is how a long gap is rebuilt from steps of 15.
        mLastRecordTick = r.tick;
        if (!r.isShort && r.type == kDemoFiller) continue;
        out = std::move(r);
        return true;
    }
}

bool DemoStream::ReadPayload(DemoRecord& r) {
    Buffer& in = mBuffer;
    if (r.isShort) {
        if (r.type == kDemoShortMove) {
            if (!BitsLeft(12)) return false;
            r.a = in.ReadBits(6, true);
            r.b = in.ReadBits(6, true);
            return true;
        }
        if (!BitsLeft(4)) return false;
        r.a = in.ReadBits(1, false);
        r.b = in.ReadBits(3, true);
        return IsClickCode(r.b);
    }
    switch (r.type) {
    case kDemoPointerAt:
        if (!BitsLeft(24)) return false;
        r.a = in.ReadBits(12, true);
        r.b = in.ReadBits(12, true);
        return true;
    case kDemoActivate:
    case kDemoSettingWrite:
        if (!BitsLeft(1)) return false;
        r.a = in.ReadBits(1, false);
        return true;
    case kDemoMinimize:
        if (!BitsLeft(8)) return false;
        r.a = in.ReadByte();
        return r.a <= 1;
    case kDemoKeyDown:
    case kDemoKeyUp:
    case kDemoChar:
        if (!BitsLeft(8)) return false;
        r.a = in.ReadBits(8, false);
        return true;
    case kDemoWheel:
        if (!BitsLeft(8)) return false;
        r.a = in.ReadBits(8, true);
        return true;
    case kDemoClose:
    case kDemoPointerEnter:
    case kDemoPointerLeave:
    case kDemoLoadingDone:
    case kDemoFiller:
        return true;
    case kDemoSettingRead: {
        if (!BitsLeft(1)) return false;
        r.a = in.ReadBits(1, false);
        if (r.a == 0) return true;
        // The 64 bits cover both int32 fields. The value type is checked only after both are read,
        // and the bytes are checked in ReadByteString.
        if (!BitsLeft(64)) return false;
        r.b = in.ReadInt32();
        const int count = in.ReadInt32();
        if (r.b != kDemoSettingString && r.b != kDemoSettingBinary && r.b != kDemoSettingDword) return false;
        // A DWORD value must be exactly 4 bytes. String and binary values may have any count that
        // is still left in the stream.
        if (r.b == kDemoSettingDword && count != 4) return false;
        return ReadByteString(count, r.bytes);
    }
    case kDemoFileRead:
        if (!BitsLeft(1)) return false;
        r.a = in.ReadBits(1, false);
        if (r.a == 0) return true;
        if (!BitsLeft(32)) return false;
        return ReadByteString(in.ReadInt32(), r.bytes);
    case kDemoHttpResult: {
        if (!BitsLeft(32 + 8 + 16)) return false;
        r.a = in.ReadInt32();
        r.b = in.ReadByte();
        const unsigned lo = in.ReadByte();
        const unsigned hi = in.ReadByte();
        // The length is two bytes, low first, read back as signed 16 bits. A length of 32768 or
        // more turns negative and fails in ReadByteString.
        return ReadByteString(int16_t(uint16_t(lo | (hi << 8))), r.bytes);
    }
    case kDemoBuffer:
        if (!BitsLeft(32)) return false;
        return ReadByteString(in.ReadInt32(), r.bytes);
    case kDemoDisplay:
        if (!BitsLeft(16)) return false;
        r.a = in.ReadByte();
        r.b = in.ReadByte();
        return r.a <= 1 && r.b != 0;
    default:
        return false;
    }
}

// Reading happens on a separate stream, so the caller's stream is untouched. lastTick gets the
// tick base where reading stopped, fillers included, even when the stream is damaged.
bool DemoStream::CheckStream(const std::string& data, int* lastTick) {
    DemoStream stream;
    stream.StartReading(data);
    DemoRecord record;
    while (stream.ReadRecord(record)) {
    }
    if (lastTick) *lastTick = stream.mLastRecordTick;
    return !stream.Damaged();
}

}  // namespace Brisk

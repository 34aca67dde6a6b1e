/*
 * Converts a demo file between its bytes and a DemoFile. Parse moves bounded ByteReaders through
 * the header, the optional checksum trailer (version 3), the product version, the marker block
 * (version 2 on) and the demo length, and keeps what is left as the stream; each failure ends in
 * the invalid-file text or the other-product text. Serialize assembles the same layout with
 * Buffer, always at the current version, then appends the stream and a CRC-32 over everything
 * before it.
 */
#include "engine/app/DemoFile.h"

#include <algorithm>
#include <climits>

#include "engine/base/Buffer.h"
#include "platform/Checksum.h"

namespace Brisk {

const char* const DemoFile::kInvalid = "Invalid demo file.";
const char* const DemoFile::kOtherProduct = "This demo file appears to be for '";

namespace {

// Little-endian fields from a byte string, never past its end.
class ByteReader {
public:
    // Reads stop at `end`, not at the string's size; a read with too few bytes left returns false
    // and does not move the position.
    ByteReader(const std::string& bytes, size_t start, size_t end) : mBytes(bytes), mPos(start), mEnd(end) {}
    size_t Left() const { return mEnd - mPos; }
    size_t Pos() const { return mPos; }
    bool AtEnd() const { return mPos >= mEnd; }
    bool Uint32(uint32_t& v) {
        if (Left() < 4) return false;
        v = 0;
        // Little-endian: bytes 78 EF BE 42 give 0x42BEEF78.
        for (unsigned i = 0; i < 4; ++i) v |= uint32_t(uint8_t(mBytes[mPos + i])) << (8 * i);
        mPos += 4;
        return true;
    }
    bool Int32(int& v) {
        uint32_t u = 0;
        if (!Uint32(u)) return false;
        // Values of 2^31 and above come out negative, which the callers' checks for values below
        // zero catch.
        v = int(u);
        return true;
    }
    bool Uint16(unsigned& v) {
        if (Left() < 2) return false;
        v = unsigned(uint8_t(mBytes[mPos])) | unsigned(uint8_t(mBytes[mPos + 1])) << 8;
        mPos += 2;
        return true;
    }
    bool Text(size_t n, std::string& out) {
        if (Left() < n) return false;
        out.assign(mBytes, mPos, n);
        mPos += n;
        return true;
    }

private:
    const std::string& mBytes;
    size_t mPos;
    size_t mEnd;
};

constexpr size_t kChecksumSize = 4;

bool Invalid(std::string& error) {
    error = DemoFile::kInvalid;
    return false;
}

}  // namespace

bool DemoFile::Parse(const std::string& bytes, const std::string& expectedVersion, DemoFile& out,
                     std::string& error) {
    // Reset first so nothing from an earlier parse remains; on failure `out` can still hold the
    // fields read before the error.
    out = DemoFile();
    ByteReader head(bytes, 0, bytes.size());
    uint32_t magic = 0;
    if (!head.Uint32(magic) || magic != kMagic) return Invalid(error);
    // Version 1 lacks the marker block; later versions are formats this
    // program does not know.
    if (!head.Int32(out.version) || out.version < 1 || out.version > kVersion) return Invalid(error);
    size_t end = bytes.size();
    if (out.version >= 3) {
        // Magic and version were already read, so this ensures the trailer starts after them and
        // does not overlap them.
        if (end < kChecksumSize + 8) return Invalid(error);
        end -= kChecksumSize;
        ByteReader trailer(bytes, end, bytes.size());
        uint32_t checksum = 0;
        // The trailer reader holds exactly four bytes, so this read always succeeds.
        trailer.Uint32(checksum);
        if (checksum != platform::Crc32(bytes.data(), end)) return Invalid(error);
    }
    // The main reader continues after magic and version and stops before the checksum, so the
    // trailer is never taken as stream.
    ByteReader in(bytes, head.Pos(), end);
    unsigned textLength = 0;
    if (!in.Uint32(out.seed) || !in.Uint16(textLength) || !in.Text(textLength, out.productVersion))
        return Invalid(error);
    // Only the first bytes of the version text count; the rest is passed
    // over, so that the fields after it are read from their place.
    if (out.productVersion.size() > kMaxProductVersion) out.productVersion.resize(kMaxProductVersion);
    if (out.productVersion != expectedVersion) {
        error = kOtherProduct + out.productVersion + "'";
        return false;
    }

    if (out.version >= 2) {
        int blockLength = 0;
        if (!in.Int32(blockLength)) return Invalid(error);
        // The demo length and at least one stream byte must follow the block.
        if (blockLength < 0 || size_t(blockLength) >= in.Left()) return Invalid(error);
        // A separate reader confined to the block reads the markers while `in` skips the whole
        // block, so bytes left in the block after the markers are ignored.
        ByteReader block(bytes, in.Pos(), in.Pos() + size_t(blockLength));
        std::string skipped;
        in.Text(size_t(blockLength), skipped);
        int count = 0;
        if (!block.Int32(count) || count < 0) return Invalid(error);
        for (int i = 0; i < count && !block.AtEnd(); ++i) {
            DemoMarker marker;
            unsigned nameLength = 0;
            // Names are written with a 16-bit length that is read back signed.
            if (!block.Uint16(nameLength) || nameLength > 0x7FFF || !block.Text(nameLength, marker.name) ||
                !block.Int32(marker.updateCount))
                return Invalid(error);
            out.markers.push_back(std::move(marker));
        }
        // The loop also stops at the end of the block, so a count larger than the markers that fit
        // (3 announced, 2 present) is refused here.
        if (out.markers.size() < size_t(count)) return Invalid(error);
    }

    // Stopping at the end right after the demo length means a file with an empty stream is
    // refused.
    if (!in.Int32(out.demoLength) || out.demoLength < 0 || in.AtEnd()) return Invalid(error);
    // Stream positions are counted in bits in an int.
    if (in.Left() > size_t(INT_MAX / 8)) return Invalid(error);
    in.Text(in.Left(), out.stream);
    return true;
}

std::string DemoFile::Serialize() const {
    Buffer file;
    file.WriteInt32(int(kMagic));
    file.WriteInt32(kVersion);
    file.WriteInt32(int(seed));
    // The length is capped at 65535 and written low byte first, the order Uint16 reads back.
    const size_t textLength = std::min<size_t>(productVersion.size(), 0xFFFF);
    file.WriteByte(uint8_t(textLength & 0xFF));
    file.WriteByte(uint8_t(textLength >> 8));
    file.WriteBytes(productVersion.data(), int(textLength));

    Buffer block;
    block.WriteInt32(int(markers.size()));
    for (const DemoMarker& marker : markers) {
        block.WriteString(marker.name.substr(0, Buffer::kMaxStringLength));
        block.WriteInt32(marker.updateCount);
    }
    // The length prefix lets Parse skip the block as a unit.
    file.WriteInt32(block.GetDataLen());
    file.WriteBytes(block.GetData(), block.GetDataLen());
    file.WriteInt32(demoLength);

    std::string bytes(reinterpret_cast<const char*>(file.GetData()), size_t(file.GetDataLen()));
    bytes += stream;
    const uint32_t checksum = platform::Crc32(bytes.data(), bytes.size());
    // The checksum goes out low byte first, matching the trailer read in Parse.
    for (unsigned i = 0; i < kChecksumSize; ++i) bytes.push_back(char(uint8_t(checksum >> (8 * i))));
    return bytes;
}

}  // namespace Brisk

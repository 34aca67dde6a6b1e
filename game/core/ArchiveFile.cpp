/*
 * Builds and takes apart the header that goes in front of each archive file. SealArchive writes
 * the header with a zero checksum, appends the archive and any attachment, then fills the checksum
 * in. UnsealArchive checks the magic, the checksum, the version and the lengths in that order
 * before it copies anything out. Both sides share the fixed header offsets and FileChecksum, so a
 * change to the layout must keep the two in step.
 */
#include "game/core/ArchiveFile.h"

#include <cstdint>
#include <cstring>

#include <sys/stat.h>

#include "platform/Checksum.h"

namespace k7 {

namespace {

constexpr char kMagic[8] = {'Z', 'E', 'L', 'Q', 'A', 'R', 'C', '\x1A'};
// Raised with every class version raised in an archive (see ArchiveFile.h):
// an older game then tells the newer game's files from damaged ones.
constexpr uint32_t kFormatVersion = 1;
// Header offsets: the version sits at 8, the checksum at 12, and the two 8-byte lengths at 16 and
// 24, which ends the header at 32.
constexpr size_t kVersionAt = 8;
constexpr size_t kChecksumAt = 12;
constexpr size_t kLengthsAt = 16;
constexpr size_t kHeaderSize = 32;
// An all-ones attachment length means there is no attachment, which keeps it apart from an empty
// attachment of length 0.
constexpr uint64_t kNoAttachment = ~uint64_t(0);

// Writes the low byte first; for example, 0x0102 written as 4 bytes gives 02 01 00 00.
void PutLittleEndian(std::string& out, uint64_t value, unsigned bytes) {
    for (unsigned i = 0; i < bytes; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
}

// Callers must keep `at + bytes` within `in`; UnsealArchive ensures this by checking the size
// against kHeaderSize first.
uint64_t GetLittleEndian(const std::string& in, size_t at, unsigned bytes) {
    uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) value |= uint64_t(uint8_t(in[at + i])) << (8 * i);
    return value;
}

// The checksum covers the whole file but the checksum field itself.
uint32_t FileChecksum(const std::string& file) {
    // Covers bytes 0 to 11, then byte 16 to the end, and the second call takes the first call's
    // result, so bytes 12 to 15 are left out.
    const uint32_t head = platform::Crc32(file.data(), kChecksumAt);
    return platform::Crc32(file.data() + kLengthsAt, file.size() - kLengthsAt, head);
}

}  // namespace

std::string SealArchive(const std::string& archive, const std::optional<std::string>& attachment) {
    std::string file(kMagic, sizeof kMagic);
    file.reserve(kHeaderSize + archive.size() + (attachment ? attachment->size() : 0));
    PutLittleEndian(file, kFormatVersion, 4);
    // Because the checksum skips these four bytes, this placeholder's value does not affect the
    // checksum written at 584.
    PutLittleEndian(file, 0, 4);  // the checksum, once the rest is there
    PutLittleEndian(file, archive.size(), 8);
    PutLittleEndian(file, attachment ? uint64_t(attachment->size()) : kNoAttachment, 8);
    file += archive;
    if (attachment) file += *attachment;
    const uint32_t checksum = FileChecksum(file);
    for (unsigned i = 0; i < 4; ++i) file[kChecksumAt + i] = char(uint8_t(checksum >> (8 * i)));
    return file;
}

bool IsSealed(const std::string& file) {
    return file.size() >= sizeof kMagic && std::memcmp(file.data(), kMagic, sizeof kMagic) == 0;
}

bool IsRegularFileAt(const std::string& dataPath) {
    struct stat st;
    const std::string path = platform::FilePath(dataPath);
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool UnsealArchive(const std::string& file, std::string& archive, std::optional<std::string>& attachment,
                   std::string& error, bool* newer) {
    attachment.reset();
    if (newer) *newer = false;
    // A file without the magic is passed through whole as the archive, unchecked, and no error is
    // set.
    if (!IsSealed(file)) {
        archive = file;
        return true;
    }
    if (file.size() < kHeaderSize) {
        error = "the file is cut short";
        return false;
    }
    const uint32_t version = uint32_t(GetLittleEndian(file, kVersionAt, 4));
    const uint64_t archiveLength = GetLittleEndian(file, kLengthsAt, 8);
    const uint64_t attachmentLength = GetLittleEndian(file, kLengthsAt + 8, 8);
    const uint64_t body = file.size() - kHeaderSize;
    // The lengths are checked first, so that a file cut short is named as
    // such; a bit flipped in a length is found by the checksum too.
    const bool lengthsFit = archiveLength <= body && (attachmentLength == kNoAttachment
                                                          ? archiveLength == body
                                                          : attachmentLength == body - archiveLength);
    // The checksum is checked before the version, so `*newer` is set only for a file that is
    // whole. The lengths are judged first only to pick the message; for example, a 40-byte file
    // with A = 8 and no attachment fits.
    if (FileChecksum(file) != uint32_t(GetLittleEndian(file, kChecksumAt, 4))) {
        error = lengthsFit ? "the file is damaged: its checksum does not match its content"
                           : "the file is cut short or damaged: its size does not match its header";
        return false;
    }
    if (version != kFormatVersion) {
        if (newer) *newer = version > kFormatVersion;
        error = "the file was written by another version of the game (format " + std::to_string(version) + ")";
        return false;
    }
    if (!lengthsFit) {
        error = "the file's size does not match its header";
        return false;
    }
    // The lengths passed lengthsFit, so both copies lie within the file; the attachment takes
    // everything after the archive.
    archive.assign(file, kHeaderSize, size_t(archiveLength));
    if (attachmentLength != kNoAttachment) attachment.emplace(file, kHeaderSize + size_t(archiveLength));
    return true;
}

bool WriteSealedFile(const std::string& dataPath, const std::string& archive,
                     const std::optional<std::string>& attachment, std::string* error) {
    return platform::WriteFileAtomically(platform::FilePath(dataPath), SealArchive(archive, attachment), error);
}

}  // namespace k7

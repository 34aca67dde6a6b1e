#pragma once
// Whole files of the game's binary archives (profiles and high scores, players,
// saved games): written through a temporary file renamed over the old one, read
// into the caller's temporaries so that a damaged file never leaves half-read
// state. Files are read with Brisk::ArchiveReader, which bounds every length
// and count by the bytes left in the file.
//
// Each file carries a header of our own in front of the archive library's
// bytes, so that honest damage (a file cut short, flipped bits, a block
// overwritten, a file of another kind) is found before the library sees a
// byte:
//
//   magic "ZELQARC" 0x1A (8 bytes) | format version (uint32, 1)
//   | CRC-32 of every byte of the file but these four (uint32)
//   | archive length A (uint64) | attachment length B (uint64; all ones: none)
//   | the archive (A bytes) | the attachment (B bytes)
//
// All integers little-endian; the file ends right after the attachment. The
// attachment is a text kept in one unit with the archive (a saved game's
// script state). A file that does not start with the magic was written before
// the header existed: it is read as the archive alone, unchecked.
#include <cstddef>
#include <exception>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/base/ArchiveReader.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataPath.h"

namespace k7 {

// The largest file of each kind that is read; anything larger is damage. A
// saved game of the shipped game is some 25 KB, "saves\state" grows by a
// few hundred bytes a player and a queued score.
constexpr size_t kMaxSavedGameBytes = size_t(32) << 20;
constexpr size_t kMaxStateFileBytes = size_t(16) << 20;
constexpr size_t kMaxPlayerFileBytes = size_t(1) << 20;

enum class ArchiveReadResult { Read, Missing, Damaged };

// A file's bytes: the header, `archive`, and `attachment` when there is one.
std::string SealArchive(const std::string& archive, const std::optional<std::string>& attachment);

// Takes a file's bytes apart. False, with the reason in `error`, when the file
// has the header but does not match it. A file without the magic is the
// archive alone.
bool UnsealArchive(const std::string& file, std::string& archive, std::optional<std::string>& attachment,
                   std::string& error);

// Runs `write(archive)` on a new archive; its bytes go to `bytes`. False, with
// the reason in `*error`, when writing threw.
template <class Write>
bool BuildArchive(Write&& write, std::string& bytes, std::string* error = nullptr) {
    std::ostringstream out;
    try {
        Brisk::ArchiveWriter archive(out);
        write(archive);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    bytes = out.str();
    return true;
}

// Replaces the file (a data path) with `archive` and `attachment` under the
// header. False, with the reason in `*error`, when the file's folder does not
// exist or the file cannot be written; the old file is then as it was.
bool WriteSealedFile(const std::string& dataPath, const std::string& archive,
                     const std::optional<std::string>& attachment, std::string* error = nullptr);

// BuildArchive, then WriteSealedFile without an attachment.
template <class Write>
bool WriteArchiveFile(const std::string& dataPath, Write&& write, std::string* error = nullptr) {
    std::string archive;
    return BuildArchive(std::forward<Write>(write), archive, error) &&
           WriteSealedFile(dataPath, archive, std::nullopt, error);
}

// Runs `read(archive)` on the file's archive. Missing when no such file exists;
// Damaged, with the reason in `*error`, when what stands there is no regular
// file, is larger than `maxBytes`, cannot be read, does not match its header
// or is not a whole archive of what `read` expects. The file's attachment
// goes to `*attachment` (none for a file without one).
template <class Read>
ArchiveReadResult ReadArchiveFile(const std::string& dataPath, size_t maxBytes, Read&& read,
                                  std::string* error = nullptr, std::optional<std::string>* attachment = nullptr) {
    std::string bytes, why;
    switch (platform::ReadRegularFile(dataPath, maxBytes, bytes, &why)) {
    case platform::FileRead::Missing: return ArchiveReadResult::Missing;
    case platform::FileRead::Read: break;
    default:
        if (error) *error = why;
        return ArchiveReadResult::Damaged;
    }
    std::string archive;
    std::optional<std::string> attached;
    if (!UnsealArchive(bytes, archive, attached, why)) {
        if (error) *error = why;
        return ArchiveReadResult::Damaged;
    }
    bytes.clear();
    std::istringstream in(archive);
    try {
        Brisk::ArchiveReader reader(in);
        try {
            read(reader);
            // A file of another kind can read as the start of this one; what
            // it leaves over gives it away.
            if (in.peek() != std::char_traits<char>::eof())
                throw std::runtime_error("bytes are left over after the end of the archive");
        } catch (...) {
            reader.DeleteUnownedObjects();
            throw;
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return ArchiveReadResult::Damaged;
    }
    if (attachment) *attachment = std::move(attached);
    return ArchiveReadResult::Read;
}

}  // namespace k7

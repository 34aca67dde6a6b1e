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
#include "game/core/DamagedFile.h"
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
// has the header but does not match it; `*newer` tells whether it is whole
// (its checksum matches) and of a format newer than this game's. A file
// without the magic is the archive alone.
bool UnsealArchive(const std::string& file, std::string& archive, std::optional<std::string>& attachment,
                   std::string& error, bool* newer = nullptr);

// Whether the file's bytes start with the header's magic.
bool IsSealed(const std::string& file);

// Whether a regular file stands at the data path (a link followed).
bool IsRegularFileAt(const std::string& dataPath);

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

// Runs `read(archive)` on the bytes of an archive (without the header): the
// reading of ReadArchiveFile, for an archive that is not on disk (a save
// read back before it is written). False, with the reason in `*error`, when
// `read` throws or bytes are left over after it; the objects the reader made
// and nobody took are let go.
template <class Read>
bool ReadArchiveBytes(const std::string& archive, Read&& read, std::string* error = nullptr) {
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
        return false;
    }
    return true;
}

// Runs `read(archive)` on the file's archive. Missing when no such file exists;
// Damaged, with the reason in `*error`, when what stands there is no regular
// file, is larger than `maxBytes`, cannot be read, does not match its header
// or is not a whole archive of what `read` expects. The file's attachment
// goes to `*attachment` (none for a file without one). `*fault` tells the
// player's side of a refusal: a file that cannot be read as a file, a
// damaged one, or one a newer game wrote. Newer is known only from the
// header: a file whose checksum shows it whole and whose format is newer
// than this game's. A class version beyond this game's inside the archive
// is damage: a whole file of another kind reads as such just as well (a
// later game that adds a field to an archived class raises the format too).
template <class Read>
ArchiveReadResult ReadArchiveFile(const std::string& dataPath, size_t maxBytes, Read&& read,
                                  std::string* error = nullptr, std::optional<std::string>* attachment = nullptr,
                                  FileFault* fault = nullptr) {
    auto refuse = [&](const std::string& why, FileFault kind) {
        if (error) *error = why;
        if (fault) *fault = kind;
        return ArchiveReadResult::Damaged;
    };
    std::string bytes, why;
    switch (platform::ReadRegularFile(dataPath, maxBytes, bytes, &why)) {
    case platform::FileRead::Missing: return ArchiveReadResult::Missing;
    case platform::FileRead::Read: break;
    case platform::FileRead::Refused:
        return refuse(why, IsRegularFileAt(dataPath) ? FileFault::Damaged : FileFault::Unreadable);
    default: return refuse(why, FileFault::Unreadable);
    }
    std::string archive;
    std::optional<std::string> attached;
    bool newer = false;
    if (!UnsealArchive(bytes, archive, attached, why, &newer))
        return refuse(why, newer ? FileFault::TooNew : FileFault::Damaged);
    bytes.clear();
    if (!ReadArchiveBytes(archive, std::forward<Read>(read), &why)) return refuse(why, FileFault::Damaged);
    if (attachment) *attachment = std::move(attached);
    return ArchiveReadResult::Read;
}

}  // namespace k7

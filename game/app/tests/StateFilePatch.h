#pragma once
// A file of players and high scores that the game's writer cannot make (two
// players on one save number, more players than the game keeps): written by
// the writer, then one run of bytes of its archive changed, under a header
// made anew, so that the reader sees a whole file of that content.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "game/core/ArchiveFile.h"
#include "platform/DataPath.h"

namespace gametest {

// The archive inside the file at `path` (empty when it cannot be read).
inline std::string StateArchive(const std::string& path) {
    std::string bytes, archive, error;
    std::optional<std::string> attachment;
    if (!platform::ReadWholeFile(path, bytes) || !k7::UnsealArchive(bytes, archive, attachment, error)) return "";
    return archive;
}

// Replaces the one place of `from` in the archive of the file at `path` (a
// file-system path) with `to`.
inline ::testing::AssertionResult PatchStateFile(const std::string& path, const std::string& from,
                                                 const std::string& to) {
    std::string bytes, archive, error;
    std::optional<std::string> attachment;
    if (!platform::ReadWholeFile(path, bytes)) return ::testing::AssertionFailure() << "no file " << path;
    if (!k7::UnsealArchive(bytes, archive, attachment, error)) return ::testing::AssertionFailure() << error;
    const size_t at = archive.find(from);
    if (at == std::string::npos || archive.find(from, at + 1) != std::string::npos)
        return ::testing::AssertionFailure() << "the bytes to change are not in the file once";
    archive.replace(at, from.size(), to);
    if (!k7::WriteSealedFile(path, archive, attachment, &error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess();
}

// A number as the archive holds it: a count in eight bytes, an int in four.
inline std::string ArchivedNumber(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
    return out;
}
inline std::string ArchivedInt(int32_t value) { return ArchivedNumber(uint32_t(value), 4); }
inline std::string ArchivedCount(uint64_t value) { return ArchivedNumber(value, 8); }

// A text as the archive holds it: its length in eight bytes, then its bytes.
inline std::string ArchivedText(const std::string& text) { return ArchivedCount(text.size()) + text; }

}  // namespace gametest

#pragma once
// Whole files of the game's binary archives (profiles, players, saved games):
// written through a temporary file renamed over the old one, read into the
// caller's temporaries so that a damaged file never leaves half-read state.
// Files are read with Brisk::ArchiveReader, which bounds every length and
// count by the bytes left in the file.

#include <cstdio>
#include <exception>
#include <sstream>
#include <string>

#include "engine/base/ArchiveReader.h"
#include "platform/AtomicFileWriter.h"
#include "platform/DataPath.h"

namespace k7 {

enum class ArchiveReadResult { Read, Missing, Damaged };

// Runs `write(archive)` on a new archive and replaces the file (a data path)
// with it. False, with the reason in `*error`, when the file's folder does not
// exist or the file cannot be written.
template <class Write>
bool WriteArchiveFile(const std::string& dataPath, Write&& write, std::string* error = nullptr) {
    std::ostringstream out;
    try {
        Brisk::ArchiveWriter archive(out);
        write(archive);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    return platform::WriteFileAtomically(platform::FilePath(dataPath), out.str(), error);
}

// Runs `read(archive)` on the file's archive. Missing when no such file exists;
// Damaged, with the reason in `*error`, when it cannot be read or is not a
// whole archive of what `read` expects.
template <class Read>
ArchiveReadResult ReadArchiveFile(const std::string& dataPath, Read&& read, std::string* error = nullptr) {
    if (!platform::PathExists(dataPath)) return ArchiveReadResult::Missing;
    std::string bytes;
    if (!platform::ReadWholeFile(dataPath, bytes)) {
        if (error) *error = "the file cannot be read";
        return ArchiveReadResult::Damaged;
    }
    std::istringstream in(bytes);
    try {
        Brisk::ArchiveReader archive(in);
        try {
            read(archive);
        } catch (...) {
            archive.DeleteUnownedObjects();
            throw;
        }
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return ArchiveReadResult::Damaged;
    }
    return ArchiveReadResult::Read;
}

// Renames a damaged file (a file-system path) to the first free name of
// "<path>.damaged", "<path>.damaged-2", ..., so that it is neither read
// again nor written over. The new name; empty when the rename failed.
inline std::string SetDamagedFileAside(const std::string& path) {
    std::string name = path + ".damaged";
    for (int n = 2; platform::PathExists(name); ++n) name = path + ".damaged-" + std::to_string(n);
    return std::rename(path.c_str(), name.c_str()) == 0 ? name : std::string();
}

}  // namespace k7

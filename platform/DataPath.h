#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace platform {

// The one funnel from a path as data and code write it ("scripts\init.lua",
// "properties/constants.xml") to a path on this file system: every "\" becomes
// "/", and where the path does not exist as written, a case-insensitive match
// of its components is used. Among names that differ only in case the one
// written exactly comes first, then the others in byte order; a folder chosen
// so must hold the rest of the path, else the next twin is tried, so the same
// tree gives the same file on every file system. Components that match
// nothing are kept as given, so a path of a file still to be created comes
// back usable. A path holding a zero byte names no file: it gives an empty
// path, which every file call refuses. Every file access of the program goes
// through here.
std::string FilePath(const std::string& dataPath);

// fopen through FilePath; null (errno EINVAL) for a path holding a zero byte.
FILE* OpenFile(const std::string& dataPath, const char* mode);

// What ReadRegularFile found.
enum class FileRead {
    Read,     // the whole file is in `out`
    Missing,  // nothing stands at the path
    Refused,  // something stands there that is no file of its kind: not a
              // regular file (a folder, a FIFO, a device, a symbolic link that
              // leads back to itself) or larger than allowed
    Failed,   // a file is there but could not be read (no permission, an input error)
};

// Reads a whole regular file (through FilePath) of at most `maxBytes` bytes
// into `out` (left empty unless Read). What is not a regular file is refused
// without being read and without waiting: a FIFO or a device never blocks the
// caller and never floods it. `*error` says why anything but Read came back.
FileRead ReadRegularFile(const std::string& dataPath, size_t maxBytes, std::string& out,
                         std::string* error = nullptr);

// The bound of ReadWholeFile: no file the program reads whole comes near it.
constexpr size_t kMaxWholeFileBytes = size_t(256) << 20;

// ReadRegularFile with kMaxWholeFileBytes; false, with `out` empty, when the
// file cannot be read whole.
bool ReadWholeFile(const std::string& dataPath, std::string& out);

// True when the path names an existing file or folder (through FilePath), or
// a symbolic link that leads back to itself (something stands there that
// reading refuses).
bool PathExists(const std::string& dataPath);

}  // namespace platform

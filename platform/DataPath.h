#pragma once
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

// Reads a whole file (through FilePath) into `out`; false, with `out` empty,
// when it cannot be opened or read.
bool ReadWholeFile(const std::string& dataPath, std::string& out);

// True when the path names an existing file or folder (through FilePath).
bool PathExists(const std::string& dataPath);

}  // namespace platform

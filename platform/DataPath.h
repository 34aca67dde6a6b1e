#pragma once
#include <cstdio>
#include <string>

namespace platform {

// The one funnel from a path as data and code write it ("scripts\init.lua",
// "properties/constants.xml") to a path on this file system: every "\" becomes
// "/", and where a component does not exist under its exact name, a
// case-insensitive match in the same folder is used. Components that match
// nothing are kept as given, so a path of a file still to be created comes
// back usable. Every file access of the program goes through here.
std::string FilePath(const std::string& dataPath);

// fopen through FilePath.
FILE* OpenFile(const std::string& dataPath, const char* mode);

// Reads a whole file (through FilePath) into `out`; false, with `out` empty,
// when it cannot be opened or read.
bool ReadWholeFile(const std::string& dataPath, std::string& out);

// True when the path names an existing file or folder (through FilePath).
bool PathExists(const std::string& dataPath);

}  // namespace platform

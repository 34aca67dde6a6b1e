#pragma once
// The check that the data files in "properties" are the ones the game was
// shipped with: every file there but the string table "strings.xml" (any case)
// must have its checksum recorded in the signature file "xml.sig", an ini file
// with one key per file name in section [crc] and the checksum as a decimal
// integer (read as a 32-bit pattern, so "4294967295" and "-1" are the same).
// Sub-folders are not checked; every other entry is, a link to nothing too.
// Without a "properties" folder nothing is checked.
//
// The checksum is the table-driven reflected CRC-32 of polynomial 0xEDB88320
// with the register starting at 0 and no final inversion ("abc" gives
// 0xCA6598D0, no bytes give 0).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace k7 {

// The checksum of `length` bytes, continuing from `crc` (0 to start).
uint32_t Crc32Update(size_t length, const void* bytes, uint32_t crc = 0);

// The largest data file the check reads: the shipped ones are a few KiB.
constexpr size_t kMaxDataFileBytes = size_t(16) << 20;

// Checks one file (a data path) against the expected checksum. Only a regular
// file is read, without waiting (a FIFO or a device is never opened for
// reading, so it cannot stall the start), and only up to kMaxDataFileBytes.
// Each failure prints one line without a line end to standard output:
//   crc: file not found "<path>"            nothing there, or no regular file
//   crc: file "<path>" was not read properly   too large, or a read error
//   crc: "<path>" file crc is not valid
bool CheckFileCrc(const std::string& path, uint32_t expected);

// The names of the files the check covers in a folder (a data path), sorted,
// so that "the first failing file" is the same on every file system.
std::vector<std::string> ListCheckedDataFiles(const std::string& folder);

// Checks every covered file of `gameFolder` + "properties" against
// `gameFolder` + `signatureFile`; stops at the first failing file. The game
// folder is empty for the working directory, else ends with a separator.
bool DataFilesIntact(const std::string& signatureFile, const std::string& gameFolder = "");

// The check as the game runs it before its window opens: when a file fails,
// the box "Some files are modified or missing. Game will not run. Try to
// re-install the game." captioned "Error!" is shown, then `onFailure` runs
// (the application fires Lua "shutdown" when loading has finished and shuts
// the engine down). Returns whether the files passed.
extern const char* const kDataCheckFailedText;
bool CheckDataFiles(const std::string& signatureFile, const std::function<void()>& onFailure,
                    const std::string& gameFolder = "");

// The text of a signature file for the files of `gameFolder` + "properties"
// as they are now (the build writes it into the staged game folder); false,
// with the reason in `error`, when a file cannot be read.
bool MakeSignatureText(const std::string& gameFolder, std::string& text, std::string& error);

}  // namespace k7

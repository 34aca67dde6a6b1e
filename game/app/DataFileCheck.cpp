/*
 * Verifies the shipped data files by computing each file's CRC-32 and comparing it with the value
 * recorded in an ini signature file, and can also write such a signature text.
 * ListCheckedDataFiles picks and sorts the names, CheckFileCrc reads one file within a size limit
 * and reports failures on standard output, and DataFilesIntact walks the list until the first
 * mismatch. CheckDataFiles adds an error box and a failure callback; MakeSignatureText walks the
 * same list, so its output covers exactly what the check reads.
 */
#include "game/app/DataFileCheck.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/AsciiText.h"
#include "platform/DataPath.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

namespace k7 {

const char* const kDataCheckFailedText =
    "Some files are modified or missing. Game will not run. Try to re-install the game.";

namespace {

// The 256-entry lookup table is built once, on first use, by a function-local static initializer
// and shared by every later call.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void Print(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

const char* const kPropertiesFolder = "properties";

}  // namespace

uint32_t Crc32Update(size_t length, const void* bytes, uint32_t crc) {
    const auto& table = CrcTable();
    const auto* p = static_cast<const unsigned char*>(bytes);
    // Each byte selects a table entry by the low eight bits of the register xor the byte; the
    // register shifts right by eight and is mixed with that entry, so feeding data in pieces gives
    // the same result as one call.
    for (size_t i = 0; i < length; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

bool CheckFileCrc(const std::string& path, uint32_t expected) {
    std::string bytes;
    const platform::FileRead read = platform::ReadRegularFile(path, kMaxDataFileBytes, bytes);
    if (read != platform::FileRead::Read) {
        // What is not a regular file (a folder, a FIFO, a device, a link to
        // nothing) is no data file: it is not found. A regular file that is
        // too large, or that failed while it was read, was not read properly.
        struct stat st;
        const std::string file = platform::FilePath(path);
        // A path that resolves to an empty real path counts as not regular.
        const bool regular = !file.empty() && ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (read == platform::FileRead::Missing || !regular)
            Print("crc: file not found \"" + path + "\"");
        else
            Print("crc: file \"" + path + "\" was not read properly");
        return false;
    }
    const uint32_t crc = Crc32Update(bytes.size(), bytes.data());
    if (crc != expected) Print("crc: \"" + path + "\" file crc is not valid");
    return crc == expected;
}

std::vector<std::string> ListCheckedDataFiles(const std::string& folder) {
    std::vector<std::string> names;
    const std::string dir = platform::FilePath(folder);
    DIR* d = ::opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        // Only folders are passed over: an entry that cannot be looked at
        // (a link to nothing) is listed, and its check finds no file.
        struct stat st;
        // This also skips "." and "..", which are folders.
        if (::stat((dir + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        if (platform::EqualsNoCaseAscii(name, "strings.xml")) continue;
        names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

bool DataFilesIntact(const std::string& signatureFile, const std::string& gameFolder) {
    platform::IniFile signatures;
    signatures.Load(gameFolder + signatureFile);
    for (const std::string& name : ListCheckedDataFiles(gameFolder + kPropertiesFolder)) {
        // A name with no recorded key is expected to have checksum 0.
        const auto expected = uint32_t(signatures.GetInt("crc", name, 0));
        if (!CheckFileCrc(gameFolder + kPropertiesFolder + "\\" + name, expected)) return false;
    }
    return true;
}

bool CheckDataFiles(const std::string& signatureFile, const std::function<void()>& onFailure,
                    const std::string& gameFolder) {
    if (DataFilesIntact(signatureFile, gameFolder)) return true;
    platform::ShowMessageBox({kDataCheckFailedText, "Error!", platform::BoxButtons::Ok, platform::BoxIcon::Error});
    // The callback is optional; an empty one is skipped after the box closes.
    if (onFailure) onFailure();
    return false;
}

bool MakeSignatureText(const std::string& gameFolder, std::string& text, std::string& error) {
    // Lines end in CR LF, each "name=checksum" with the checksum written as an unsigned decimal;
    // on an unreadable file the text is left partial.
    text = "[crc]\r\n";
    for (const std::string& name : ListCheckedDataFiles(gameFolder + kPropertiesFolder)) {
        const std::string path = gameFolder + kPropertiesFolder + "/" + name;
        std::string bytes;
        if (platform::ReadRegularFile(path, kMaxDataFileBytes, bytes) != platform::FileRead::Read) {
            error = "cannot read " + path;
            return false;
        }
        text += name + "=" + std::to_string(Crc32Update(bytes.size(), bytes.data())) + "\r\n";
    }
    return true;
}

}  // namespace k7

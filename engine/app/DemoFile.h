#pragma once
// The ".dmo" file: a header, the marker list and the record stream.
//
//   magic 0x42BEEF78 (int32) | format version (int32, 2) | random seed (int32)
//   | length n of the product version text (16 bits) | the text (n bytes, of
//     which at most the first 255 are read back)
//   | byte length m of the marker block (int32) | the marker block (m bytes)
//   | demo length: the update count when the file was written (int32)
//   | the record stream | CRC-32 of every byte before it (uint32, version 3)
//
// All integers little-endian. The marker block holds the marker count
// (int32) and per marker its name (16-bit length and bytes) and update count
// (int32). Version 1 files have no marker block; in versions 1 and 2 the
// stream runs to the end of the file. Version 3 ends with the checksum, so
// that a file cut short or damaged is refused before it plays rather than
// played on without its input.
#include <cstdint>
#include <string>
#include <vector>

namespace Brisk {

struct DemoMarker {
    std::string name;
    int updateCount = 0;
    bool operator==(const DemoMarker& o) const { return name == o.name && updateCount == o.updateCount; }
};

class DemoFile {
public:
    static constexpr uint32_t kMagic = 0x42BEEF78;
    static constexpr int kVersion = 3;
    // The bytes of the product version text that are read back.
    static constexpr size_t kMaxProductVersion = 255;
    // Error texts of Parse.
    static const char* const kInvalid;       // "Invalid demo file."
    static const char* const kOtherProduct;  // "This demo file appears to be for '"

    int version = kVersion;
    uint32_t seed = 0;
    std::string productVersion;
    std::vector<DemoMarker> markers;
    int demoLength = 0;
    std::string stream;

    // Reads a whole file's bytes. The product version must equal `expectedVersion`.
    // False with the error text ("Invalid demo file." or "This demo file
    // appears to be for '<version>'") when the file cannot be used. Only the
    // header and the marker list are checked here, not the stream.
    static bool Parse(const std::string& bytes, const std::string& expectedVersion, DemoFile& out,
                      std::string& error);
    // The file's bytes (always the current version).
    std::string Serialize() const;
};

}  // namespace Brisk

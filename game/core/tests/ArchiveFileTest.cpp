// The header of the game's archive files: every byte of a sealed file is
// checked, a file of another format is refused with its format, and a file
// whose archive reads as the start of what is expected but goes on is
// refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/core/ArchiveFile.h"
#include "game/core/CPlayer.h"
#include "platform/Checksum.h"
#include "platform/DataPath.h"
#include "platform/testing/TempFolder.h"

namespace {

using k7::ArchiveReadResult;

// The file as a game of another format would write it: the format field
// (after the 8-byte magic) set to `format` and the checksum made to match.
std::string WithFormat(std::string file, uint32_t format) {
    for (unsigned i = 0; i < 4; ++i) file[8 + i] = char(uint8_t(format >> (8 * i)));
    const uint32_t crc = platform::Crc32(file.data() + 16, file.size() - 16, platform::Crc32(file.data(), 12));
    for (unsigned i = 0; i < 4; ++i) file[12 + i] = char(uint8_t(crc >> (8 * i)));
    return file;
}

struct Sealed {
    const char* name;
    std::string archive;
    std::optional<std::string> attachment;
};

const std::vector<Sealed> kFiles = {
    {"an empty archive", "", std::nullopt},
    {"an archive", "serialization::archive and its bytes", std::nullopt},
    {"an empty attachment", "archive", std::string()},
    {"an attachment", "archive", std::string("stripes_filled=2\ndiscards=1\n")},
};

// A change of any one byte, the last one and those of the header included,
// is refused.
TEST(ArchiveFile, AChangeOfAnyOneByteIsRefused) {
    for (const Sealed& f : kFiles) {
        SCOPED_TRACE(f.name);
        const std::string file = k7::SealArchive(f.archive, f.attachment);
        std::string archive, error;
        std::optional<std::string> attachment;
        ASSERT_TRUE(k7::UnsealArchive(file, archive, attachment, error)) << error;
        EXPECT_EQ(archive, f.archive);
        EXPECT_EQ(attachment, f.attachment);
        // From the format on: a changed magic makes the file an archive
        // without a header.
        for (size_t at = 8; at < file.size(); ++at) {
            for (const uint8_t change : {0x01, 0x80, 0xFF}) {
                std::string changed = file;
                changed[at] = char(changed[at] ^ change);
                error.clear();
                EXPECT_FALSE(k7::UnsealArchive(changed, archive, attachment, error))
                    << "byte " << at << " of " << file.size() << " changed by " << int(change) << " was taken";
                EXPECT_NE(error, "");
            }
        }
    }
}

// A file of a format this game does not know is refused with its format,
// whether it is read by itself or as a player file.
TEST(ArchiveFile, AFileOfAnotherFormatIsRefusedWithItsFormat) {
    platform::TempFolder dir("archive_file_");
    const std::string player = dir.Path().string() + "/player";
    ASSERT_TRUE(k7::CPlayer().Save(player));
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(player, bytes));
    for (const uint32_t format : {0u, 2u, 0xFFFFFFFFu}) {
        const std::string reason =
            "the file was written by another version of the game (format " + std::to_string(format) + ")";
        for (const Sealed& f : kFiles) {
            std::string archive, error;
            std::optional<std::string> attachment;
            EXPECT_FALSE(k7::UnsealArchive(WithFormat(k7::SealArchive(f.archive, f.attachment), format), archive,
                                           attachment, error))
                << f.name << ", format " << format;
            EXPECT_EQ(error, reason) << f.name;
        }
        dir.Write("player", WithFormat(bytes, format));
        k7::CPlayer read;
        read.SetLevel(9);
        try {
            read.Load(player);
            ADD_FAILURE() << "a player file of format " << format << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(read.GetLevel(), 9);
        std::filesystem::remove(player + ".damaged");
    }
}

// An archive that reads whole as what the reader expects and then goes on
// is of another kind: refused, with the objects read so far dropped.
TEST(ArchiveFile, BytesLeftOverAfterWhatIsReadAreRefused) {
    platform::TempFolder dir("archive_file_");
    const std::string file = dir.Path().string() + "/two";
    ASSERT_TRUE(k7::WriteArchiveFile(file, [](Brisk::ArchiveWriter& ar) {
        const int32_t first = 7, second = 8;
        ar << first << second;
    }));
    int32_t read = 0;
    std::string error;
    EXPECT_EQ(k7::ReadArchiveFile(file, 1024, [&](Brisk::ArchiveReader& ar) { ar >> read; }, &error),
              ArchiveReadResult::Damaged);
    EXPECT_EQ(error, "bytes are left over after the end of the archive");
    int32_t second = 0;
    EXPECT_EQ(k7::ReadArchiveFile(file, 1024, [&](Brisk::ArchiveReader& ar) { ar >> read >> second; }, &error),
              ArchiveReadResult::Read);
    EXPECT_EQ(second, 8);
}

}  // namespace

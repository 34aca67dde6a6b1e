/*
 * Tests SettingsStore, which holds values of type dword, string or binary under
 * backslash-separated keys whose names ignore case, and keeps them in a text file. The writers
 * change only memory; Save writes the whole store through a temporary file and a rename, and Load
 * reads it back. The tests cover the text format, hand-edited files, and files that are damaged,
 * too large or not regular files, which are moved aside under a ".damaged-" name with one warning.
 * They also cover failing saves and the default file's place under the config folder. Failures
 * that depend on the user's rights are injected through SetFileCalls.
 */
#include "platform/SettingsStore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/FileSizeLimit.h"
#include "platform/testing/StaleTemporary.h"

namespace fs = std::filesystem;
using platform::SettingsStore;
using Type = SettingsStore::Type;

namespace {

// The backslash separates a key from its subkeys; the tests build subkeys by appending to this
// key.
const char kKey[] = "Veltrane Studio\\Zelq";
// The bound on the file's size as the messages give it.
const std::string kBound = std::to_string(SettingsStore::kMaxFileSize >> 10);

// Reads the raw bytes; a file that cannot be opened gives "", so a removed file reads as empty.
std::string ReadSettingsFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Binary mode writes the text exactly as given, CR and zero bytes included, so damaged contents
// reach the disk unchanged.
void WriteSettingsFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

// Each of these builders sets the type and the one field that type uses.
SettingsStore::Value Dword(uint32_t n) {
    SettingsStore::Value v;
    v.type = Type::Dword;
    v.dword = n;
    return v;
}
SettingsStore::Value Text(const std::string& s) {
    SettingsStore::Value v;
    v.type = Type::String;
    v.text = s;
    return v;
}
SettingsStore::Value Bytes(const std::vector<uint8_t>& b) {
    SettingsStore::Value v;
    v.type = Type::Binary;
    v.bytes = b;
    return v;
}

class SettingsStoreTest : public ::testing::Test {
protected:
    // The folder name holds the process id and the test's name, so separate tests and runs do not
    // share a folder; anything left from an earlier run is removed first.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("settings-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = (dir / "settings.ini").string();
    }
    // Owner rights are added back so that remove_all can enter and delete the folder even if its
    // mode was changed; the error_code keeps a failed cleanup from throwing.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // Every entry of the folder but the settings file itself.
    std::vector<std::string> OtherFiles() const {
        std::vector<std::string> names;
        // The tests use this to check that no temporary or set-aside file remains beside the
        // settings file.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename() != "settings.ini") names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir;
    std::string file;
};

TEST_F(SettingsStoreTest, EveryTypeSurvivesTheFile) {
    // A binary value holding every byte value from 0 to 255.
    std::vector<uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<uint8_t>(i));
    struct Case {
        std::string key, name;
        SettingsStore::Value value;
    } cases[] = {
        {kKey, "MusicVolume", Dword(85)},
        {kKey, "Zero", Dword(0)},
        {kKey, "Max", Dword(0xFFFFFFFFu)},
        {kKey, "Empty", Text("")},
        {kKey, "DemoJumpTime", Text("1:30")},
        {kKey, "WithZero", Text(std::string("Not enough video memory.\0", 25))},
        {kKey, "Awkward", Text("quote\" back\\slash\nline\r\ttab ; # = [x] \\x41")},
        {kKey, "HighBytes", Text("caf\xE9 \x80\xFF")},
        {kKey, "Blanks", Text("  around  ")},
        {kKey, "NoBytes", Bytes({})},
        {"Veltrane Studio\\Zelq\\Test3D", "DisplayGUID", Bytes(all)},
        // Names that would break a naive line format.
        {kKey, "a=b", Dword(1)},
        {kKey, "[not a key]", Dword(2)},
        {kKey, "#not a comment", Dword(3)},
        {kKey, " padded ", Dword(4)},
        {kKey, "100%", Dword(5)},
        {kKey, "new\nline", Dword(6)},
        {"odd]key=[x", "v", Dword(7)},
        {"", "AtRoot", Dword(8)},
        {kKey, "", Text("the key's default value")},
    };
    // All cases go into one store and one Save, so a single file must hold every awkward name: one
    // with "=", brackets, a leading "#", blanks, "%" or a line break, a key at the root and an
    // empty value name.
    SettingsStore out(file);
    for (const Case& c : cases) out.WriteValue(c.key, c.name, c.value);
    ASSERT_TRUE(out.Save());

    // The file is plain ASCII text, one line per entry.
    for (char c : ReadSettingsFile(file))
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "byte " << int(static_cast<unsigned char>(c));

    // The file held only printable ASCII and LF, so zero bytes, high bytes and line breaks in
    // strings and names must have been escaped on the way out and restored here.
    SettingsStore in(file);
    ASSERT_TRUE(in.Load());
    for (const Case& c : cases) {
        SettingsStore::Value v;
        ASSERT_TRUE(in.ReadValue(c.key, c.name, v)) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
    uint32_t n = 0;
    std::string s;
    std::vector<uint8_t> b;
    EXPECT_TRUE(in.ReadDword(kKey, "MusicVolume", n));
    EXPECT_EQ(n, 85u);
    EXPECT_TRUE(in.ReadString(kKey, "WithZero", s));
    // The zero byte inside the string is kept, so its length is 25, not the 24 before the zero.
    EXPECT_EQ(s.size(), 25u);
    EXPECT_TRUE(in.ReadBinary("Veltrane Studio\\Zelq\\Test3D", "DisplayGUID", b));
    EXPECT_EQ(b, all);
    // A successful Save leaves no temporary file behind.
    EXPECT_TRUE(OtherFiles().empty()) << "temporary file left behind";
}

TEST_F(SettingsStoreTest, FileFormatIsReadableText) {
    SettingsStore s(file);
    s.WriteDword(kKey, "MusicVolume", 85);
    s.WriteString(kKey + std::string("\\Test3D"), "RuntimeError", std::string("Lost\0", 5));
    s.WriteBinary(kKey + std::string("\\Test3D"), "DisplayGUID", {0x00, 0xAB, 0x10});
    ASSERT_TRUE(s.Save());
    // Each key is a bracketed header after an empty line, and each value is "name = type:value".
    // Values are sorted by name (DisplayGUID comes before RuntimeError although written later),
    // binary is lower-case hex and a zero byte in a string is written as \x00.
    EXPECT_THAT(ReadSettingsFile(file), ::testing::HasSubstr("\n[Veltrane Studio\\Zelq]\n"
                                                     "MusicVolume = dword:85\n"
                                                     "\n[Veltrane Studio\\Zelq\\Test3D]\n"
                                                     "DisplayGUID = binary:00ab10\n"
                                                     "RuntimeError = string:\"Lost\\x00\"\n"));
}

TEST_F(SettingsStoreTest, HandEditedFileIsAccepted) {
    // CRLF endings, comments starting with # or ;, empty lines and blanks around headers, names
    // and "=" are all accepted.
    WriteSettingsFile(file,
              "\xEF\xBB\xBF# edited by hand\r\n"
              "; another comment\r\n"
              "\r\n"
              "  [ Veltrane Studio\\Zelq ]  \r\n"
              "  MusicVolume=dword:37  \r\n"
              "Title   =   string:\"a b\"\r\n");
    SettingsStore s(file);
    ASSERT_TRUE(s.Load());
    uint32_t n = 0;
    std::string t;
    EXPECT_TRUE(s.ReadDword(kKey, "MusicVolume", n));
    EXPECT_EQ(n, 37u);
    EXPECT_TRUE(s.ReadString(kKey, "Title", t));
    EXPECT_EQ(t, "a b");
}

TEST_F(SettingsStoreTest, NamesIgnoreCaseAndKeepTheirFirstSpelling) {
    SettingsStore s(file);
    s.WriteDword(kKey, "MusicVolume", 10);
    // A trailing backslash and a change of case still name the same key and value, so this
    // overwrites the value 10.
    s.WriteDword("VELTRANE STUDIO\\zelq\\", "MUSICVOLUME", 20);  // the same value
    uint32_t n = 0;
    // A doubled backslash counts as one separator.
    EXPECT_TRUE(s.ReadDword("veltrane studio\\\\ZELQ", "musicvolume", n));
    EXPECT_EQ(n, 20u);
    ASSERT_TRUE(s.Save());
    std::string text = ReadSettingsFile(file);
    // The file keeps the spelling of the first write with the value of the last.
    EXPECT_THAT(text, ::testing::HasSubstr("[Veltrane Studio\\Zelq]\nMusicVolume = dword:20\n"));
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("MUSICVOLUME")));
}

TEST_F(SettingsStoreTest, ValueOfAnotherTypeIsNotRead) {
    SettingsStore s(file);
    s.WriteString(kKey, "ScreenMode", "1");
    s.WriteDword(kKey, "Name", 1);
    uint32_t n = 77;
    std::string t = "keep";
    std::vector<uint8_t> b{9};
    // A read of the wrong type, a missing name or a missing key returns false and leaves its
    // output untouched, as the checks after these show.
    EXPECT_FALSE(s.ReadDword(kKey, "ScreenMode", n));
    EXPECT_FALSE(s.ReadString(kKey, "Name", t));
    EXPECT_FALSE(s.ReadBinary(kKey, "Name", b));
    EXPECT_FALSE(s.ReadDword(kKey, "Missing", n));
    EXPECT_FALSE(s.ReadDword("Other", "ScreenMode", n));
    EXPECT_EQ(n, 77u);
    EXPECT_EQ(t, "keep");
    EXPECT_EQ(b, std::vector<uint8_t>{9});
}

TEST_F(SettingsStoreTest, KeysAndValuesAreDeleted) {
    SettingsStore s(file);
    s.WriteDword(kKey, "Is3D", 1);
    s.WriteDword("Veltrane Studio\\Zelq\\Test3D", "Version", 2);
    // This sibling's name only extends the key's name; it is no subkey, so deleting the key must
    // leave it.
    s.WriteDword("Veltrane Studio\\Zelqx", "Other", 3);  // a sibling with a common prefix
    s.CreateKey("Veltrane Studio\\Zelq\\Empty");
    // A key counts as present when a deeper key lies below it, but a mere prefix of a name, such
    // as "Zel", does not.
    EXPECT_TRUE(s.HasKey("veltrane studio"));  // a key above existing ones
    EXPECT_TRUE(s.HasKey("Veltrane Studio\\Zelq\\Empty"));
    EXPECT_FALSE(s.HasKey("Veltrane Studio\\Zel"));

    // Deletion ignores case; the second delete finds nothing and returns false.
    EXPECT_TRUE(s.DeleteValue(kKey, "IS3D"));
    EXPECT_FALSE(s.DeleteValue(kKey, "Is3D"));
    EXPECT_TRUE(s.HasKey(kKey));  // a key outlives its last value

    ASSERT_TRUE(s.Save());
    SettingsStore again(file);
    ASSERT_TRUE(again.Load());
    EXPECT_TRUE(again.HasKey("Veltrane Studio\\Zelq\\Empty"));  // empty keys persist

    // The key goes together with all its subkeys.
    again.DeleteKey("VELTRANE STUDIO\\ZELQ");
    EXPECT_FALSE(again.HasKey(kKey));
    EXPECT_FALSE(again.HasKey("Veltrane Studio\\Zelq\\Test3D"));
    uint32_t n = 0;
    EXPECT_TRUE(again.ReadDword("Veltrane Studio\\Zelqx", "Other", n));
}

TEST_F(SettingsStoreTest, MissingFileLoadsEmptyAndQuietly) {
    // The value written before Load is dropped: Load replaces the contents even when the file is
    // missing.
    SettingsStore s(file);
    s.WriteDword(kKey, "Old", 1);
    ::testing::internal::CaptureStderr();
    // A missing file is not damage, so there is no warning and nothing is set aside.
    EXPECT_FALSE(s.Load());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(s.HasKey(kKey));
    EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(SettingsStoreTest, DamagedFileIsKeptAsideWithOneWarning) {
    // Each text is damaged in one way: no "=", a value before any header, a bad or out-of-range
    // dword, a missing type, an unclosed string or unknown escape, bad or odd-length hex, an
    // unclosed header, a malformed name, or control bytes after good lines.
    const std::string damaged[] = {
        "[Veltrane Studio\\Zelq]\nMusicVolume dword:85\n",       // no "="
        "MusicVolume = dword:85\n",                              // before any key
        "[Veltrane Studio\\Zelq]\nMusicVolume = dword:abc\n",    // not a number
        "[Veltrane Studio\\Zelq]\nMusicVolume = dword:4294967296\n",
        "[Veltrane Studio\\Zelq]\nMusicVolume = 85\n",           // no type
        "[Veltrane Studio\\Zelq]\nT = string:\"unterminated\n",
        "[Veltrane Studio\\Zelq]\nT = string:\"bad \\q escape\"\n",
        "[Veltrane Studio\\Zelq]\nB = binary:0g\n",
        "[Veltrane Studio\\Zelq]\nB = binary:abc\n",
        "[Veltrane Studio\\Zelq\nX = dword:1\n",                   // header not closed
        "[Veltrane Studio\\Zelq]\nbad%zz = dword:1\n",
        "[Veltrane Studio\\Zelq]\nX = dword:1\n" + std::string("\0\x01\x02 junk", 8),
    };
    for (const std::string& content : damaged) {
        SCOPED_TRACE(content);
        WriteSettingsFile(file, content);

        SettingsStore s(file);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(s.Load());
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_THAT(err, ::testing::StartsWith("Warning: the settings file \"" + file + "\" is damaged"));
        // Each damaged file gives exactly one line of warning.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(s.HasKey(kKey));  // goes on empty

        // The damaged file is kept, byte for byte, where the warning says.
        std::string aside = s.SetAsideFile();
        ASSERT_FALSE(aside.empty());
        EXPECT_THAT(err, ::testing::HasSubstr("\"" + aside + "\""));
        EXPECT_THAT(aside, ::testing::StartsWith(file + ".damaged-"));
        EXPECT_EQ(ReadSettingsFile(aside), content);
        EXPECT_FALSE(fs::exists(file));

        // Saving the defaults does not touch it.
        s.WriteDword(kKey, "MusicVolume", 85);
        EXPECT_TRUE(s.Save());
        EXPECT_EQ(ReadSettingsFile(aside), content);
        fs::remove(aside);
    }
}

// A file larger than any settings file is set aside as a damaged one is,
// with the same one warning, and never read nor written over: a file of
// tens of megabytes would be read again at every access. One at the bound
// is read. The size is made of a comment line of zero bytes (a sparse
// file), behind values that read well.
TEST_F(SettingsStoreTest, FileLargerThanTheBoundIsSetAsideUnread) {
    // The trailing "#" opens a comment that resize_file fills with zero bytes up to the size, so
    // the cases differ only in size.
    const std::string head = "[Veltrane Studio\\Zelq]\nMusicVolume = dword:85\n#";
    const struct {
        uint64_t size;
        bool read;
    } cases[] = {
        {SettingsStore::kMaxFileSize, true},
        {SettingsStore::kMaxFileSize + 1, false},
        {60000000, false},  // 60 MB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        WriteSettingsFile(file, head);
        fs::resize_file(file, c.size);
        SettingsStore s(file);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(s.Load(), c.read);
        const std::string err = ::testing::internal::GetCapturedStderr();
        uint32_t n = 0;
        EXPECT_EQ(s.ReadDword(kKey, "MusicVolume", n), c.read);
        if (c.read) {
            EXPECT_EQ(err, "");
            EXPECT_TRUE(s.SetAsideFile().empty());
            fs::remove(file);
            continue;
        }
        EXPECT_EQ(err, "Warning: the settings file \"" + file + "\" is damaged (it is larger than " + kBound +
                           " KiB, which no settings file reaches); it was kept as \"" + s.SetAsideFile() +
                           "\" and the default settings are used.\n");
        ASSERT_FALSE(s.SetAsideFile().empty());
        // The set-aside file keeps its full size, both here and after the Save below.
        EXPECT_EQ(fs::file_size(s.SetAsideFile()), c.size);
        EXPECT_FALSE(fs::exists(file));
        s.WriteDword(kKey, "MusicVolume", 40);
        EXPECT_TRUE(s.Save());
        EXPECT_EQ(fs::file_size(s.SetAsideFile()), c.size);
        fs::remove(s.SetAsideFile());
        fs::remove(file);
    }
}

// What the store writes, it reads: settings that would make a file past the
// bound are not saved, and the file on disk stays as it was.
TEST_F(SettingsStoreTest, SettingsPastTheBoundAreNotSaved) {
    SettingsStore s(file);
    s.WriteDword(kKey, "MusicVolume", 40);
    ASSERT_TRUE(s.Save());
    const std::string saved = ReadSettingsFile(file);
    // This one string alone makes the text exceed the bound, so Save fails and the file from the
    // first Save is kept.
    s.WriteString(kKey, "Long", std::string(SettingsStore::kMaxFileSize, 'x'));
    EXPECT_FALSE(s.Save());
    EXPECT_THAT(s.SaveError(), ::testing::HasSubstr("larger than " + kBound + " KiB"));
    EXPECT_EQ(ReadSettingsFile(file), saved);
    EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(SettingsStoreTest, SecondDamagedFileDoesNotReplaceTheFirst) {
    WriteSettingsFile(file, "first damaged");
    SettingsStore s(file);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(s.Load());
    std::string first = s.SetAsideFile();
    WriteSettingsFile(file, "second damaged");
    // The same store, loading a second damaged file, moves it aside under a new name, and the
    // first one stays as it was.
    EXPECT_FALSE(s.Load());
    ::testing::internal::GetCapturedStderr();
    std::string second = s.SetAsideFile();
    EXPECT_NE(first, second);
    EXPECT_EQ(ReadSettingsFile(first), "first damaged");
    EXPECT_EQ(ReadSettingsFile(second), "second damaged");
}

TEST_F(SettingsStoreTest, EntryThatIsNoFileIsSetAsideToo) {
    // A folder and a FIFO in the file's place are both moved aside whole; the FIFO must not block
    // Load.
    for (bool fifo : {false, true}) {
        if (fifo)
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);  // would block a plain open
        else
            fs::create_directories(fs::path(file) / "inner");
        SettingsStore s(file);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(s.Load());
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("not a regular file"));
        ASSERT_FALSE(s.SetAsideFile().empty());
        EXPECT_TRUE(fifo ? fs::is_fifo(s.SetAsideFile()) : fs::exists(fs::path(s.SetAsideFile()) / "inner"));
        s.WriteDword(kKey, "X", 1);
        EXPECT_TRUE(s.Save());
        fs::remove(file);
    }
}

TEST_F(SettingsStoreTest, InterruptedWriteLeavesTheOldValues) {
    SettingsStore s(file);
    s.WriteDword(kKey, "MusicVolume", 40);
    ASSERT_TRUE(s.Save());
    // What a write cut off before its rename leaves: a partial temporary file.
    WriteSettingsFile(file + ".tmp-Ab12Cd", "# Settings\n[Veltrane Studio\\Zelq]\nMusicVol");

    // The partial temporary file is neither read by Load nor removed by Save, as the check below
    // expects.
    SettingsStore after(file);
    ASSERT_TRUE(after.Load());
    uint32_t n = 0;
    EXPECT_TRUE(after.ReadDword(kKey, "MusicVolume", n));
    EXPECT_EQ(n, 40u);

    after.WriteDword(kKey, "MusicVolume", 41);
    ASSERT_TRUE(after.Save());
    EXPECT_THAT(OtherFiles(), ::testing::ElementsAre("settings.ini.tmp-Ab12Cd"));  // only the stale one
    SettingsStore last(file);
    ASSERT_TRUE(last.Load());
    EXPECT_TRUE(last.ReadDword(kKey, "MusicVolume", n));
    EXPECT_EQ(n, 41u);
}

TEST_F(SettingsStoreTest, SaveFailsWhereItCannotWrite) {
    WriteSettingsFile(dir / "plain", "x");
    // These paths lie under a regular file or in /proc, where no file can be created, and the
    // blocking file keeps its content.
    const std::string places[] = {
        (dir / "plain" / "settings.ini").string(),        // a file where the folder should be
        (dir / "plain" / "sub" / "settings.ini").string(),
        "/proc/settings.ini",                              // a folder nobody may write
    };
    for (const std::string& place : places) {
        SettingsStore s(place);
        s.WriteDword(kKey, "X", 1);
        EXPECT_FALSE(s.Save()) << place;
    }
    EXPECT_EQ(ReadSettingsFile(dir / "plain"), "x");
}

TEST_F(SettingsStoreTest, SaveFailsWhereTheFolderCannotBeMade) {
    // A plain file stands where the settings folder should be: no one, not even
    // root, can save there, and the failure is reported.
    WriteSettingsFile(dir / "blocker", "x");
    SettingsStore s((dir / "blocker" / "settings.ini").string());
    s.WriteDword(kKey, "X", 1);
    EXPECT_FALSE(s.Save());
    EXPECT_EQ(ReadSettingsFile(dir / "blocker"), "x");
}

// The failing calls are injected, so that these run alike for every user:
// root may write into read-only folders and read any file.
SettingsStore::FileCalls Failing(const char* which, int err) {
    // Only the named call is replaced, by one that sets errno to err and returns -1; the other
    // calls keep their defaults.
    SettingsStore::FileCalls calls;
    auto fail = [err] {
        errno = err;
        return -1;
    };
    if (std::string(which) == "open") calls.open = [fail](const char*, int) { return fail(); };
    if (std::string(which) == "rename") calls.rename = [fail](const char*, const char*) { return fail(); };
    return calls;
}

TEST_F(SettingsStoreTest, DamagedFileThatCannotBeSetAsideIsNeverWrittenOver) {
    WriteSettingsFile(file, "damaged");
    SettingsStore d(file);
    // Rename fails, so the damaged file cannot be moved aside: the store warns once, even across
    // two Loads, and then refuses to save over the file.
    d.SetFileCalls(Failing("rename", EROFS));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(d.Load());
    EXPECT_FALSE(d.Load());  // loaded again: no second warning
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::HasSubstr("could not be set aside (Read-only file system)"));
    EXPECT_THAT(err, ::testing::HasSubstr("will not be written over"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    d.WriteDword(kKey, "X", 2);
    EXPECT_FALSE(d.Save());
    EXPECT_THAT(d.SaveError(), ::testing::HasSubstr("not written over"));
    EXPECT_EQ(ReadSettingsFile(file), "damaged");
    EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(SettingsStoreTest, FileThatCannotBeReadIsLeftWhereItIs) {
    SettingsStore s(file);
    s.WriteDword(kKey, "MusicVolume", 40);
    ASSERT_TRUE(s.Save());
    const std::string saved = ReadSettingsFile(file);

    SettingsStore locked(file);
    // Open fails, so the file cannot be read: it is not treated as damaged, nothing is set aside,
    // and Save refuses to replace what it could not read.
    locked.SetFileCalls(Failing("open", EACCES));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(locked.Load());
    EXPECT_FALSE(locked.Load());
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, ::testing::HasSubstr("\"" + file + "\" cannot be read (Permission denied)"));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(locked.SetAsideFile().empty());  // not taken for damaged
    locked.WriteDword(kKey, "MusicVolume", 99);
    EXPECT_FALSE(locked.Save());
    EXPECT_THAT(locked.SaveError(), ::testing::HasSubstr("could not be read, so it is not written over"));
    EXPECT_EQ(ReadSettingsFile(file), saved);
    EXPECT_TRUE(OtherFiles().empty());
}

// A save past the file-size limit fails (instead of ending the program), says
// why, keeps the old file and leaves no temporary file.
TEST_F(SettingsStoreTest, FailedWriteKeepsTheOldFileAndRemovesItsTemporaryFile) {
    SettingsStore s(file);
    s.WriteDword(kKey, "X", 1);
    ASSERT_TRUE(s.Save());
    const std::string saved = ReadSettingsFile(file);
    // Runs the lambda under a 4096-byte file-size limit; its return value says whether Save failed
    // and gave "too large" as the reason.
    const platform::ChildEnd end = platform::RunUnderFileSizeLimit(4096, [&s] {
        s.WriteString(kKey, "Big", std::string(100000, 'x'));
        if (s.Save()) return 1;
        return s.SaveError().find("too large") != std::string::npos ? 0 : 2;
    });
    ASSERT_TRUE(end.exited) << end.text;
    EXPECT_EQ(end.code, 0) << "1: reported success, 2: no reason given, 3: no limit";
    EXPECT_EQ(ReadSettingsFile(file), saved);
    EXPECT_TRUE(OtherFiles().empty());
}

TEST_F(SettingsStoreTest, LeftoversOfStoppedSavesAreRemovedBesideTheWrittenFile) {
    fs::create_directories(dir / "real");
    fs::create_symlink(dir / "real" / "settings.ini", file);
    // Only a leftover with a name of the store's own form is removed, while
    // "settings.ini.tmp-Ab12Cd" stays; both sit beside the link's target, not beside the link.
    const std::string stale = platform::StaleTemporaryName("settings.ini");
    WriteSettingsFile(dir / "real" / stale, "stale");
    WriteSettingsFile(dir / "real" / "settings.ini.tmp-Ab12Cd", "not ours");
    SettingsStore s(file);
    EXPECT_EQ(s.RemoveStaleTemporaryFiles(), 1);
    EXPECT_FALSE(fs::exists(dir / "real" / stale));
    EXPECT_TRUE(fs::exists(dir / "real" / "settings.ini.tmp-Ab12Cd"));
}

TEST_F(SettingsStoreTest, SymbolicLinkIsWrittenThrough) {
    fs::create_directories(dir / "real");
    // After Save the path is still a link, and the new contents are found at its target.
    fs::create_symlink(dir / "real" / "settings.ini", file);
    SettingsStore s(file);
    s.WriteDword(kKey, "X", 5);
    ASSERT_TRUE(s.Save());
    EXPECT_TRUE(fs::is_symlink(file));
    SettingsStore r((dir / "real" / "settings.ini").string());
    uint32_t n = 0;
    ASSERT_TRUE(r.Load());
    EXPECT_TRUE(r.ReadDword(kKey, "X", n));
    EXPECT_EQ(n, 5u);
}

// Sets or clears an environment variable for the life of the object.
class EnvVar {
public:
    // The old value is kept so the destructor can restore it; a null value unsets the variable.
    EnvVar(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvVar() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // This keeps the pointer, not a copy, so the name must outlive the object; the tests pass
    // literals.
    const char* name_;
    bool had_;
    std::string old_;
};

TEST_F(SettingsStoreTest, DefaultFileFollowsTheConfigFolder) {
    // XDG_CONFIG_HOME is used only when it is an absolute path, with its trailing slashes dropped;
    // otherwise the file goes under HOME's .config. The key's backslashes become folders, and ".."
    // and empty parts are dropped.
    struct Case {
        const char* xdg;
        const char* key;
        std::string expect;
    } cases[] = {
        {"/cfg", kKey, "/cfg/Veltrane Studio/Zelq/settings.ini"},
        {"/cfg//", kKey, "/cfg/Veltrane Studio/Zelq/settings.ini"},
        {nullptr, kKey, "/home/p/.config/Veltrane Studio/Zelq/settings.ini"},
        {"", kKey, "/home/p/.config/Veltrane Studio/Zelq/settings.ini"},
        {"relative/cfg", kKey, "/home/p/.config/Veltrane Studio/Zelq/settings.ini"},
        {"/cfg", "Veltrane Studio\\..\\Zelq\\", "/cfg/Veltrane Studio/Zelq/settings.ini"},
    };
    EnvVar home("HOME", "/home/p");
    for (const Case& c : cases) {
        EnvVar xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(SettingsStore::DefaultFile(c.key), c.expect) << (c.xdg ? c.xdg : "(unset)");
    }

    // Save makes the folders.
    EnvVar xdg("XDG_CONFIG_HOME", (dir / "config").string().c_str());
    // The folders down to the file do not exist yet; Save creates them.
    SettingsStore s(SettingsStore::DefaultFile(kKey));
    s.WriteDword(kKey, "X", 1);
    ASSERT_TRUE(s.Save());
    EXPECT_TRUE(fs::is_regular_file(dir / "config" / "Veltrane Studio" / "Zelq" / "settings.ini"));
}

}  // namespace

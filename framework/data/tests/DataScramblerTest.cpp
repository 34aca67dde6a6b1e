/*
 * Tests the in-place byte scrambler and the whole-file crypt step built on it. The first test
 * checks ScrambleBytes and UnscrambleBytes on strings: the length is kept, the round trip restores
 * the text, special bytes pass unchanged and every other byte maps to a printable character that
 * needs no escaping in an XML attribute. The fixture writes XML into a temporary folder and reads
 * it back through a CDataTable, so a crypted file can be compared row by row with its plain
 * source. CryptDataFile is tested in both directions, and against inputs it must refuse with a
 * runtime_error naming the file and the reason.
 */
#include "framework/data/CDataTable.h"
#include "framework/data/DataScrambler.h"
#include "platform/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;
using wv::CDataTable;

namespace {

// The string is taken by value, so only the copy is scrambled in place and the caller's text stays
// plain.
std::string Scrambled(std::string s) {
    wv::ScrambleBytes(&s[0], s.size());
    return s;
}

std::string Unscrambled(std::string s) {
    wv::UnscrambleBytes(&s[0], s.size());
    return s;
}

TEST(DataScramblerTest, KeepsLengthAndStaysWithinAttributeSafeCharacters) {
    // Every printable character at many positions, blanks and bytes of the
    // upper half among them.
    std::string plain;
    // Four rounds of all printable ASCII let each character meet several key positions.
    for (int round = 0; round < 4; ++round)
        for (int c = ' '; c <= '~'; ++c) plain += char(c);
    // Appends a byte of the upper half, a blank, a tab and the XML-special characters; all of
    // these must come through unchanged.
    plain += "caf\xE9 \t<&\"'>";

    const std::string scrambled = Scrambled(plain);
    ASSERT_EQ(scrambled.size(), plain.size());
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(Unscrambled(scrambled), plain);
    for (size_t i = 0; i < plain.size(); ++i) {
        const unsigned char p = plain[i], s = scrambled[i];
        // Control bytes, blank, DEL and above, and the five characters XML escapes in attributes
        // form the set the scrambler leaves alone.
        const bool special = p <= ' ' || p >= 0x7F || p == '"' || p == '&' || p == '\'' || p == '<' || p == '>';
        if (special) {
            EXPECT_EQ(s, p) << "position " << i;  // passes unchanged
        } else {
            // Any other byte must land in the printable range and avoid those five, so scrambled
            // text can stand in an attribute as it is.
            EXPECT_TRUE(s > ' ' && s < 0x7F && s != '"' && s != '&' && s != '\'' && s != '<' && s != '>')
                << "position " << i << " gave " << int(s);
        }
    }
    // The key changes with the position: a run of one letter does not stay one.
    EXPECT_NE(Scrambled("aaaa"), std::string(4, Scrambled("a")[0]));
}

class CryptFileTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& xml) { return folder_.Write(name, xml); }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The rows of `path` as "text|name|price|note" lines.
    static std::string Rows(const std::string& path) {
        // Each column has a default, so a row without that attribute reads the default, as in
        // "default name" and the empty note of the second row below.
        CDataTable t;
        t.AddColumn("item", "name", "default name");
        t.AddColumn("item", "price", "0");
        t.AddColumn("item", "note", "");
        t.Load(path);
        std::string rows;
        for (int i = 0; i < t.GetRowCount("item"); ++i) {
            std::string name, price, note;
            t.GetRow("item", i, name, price, note);
            rows += t.GetRowText("item", i) + "|" + name + "|" + price + "|" + note + "\n";
        }
        return rows;
    }

    platform::TempFolder folder_{"crypt_test_"};
    const fs::path dir_ = folder_.Path();
};

TEST_F(CryptFileTest, ACryptedFileReadsBackAsThePlainOne) {
    const std::string plain = Write("plain.xml",
                                    "<?xml version='1.0'?>\n<data>\n"
                                    "  <item name='Golden Amulet' price='1250' note='x &lt; y &amp; &quot;z&quot;'>Row text</item>\n"
                                    "  <item price='-3'>Kept as is</item>\n"
                                    "  <other name='outside the declared tables'/>\n"
                                    "</data>\n");
    const std::string crypted = (dir_ / "crypted.xml").string();
    wv::CryptDataFile(plain, crypted, false);

    const std::string text = Read(crypted);
    EXPECT_NE(text.find("<crypted"), std::string::npos);
    // Attribute values are scrambled, so their plain text must not appear in the file, while
    // element text stays readable.
    EXPECT_EQ(text.find("Golden"), std::string::npos);  // values are hidden
    EXPECT_EQ(text.find("1250"), std::string::npos);
    EXPECT_NE(text.find("Row text"), std::string::npos);  // row texts are not

    // Loading must unscramble transparently: the crypted file gives the same rows as the plain
    // one.
    EXPECT_EQ(Rows(crypted), Rows(plain));
    EXPECT_EQ(Rows(plain),
              "Row text|Golden Amulet|1250|x < y & \"z\"\n"
              "Kept as is|default name|-3|\n");

    // And back: the plain values, without the marker.
    const std::string restored = (dir_ / "restored.xml").string();
    // True asks for unscrambling: the output carries plain values and loses the crypted marker.
    wv::CryptDataFile(crypted, restored, true);
    EXPECT_EQ(Read(restored).find("crypted"), std::string::npos);
    EXPECT_EQ(Rows(restored), Rows(plain));
}

TEST_F(CryptFileTest, RefusesFilesItCannotTransform) {
    const std::string plain = Write("plain.xml", "<data><item name='a'/></data>");
    // An empty crypted element inside data marks a file as already crypted.
    const std::string crypted = Write("crypted.xml", "<data><crypted/><item name='a'/></data>");
    const std::string out = (dir_ / "out.xml").string();
    struct Case {
        std::string in;
        bool unscramble;
        const char* why;
    } cases[] = {
        {crypted, false, "crypted already"},
        {plain, true, "not crypted"},
        {Write("nodata.xml", "<table/>"), false, "no 'data' element"},
        {Write("broken.xml", "<data>"), false, "not an XML document"},
        {(dir_ / "missing.xml").string(), false, "cannot be read"},
    };
    // Each case must throw; reaching ADD_FAILURE means the input was wrongly transformed.
    for (const Case& c : cases) {
        try {
            wv::CryptDataFile(c.in, out, c.unscramble);
            ADD_FAILURE() << c.in << " was transformed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.in), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
    // No refused input may leave an output file behind.
    EXPECT_FALSE(fs::exists(out));
}

}  // namespace

/*
 * Tests the XML reader by feeding it text, from memory or from a temporary file, and flattening
 * every element it returns into one string that is compared with an expected one. OpenText gives
 * the parser an in-memory stream. Describe renders one element as a type letter, its value and its
 * attributes in reading order. ReadAll calls ReadNextElement until it stops and appends the error
 * text when the parser failed. A table of named cases drives a parameterised test, and separate
 * tests cover section paths, CRLF input, the state after an error and opening files by path.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "engine/graphics/XMLParser.h"
#include "platform/testing/TempFolder.h"

namespace {

using Brisk::XMLElement;
using Brisk::XMLParser;

// Opens a parser on text held in memory.
void OpenText(XMLParser& parser, const std::string& text) {
    // fmemopen needs a buffer that outlives the stream; the parser owns the
    // stream, so the copy lives as long as the test's parser.
    static thread_local std::string keep;
    // Each call replaces the text, so only one parser per thread may read from memory at a time.
    keep = text;
    // Empty text gets no fmemopen buffer; the next line reads from /dev/null instead, which gives
    // an empty stream on POSIX systems.
    FILE* f = fmemopen(keep.empty() ? nullptr : &keep[0], keep.size(), "r");
    if (keep.empty()) f = std::fopen("/dev/null", "r");
    // ASSERT_TRUE only returns from this helper, so the calling test goes on with an unopened
    // parser after the failure is recorded.
    ASSERT_TRUE(parser.OpenStream(f, "mem.xml"));
}

std::string Describe(const XMLElement& e) {
    static const char* kTypes = "?SETIC";
    std::string s;
    s += kTypes[e.mType];
    s += "(" + e.mValue;
    // An instruction shows its text after "|". For example, "<?go?>" gives "I(go|)".
    if (e.mType == XMLElement::TYPE_INSTRUCTION) s += "|" + e.mInstruction;
    s += ")";
    // Attributes are printed in mAttributeOrder and looked up in the map. A repeated name
    // therefore appears twice, both times with its last value ("x=3,...,x=3"). at() throws if the
    // order names a key the map lacks.
    if (!e.mAttributeOrder.empty()) {
        s += "[";
        for (size_t i = 0; i < e.mAttributeOrder.size(); ++i) {
            if (i) s += ",";
            s += e.mAttributeOrder[i] + "=" + e.mAttributes.at(e.mAttributeOrder[i]);
        }
        s += "]";
    }
    return s;
}

// All elements of a text, blank-separated, then "!" + error text on failure.
std::string ReadAll(const std::string& text, int* line = nullptr, bool withSections = false) {
    XMLParser parser;
    OpenText(parser, text);
    std::string out;
    XMLElement e;
    // The guard stops after 1000 elements, so a parser that kept returning true could not hang the
    // test.
    for (int guard = 0; guard < 1000 && parser.ReadNextElement(e); ++guard) {
        if (!out.empty()) out += " ";
        out += Describe(e);
        if (withSections) out += "@" + e.mSection;
    }
    // A lone "!" when nothing was read; otherwise " !", which keeps the blank separator.
    if (parser.Failed()) out += (out.empty() ? "!" : " !") + parser.ErrorText();
    if (line) *line = parser.LineNumber();
    return out;
}

struct Case {
    const char* name;
    std::string input;
    std::string expected;
};

// This lets gtest name a failing parameter by its case name instead of dumping the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class XMLParserCases : public ::testing::TestWithParam<Case> {};

TEST_P(XMLParserCases, ReadsElements) {
    EXPECT_EQ(ReadAll(GetParam().input), GetParam().expected) << GetParam().name;
}

const Case kXmlCases[] = {
    {"white space only ends without error", " \n\t \r\n", ""},
    {"self-closing", "<a/>", "S(a) E(a)"},
    {"self-closing after blank", "<a />", "S(a) E(a)"},
    {"self-closing after quoted value", "<a x=\"1\"/>", "S(a)[x=1] E(a)"},
    {"self-closing after unquoted value", "<a x=1/>", "S(a)[x=1] E(a)"},
    {"self-closing after blank and valueless attribute", "<a flag />", "S(a)[flag=] E(a)"},
    {"slash after a valueless attribute is part of its name", "<a flag/></a>", "S(a)[flag/=] E(a)"},
    {"quoted value ending in a slash closes the tag", "<a path=\"dir/\">", "S(a)[path=dir] E(a)"},
    {"...so its own end tag comes once too often", "<a path=\"dir/\"></a>", "S(a)[path=dir] E(a) !Unexpected End"},
    {"equals sign inside a value is dropped", "<a x=\"p=q\"></a>", "S(a)[x=pq] E(a)"},
    {"attributes in order, repeated name keeps last value",
     "<a x=1 y = \"two words\" z x=\"3\" e=\"\" f></a>",
     "S(a)[x=3,y=two words,z=,x=3,e=,f=] E(a)"},
    {"text white space collapses", "<a>  a  b\n c  </a>", "S(a) T(a b c) E(a)"},
    {"entities in text", "<a>&amp; &lt; &zz;</a>", "S(a) T(& < &) E(a)"},
    {"entities in attributes", "<a t=\"&quot;x&quot;&apos;&gt;&nbsp;&cr;&amp;lt;\"/>",
     "S(a)[t=\"x\"'> \n&lt;] E(a)"},
    {"ampersand without semicolon stays", "<a>Tom & Jerry</a>", "S(a) T(Tom & Jerry) E(a)"},
    {"entity name runs to the next semicolon", "<a>Tom & Jerry; x</a>", "S(a) T(Tom & x) E(a)"},
    {"comment skipped", "<a><!-- x > y --></a>", "S(a) E(a)"},
    {"comment without blank is a start tag", "<!--x-->", "S(!--x--)"},
    {"instruction", "<?xml version=\"1.0\"?><a/>", "I(xml| version=\"1.0\") S(a) E(a)"},
    {"instruction without text", "<?go?>", "I(go|)"},
    {"quotes in text are kept and protect '<'", "<a>say \"x<y\"</a>", "S(a) T(say \"x<y\") E(a)"},
    {"end tag name with inner blanks", "<\"a b\"></a   b>", "S(a b) E(a b)"},
    {"UTF-8 bytes are ordinary", "<a t=\"\xC3\xA9\">\xC3\xA9t\xC3\xA9</a>",
     "S(a)[t=\xC3\xA9] T(\xC3\xA9t\xC3\xA9) E(a)"},
    {"end without start", "</a>", "!Unexpected End"},
    {"end does not match", "<a></b>", "S(a) !End 'b' Doesn't Match Start 'a'"},
    {"text after the last tag", "<a></a>tail", "S(a) E(a) !Unexpected End of File"},
    {"file ends inside a tag", "<a x=\"1\"", "!Unexpected End of File"},
    {"file ends inside a comment", "<a><!-- x", "S(a) !Unexpected End of File"},
    {"'<' inside a tag", "<a <b>", "!Unexpected '<'"},
    {"'>' outside a tag", "x > y", "!Unexpected '>'"},
    {"control character", "<a>\x01</a>", "S(a) !Illegal Character"},
};

INSTANTIATE_TEST_SUITE_P(Table, XMLParserCases, ::testing::ValuesIn(kXmlCases));

TEST(XMLParser, SectionPathFollowsOpenElements) {
    // A start tag's section is the path of the elements open around it. Its end tag and the text
    // inside it add the element's own name, as in "T(t)@a/c".
    EXPECT_EQ(ReadAll("<a><b/><c>t</c></a>", nullptr, true),
              "S(a)@ S(b)@a E(b)@a/b S(c)@a T(t)@a/c E(c)@a/c E(a)@a");
}

TEST(XMLParser, CrLfReadsLikeLf) {
    const std::string lf = "<a x=\"1\">\n  one\n  two\n</a>\n<b>\n</c>";
    std::string crlf;
    for (char c : lf) {
        // A CR is put before each LF, turning every line ending into CRLF.
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    int lfLine = 0, crlfLine = 0;
    const std::string lfRead = ReadAll(lf, &lfLine);
    EXPECT_EQ(lfRead, "S(a)[x=1] T(one two) E(a) S(b) !End 'c' Doesn't Match Start 'b'");
    EXPECT_EQ(ReadAll(crlf, &crlfLine), lfRead);
    EXPECT_EQ(lfLine, 6);
    EXPECT_EQ(crlfLine, 6);
}

TEST(XMLParser, StaysStoppedAfterAnError) {
    XMLParser parser;
    OpenText(parser, "</a><b/>");
    XMLElement e;
    EXPECT_FALSE(parser.ReadNextElement(e));
    EXPECT_TRUE(parser.Failed());
    // Once failed, further reads keep returning false and keep the first error text.
    EXPECT_FALSE(parser.ReadNextElement(e));
    EXPECT_EQ(parser.ErrorText(), "Unexpected End");
}

TEST(XMLParser, OpenFileThroughDataPath) {
    namespace fs = std::filesystem;
    platform::TempFolder folder{"xmlparser-"};
    const fs::path dir = folder.Path();
    fs::create_directories(dir / "Props");
    std::ofstream(dir / "Props" / "Res.xml") << "<r/>";

    XMLParser parser;
    // Zero before any file is open; opening a file sets it to 1.
    EXPECT_EQ(parser.LineNumber(), 0);
    // Backslashes and a different case still find the file.
    const std::string name = dir.string() + "\\props\\res.XML";
    ASSERT_TRUE(parser.OpenFile(name));
    EXPECT_EQ(parser.FileName(), name);
    EXPECT_EQ(parser.LineNumber(), 1);
    XMLElement e;
    ASSERT_TRUE(parser.ReadNextElement(e));
    EXPECT_EQ(e.mValue, "r");

    XMLParser missing;
    EXPECT_FALSE(missing.OpenFile(dir.string() + "/none.xml"));
    EXPECT_TRUE(missing.Failed());
    // A failed open leaves the line count at 0 and records the full path in the error text.
    EXPECT_EQ(missing.LineNumber(), 0);
    EXPECT_EQ(missing.ErrorText(), "Unable to open file " + dir.string() + "/none.xml");
    EXPECT_FALSE(missing.ReadNextElement(e));
}

}  // namespace

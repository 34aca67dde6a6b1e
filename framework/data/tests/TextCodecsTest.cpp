#include "framework/data/TextCodecs.h"

#include <gtest/gtest.h>

#include <random>

namespace {

std::string Decoded(const std::string& text) {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(wv::Base64Decode(text.data(), text.size(), bytes)) << text;
    return std::string(bytes.begin(), bytes.end());
}

TEST(Base64Test, DecodesSkippingEveryByteOutsideTheAlphabet) {
    struct Case {
        std::string text, bytes;
    } cases[] = {
        {"QUJD", "ABC"},
        {"QU JD", "ABC"},
        {"QUJD====", "ABC"},
        {"QUJD\r\nQUJD", "ABCABC"},
        {"Q\x80U\xFFJ-D_", "ABC"},  // bytes of the upper half and other alphabets' extras
        {"QUI=", "AB"},
        {"QQ==", "A"},
        {"QUJDR", "ABC"},  // a lone sixth of a group gives no byte
        {"", ""},
        {"====", ""},
        {"//79", std::string("\xFF\xFE\xFD")},
        {"AAA=", std::string(2, '\0')},
    };
    for (const Case& c : cases) EXPECT_EQ(Decoded(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(Base64Test, DecodedStringsEndBeforeAZeroByte) {
    EXPECT_EQ(wv::Base64DecodeString("QUJD"), "ABC");
    EXPECT_EQ(wv::Base64DecodeString("QQBC"), "A");  // "A", 0, "B"
    EXPECT_EQ(wv::Base64DecodeString("AEFC"), "");
    EXPECT_EQ(wv::Base64DecodeString(nullptr), "");
}

TEST(Base64Test, EncodesWithPaddingAndALineBreakAfterEvery64Characters) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"ABC", "QUJD"}, {"AB", "QUI="}, {"A", "QQ=="}, {"", ""}, {std::string("\0\xFF", 2), "AP8="},
    };
    for (const Case& c : cases) EXPECT_EQ(wv::Base64EncodeString(c.bytes), c.text);

    const std::string line(64, 'Q');
    auto lines = [&](size_t bytes) { return wv::Base64EncodeString(std::string(bytes, 'A')); };
    auto quads = [](size_t n) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += "QUFB";
        return s;
    };
    EXPECT_EQ(lines(48), quads(16) + "\r\n");
    EXPECT_EQ(lines(49), quads(16) + "\r\nQQ==");
    EXPECT_EQ(lines(47), quads(15) + "QUE=\r\n");  // a padded group still fills the line
    EXPECT_EQ(lines(96), quads(16) + "\r\n" + quads(16) + "\r\n");
}

TEST(Base64Test, EveryByteSurvivesARoundTrip) {
    std::mt19937 random(16);
    for (size_t length : {1u, 2u, 3u, 47u, 48u, 49u, 200u, 1000u}) {
        std::string bytes(length, '\0');
        for (char& b : bytes) b = char(random());
        EXPECT_EQ(Decoded(wv::Base64EncodeString(bytes)), bytes) << length;
    }
}

// Six bits for each character of the alphabet, every other byte passed
// over; only whole bytes are kept.
std::vector<unsigned char> PlainDecoding(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<unsigned char> bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t value = alphabet.find(c);
        if (value == std::string::npos) continue;
        bits = (bits << 6 | unsigned(value)) & 0xFFFF;
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<unsigned char>(bits >> count));
        }
    }
    return bytes;
}

TEST(Base64Test, RandomInputNeverOverrunsTheOutput) {
    // Under the address checker a write past the vector fails the test; the
    // bytes are those of a plain decoding.
    std::mt19937 random(7);
    for (int round = 0; round < 500; ++round) {
        std::string text(random() % 40, '\0');
        for (char& b : text) b = char(random());
        std::vector<unsigned char> bytes;
        EXPECT_TRUE(wv::Base64Decode(text.data(), text.size(), bytes));
        EXPECT_EQ(bytes, PlainDecoding(text)) << round;
    }
}

TEST(CodePageTest, Utf8BecomesTheGameCodePage) {
    struct Case {
        std::string utf8, ansi;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},
        {"\xE2\x82\xAC 5", "\x80 5"},                 // euro sign
        {"\xC5\x93\xE2\x80\x9C", "\x9C\x93"},         // oe ligature, left double quote
        {"\xE4\xB8\xAD!", "?!"},                      // outside the code page
        {"\xF0\x9F\x98\x80", "?"},                    // outside the plane, one character
        {"\xC2\x81", "?"},                            // a byte the code page leaves undefined
        {"a\xC3", "a?"},                              // cut short at the end
        {"\xF0\x9F\x98x", "?x"},                      // cut short: one mark, the next character kept
        {"\x80\x80", "??"},                           // stray continuation bytes
        {"\xC0\xAF", "??"},                           // overlong "/"
        {"\xED\xA0\x80", "???"},                      // a surrogate
        {"\xFF", "?"},
    };
    for (const Case& c : cases) EXPECT_EQ(wv::Utf8ToAnsi(c.utf8), c.ansi) << c.utf8;
}

TEST(CodePageTest, LongTextsAreConvertedWhole) {
    std::string utf8;
    for (int i = 0; i < 5000; ++i) utf8 += "\xC3\xA9";
    EXPECT_EQ(wv::Utf8ToAnsi(utf8), std::string(5000, '\xE9'));
}

TEST(CodePageTest, EveryDefinedByteSurvivesTheWayThroughUtf8) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D) all += char(b);
    EXPECT_EQ(wv::Utf8ToAnsi(wv::AnsiToUtf8(all)), all);
    EXPECT_EQ(wv::AnsiToUtf8("\x80\x81\xE9"), "\xE2\x82\xAC?\xC3\xA9");
}

}  // namespace

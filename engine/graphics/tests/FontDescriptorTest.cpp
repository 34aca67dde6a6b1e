// The font descriptor language: commands read from small descriptor files
// into font layers, defines and lists, and every error text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/FontData.h"
#include "engine/graphics/MemoryImage.h"
#include "platform/testing/TempFolder.h"

namespace Brisk {
namespace {

namespace fs = std::filesystem;

// Hands out generated pictures of a fixed size for any path whose file name
// is known, and records the paths asked for and the errors shown.
class RecordingLoader : public FontImageLoader {
public:
    // Records every requested path before the lookup, so a failed load is still visible in
    // requested.
    std::unique_ptr<MemoryImage> LoadImage(const std::string& path) override {
        requested.push_back(path);
        // The lookup uses only the file name, so the folder a descriptor resolves against does not
        // affect whether a picture exists.
        const std::string name = fs::path(path).filename().string();
        auto it = sizes.find(name);
        // Unknown names return null, which the descriptor reports as "Failed to Load Image".
        if (it == sizes.end()) return nullptr;
        auto image = std::make_unique<MemoryImage>(nullptr);
        image->Create(it->second.first, it->second.second);
        return image;
    }
    void ShowFatalError(const std::string& text) override { shown.push_back(text); }

    // Only glyphs.png is known, at 40 by 20. Against that size, the rectangle (30, 0, 11, 20) ends
    // at x 41 and counts as out of bounds.
    std::map<std::string, std::pair<int, int>> sizes{{"glyphs.png", {40, 20}}};
    std::vector<std::string> requested;
    std::vector<std::string> shown;
};

class FontDescriptor : public ::testing::Test {
protected:
    // Writes the descriptor to the temp folder and reads it.
    bool Load(const std::string& text, const std::string& name = "font.txt") {
        // Each call overwrites path, which the error-text checks compare against.
        path = (fs::path(dir) / name).string();
        // The temporary stream is flushed and closed at the end of this statement, before the next
        // line reads the file.
        std::ofstream(path, std::ios::binary) << text;
        return data.Load(&loader, path);
    }

    // Members are initialised in declaration order, so folder must come before dir, which reads
    // its text.
    platform::TempFolder folder{"fontdesc-"};
    const std::string dir = folder.Text();
    std::string path;
    RecordingLoader loader;
    FontData data;
};

TEST_F(FontDescriptor, CommandsAndLayerNamesIgnoreCaseAndCommentsOnlyStartLines) {
    // The first line is wholly a comment, so its ';' does not end anything and Hidden is never
    // created. The indented line is a comment too, because only spaces and a tab come before its
    // '#'.
    ASSERT_TRUE(Load("# a comment line; CreateLayer Hidden;\n"
                     "   \t# an indented comment\n"
                     "CreateLayer Main;\n"
                     "layersetpointsize MAIN 12;\n"
                     "LAYERSETASCENT main 7; CreateLayer A#b;\n"))
        << (loader.shown.empty() ? "" : loader.shown[0]);
    FontLayer* main = data.FindLayer("Main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->mPointSize, 12);
    EXPECT_EQ(main->mAscent, 7);
    EXPECT_EQ(data.FindLayer("hidden"), nullptr);
    // '#' not first on its line is an ordinary character.
    EXPECT_NE(data.FindLayer("a#B"), nullptr);
    // Main and A#b are the only layers created.
    EXPECT_EQ(data.mFontLayerList.size(), 2u);
    EXPECT_TRUE(loader.shown.empty());
}

TEST_F(FontDescriptor, MissingFileFailsWithoutMessage) {
    // Only an existing file that fails to parse reaches ShowFatalError.
    EXPECT_FALSE(data.Load(&loader, dir + "/nothing.txt"));
    EXPECT_FALSE(data.mInitialized);
    EXPECT_TRUE(loader.shown.empty());
}

TEST_F(FontDescriptor, ErrorMessageNamesFileLineOfCommandStartAndCommandText) {
    EXPECT_FALSE(Load("CreateLayer L;\n\n  LayerSetPointSize\n    L\n  x; CreateLayer After;\n"));
    ASSERT_EQ(loader.shown.size(), 1u);
    // The message shows the command's tokens one per line, with their indentation dropped. The
    // number after "Line" is the line where the command starts.
    EXPECT_EQ(loader.shown[0], "Font Descriptor Error in " + path +
                                   "\r\nInvalid Paramater Type on Line 3:\r\n\r\nLayerSetPointSize\nL\nx");
    // The failing command stops the reading.
    EXPECT_EQ(data.FindLayer("After"), nullptr);
    EXPECT_FALSE(data.mInitialized);
}

struct ErrorCase {
    const char* text;
    std::vector<std::string> errors;
};

TEST_F(FontDescriptor, EachErrorTextStopsTheReading) {
    const std::string setup = "CreateLayer L;\n";
    // Lists nest at most 256 deep, also where a define is put into a list.
    auto nested = [](int levels, const char* inner) {
        return std::string(levels, '(') + inner + std::string(levels, ')');
    };
    // The depth of e is 56 of its own plus the 200 of d, exactly 256, so it is accepted. The
    // parameter count error on the final command proves that every define before it was read.
    const std::string atTheLimit = "Define d " + nested(200, "1") + "; Define e " + nested(56, "d") +
                                   "; Define f e; LayerSetPointSize L 1 2;";
    // Here the depth is 57 plus 200, which is 257 and one level too many.
    const std::string deeperByADefine = "Define d " + nested(200, "1") + "; Define e " + nested(57, "d") + ";";
    // A literal list that is far too deep gets the same error as one deepened through a define.
    const std::string deeplyNested = "Define d " + nested(100000, "1") + ";";
    const ErrorCase cases[] = {
        {atTheLimit.c_str(), {"Invalid Number of Parameters"}},
        {deeperByADefine.c_str(), {"Lists Nested Deeper Than 256 Levels"}},
        {deeplyNested.c_str(), {"Lists Nested Deeper Than 256 Levels"}},
        {"(a) b;", {"Missing Command"}},
        {"CreateLayer a);", {"Unexpected List End"}},
        {"CreateLayer a(b);", {"Unexpected List Start"}},
        {"LayerSetOffset L (1, 2;", {"Unterminated List"}},
        {"LayerSetImage L 'x.png;", {"Unterminated Single Quotes"}},
        {"LayerSetImage L \"x.png;", {"Unterminated Double Quotes"}},
        {"LayerSetCharWidths L (a) (1);", {"Unable to Dereference \"a\""}},
        {"LayerSetPointSize Nope 3;", {"Undefined Layer", "Invalid Paramater Type"}},
        {"LayerSetPointSize (L) 3;", {"Invalid Paramater Type"}},
        {"Define n 12; LayerSetPointSize L n;", {"Invalid Paramater Type"}},
        {"LayerSetPointSize L +5;", {"Invalid Paramater Type"}},
        {"LayerSetPointSize L 99999999999;", {"Invalid Paramater Type"}},
        {"LayerSetDrawMode L 2;", {"Invalid Paramater Type"}},
        {"LayerSetColorMult L (1, 1, 1);", {"Invalid Paramater Type"}},
        {"LayerSetColorAdd L (1, 1, x1, 1);", {"Unable to Dereference \"x1\""}},
        {"LayerSetOffset L ((1, 2));", {"Invalid Paramater Type"}},
        {"Define s 'a'; LayerSetOffset L s;", {"Invalid Paramater Type"}},
        {"LayerSetPointSize L;", {"Invalid Number of Parameters"}},
        {"CreateLayer;", {"Invalid Number of Parameters"}},
        {"Frobnicate L;", {"Unknown Command"}},
        {"LayerFrobnicate L;", {"Unknown Command"}},
        {"LayerSetCharWidths L ('a', 'b') (1);", {"List Size Mismatch"}},
        {"LayerSetImage L 'missing.png';", {"Failed to Load Image"}},
        {"LayerSetImageMap L ('a') ((0, 0, 1, 1));", {"Layer image not set"}},
        {"LayerSetImage L 'glyphs.png'; LayerSetImageMap L ('a') ((30, 0, 11, 20));",
         {"Image rectangle out of bounds"}},
        {"LayerSetImage L 'glyphs.png'; LayerSetImageMap L ('a') ((-1, 0, 1, 1));",
         {"Image rectangle out of bounds"}},
        {"LayerSetImage L 'glyphs.png'; LayerSetImageMap L ('a') ((0, 0, 1));", {"Invalid Paramater Type"}},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh FontData and loader for each case keep errors and shown messages from piling up
        // across cases.
        FontData fresh;
        RecordingLoader recorder;
        path = dir + "/case.txt";
        std::ofstream(path, std::ios::binary) << setup << c.text << "\nCreateLayer Later;\n";
        EXPECT_FALSE(fresh.Load(&recorder, path));
        // An undefined layer records two errors, so GetErrors must list both, in order.
        EXPECT_EQ(fresh.GetErrors(), c.errors);
        // One message is shown per recorded error.
        ASSERT_EQ(recorder.shown.size(), c.errors.size());
        // A find result of 0 means the last message starts with this prefix. The command text
        // after it is not checked.
        EXPECT_EQ(recorder.shown.back().find("Font Descriptor Error in " + path + "\r\n" + c.errors.back() +
                                             " on Line 2:\r\n\r\n"),
                  0u);
        EXPECT_EQ(fresh.FindLayer("Later"), nullptr);
    }
}

TEST_F(FontDescriptor, SecondLayerOfSameNameReportsAndReadingGoesOn) {
    // A duplicate name records an error but still lets Load succeed.
    EXPECT_TRUE(Load("CreateLayer Main;\nCreateLayer main;\nLayerSetSpacing Main 3;\n"));
    EXPECT_EQ(data.GetErrors(), std::vector<std::string>{"Layer Already Exists"});
    ASSERT_EQ(data.mFontLayerList.size(), 2u);
    // The name keeps the first layer; the second is listed but unnamed.
    EXPECT_EQ(data.FindLayer("MAIN"), &data.mFontLayerList.front());
    EXPECT_EQ(data.mFontLayerList.front().mSpacing, 3);
    // The spacing went to the first layer, so the second keeps 0.
    EXPECT_EQ(data.mFontLayerList.back().mSpacing, 0);
}

TEST_F(FontDescriptor, DefinesListsAndLayerValues) {
    // The default point size is given in hex, 0x0C, which reads as 12.
    ASSERT_TRUE(Load("SetDefaultPointSize 0x0C;\n"
                     "CreateHorzSpanRectList Spans (0, 0, 99, 20) (5, 7, 3);\n"
                     "Define Chars ('a', 'b', 'c');\n"
                     "Define Pos (1, -2);\n"
                     "Define Name 'it''s';\n"
                     "Define Alias Name;\n"
                     "CreateLayer Face;\n"
                     "LayerSetImage Face 'glyphs.png';\n"
                     "LayerSetCharOffsets Face ('b') ((0, 4));\n"
                     "LayerSetImageMap Face Chars Spans;\n"
                     "LayerSetCharWidths Face Chars (6, 8, 4);\n"
                     "LayerSetOffset Face Pos;\n"
                     "LayerSetColorMult Face (1, 1, 1, 0.5);\n"
                     "LayerSetColorAdd Face (0, 0.5, -0.25, 0);\n"
                     "LayerSetKerningPairs Face ('ab', 'ba', 'ca') (-2, 0x1FF, 200);\n"
                     "LayerSetCharOrders Face ('a') (5);\n"
                     "LayerSetBaseOrder Face -1;\n"
                     "LayerSetDrawMode Face 1;\n"
                     "LayerPointRange Face 8 -1;\n"
                     "LayerSetAscentPadding Face 2;\n"
                     "LayerSetLineSpacingOffset Face -3;\n"
                     "LayerRequireTags Face ('bold', \"Shadow\");\n"
                     "LayerExcludeTags Face ('small');\n"
                     "CreateLayerFrom Copy Face;\n"))
        << data.GetErrorText();
    EXPECT_EQ(data.mDefaultPointSize, 12);
    EXPECT_EQ(data.GetErrors().size(), 0u);

    // Rectangles spanning one row, one per width.
    ListDataElement* spans = static_cast<ListDataElement*>(data.LookupDefine("spans"));
    ASSERT_NE(spans, nullptr);
    // The base rectangle (0, 0, 99, 20) gives the start x, y and height; each width in (5, 7, 3)
    // yields one rectangle. x advances 0, 5, 12, and the 99 is not used.
    EXPECT_EQ(DescParser::ElementToText(spans), "((0, 0, 5, 20), (5, 0, 7, 20), (12, 0, 3, 20))");
    // Quoted strings keep a doubled quote; a define of a define copies its value.
    EXPECT_EQ(DescParser::ElementToText(data.LookupDefine("ALIAS")), "'it''s'");
    std::string text;
    SingleDataElement alias("Alias");
    // DataToString follows Alias to Name and strips the quotes, collapsing the doubled quote to
    // one.
    EXPECT_TRUE(data.DataToString(&alias, text));
    EXPECT_EQ(text, "it's");

    FontLayer* face = data.FindLayer("face");
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->mImage, nullptr);
    EXPECT_EQ(face->mCharData['a'].mImageRect, Rect(0, 0, 5, 20));
    EXPECT_EQ(face->mCharData['b'].mImageRect, Rect(5, 0, 7, 20));
    EXPECT_EQ(face->mCharData['c'].mImageRect, Rect(12, 0, 3, 20));
    // Layer height: the largest glyph height + offset y when the map is set.
    EXPECT_EQ(face->mLayerHeight, 24);
    EXPECT_EQ(face->mCharData['c'].mWidth, 4);
    EXPECT_EQ(face->mOffsetX, 1);
    EXPECT_EQ(face->mOffsetY, -2);
    // 0.5 times 255 is 127.5, truncated to 127.
    EXPECT_EQ(face->mColorMult, Color(255, 255, 255, 127));
    // -0.25 times 255 is -63.75, truncated toward zero to -63.
    EXPECT_EQ(face->mColorAdd, Color(0, 127, -63, 0));
    EXPECT_EQ(face->mCharData['a'].mKerningOffsets['b'], -2);
    // 0x1FF keeps only its low byte, 0xFF, which is -1 as a signed byte.
    EXPECT_EQ(face->mCharData['b'].mKerningOffsets['a'], -1);   // low byte 0xFF
    EXPECT_EQ(face->mCharData['c'].mKerningOffsets['a'], -56);  // 200 as a signed byte
    EXPECT_EQ(face->mCharData['a'].mOrder, 5);
    EXPECT_EQ(face->mBaseOrder, -1);
    EXPECT_EQ(face->mDrawMode, 1);
    EXPECT_EQ(face->mMinPointSize, 8);
    EXPECT_EQ(face->mMaxPointSize, -1);
    EXPECT_EQ(face->mAscentPadding, 2);
    EXPECT_EQ(face->mLineSpacingOffset, -3);
    // Tags are stored upper-cased, whether written in single or double quotes.
    EXPECT_EQ(face->mRequiredTags, (std::vector<std::string>{"BOLD", "SHADOW"}));
    EXPECT_EQ(face->mExcludedTags, std::vector<std::string>{"SMALL"});

    // A copied layer carries glyphs, tags and the shared picture.
    FontLayer* copy = data.FindLayer("COPY");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mImage, face->mImage);
    EXPECT_EQ(copy->mCharData['b'].mImageRect, Rect(5, 0, 7, 20));
    EXPECT_EQ(copy->mCharData['a'].mKerningOffsets['b'], -2);
    EXPECT_EQ(copy->mRequiredTags, face->mRequiredTags);
}

TEST_F(FontDescriptor, PicturesResolveAgainstDescriptorFolderAndAreShared) {
    // The descriptor lives in a subfolder, so picture names must resolve against that folder, not
    // the temp root.
    fs::create_directories(fs::path(dir) / "fonts");
    ASSERT_TRUE(Load("CreateLayer A; CreateLayer B;\n"
                     "LayerSetImage A 'glyphs.png';\n"
                     "LayerSetImage B \"glyphs.png\";\n",
                     "fonts/main.txt"))
        << data.GetErrorText();
    // Both quote styles name the same file, and it is requested only once.
    EXPECT_EQ(loader.requested, std::vector<std::string>{dir + "/fonts/glyphs.png"});
    EXPECT_EQ(data.FindLayer("A")->mImage, data.FindLayer("B")->mImage);
    // The image map holds one picture, shared by both layers.
    EXPECT_EQ(data.mImageMap.size(), 1u);
}

TEST_F(FontDescriptor, QuotesEscapesAndCharacterMap) {
    // ';' inside quotes does not end a command; a backslash makes the next
    // character literal, so '\'' is a single quote character.
    ASSERT_TRUE(Load("CreateLayer L;\n"
                     "LayerSetCharWidths L (';', '\\'', \"a\", \"\\\"\") (4, 5, 6, 7);\n"
                     "SetCharMap ('A', 'B') ('a', 'a');\n"))
        << data.GetErrorText();
    FontLayer* layer = data.FindLayer("L");
    EXPECT_EQ(layer->mCharData[';'].mWidth, 4);
    EXPECT_EQ(layer->mCharData['\''].mWidth, 5);
    EXPECT_EQ(layer->mCharData['a'].mWidth, 6);
    EXPECT_EQ(layer->mCharData['"'].mWidth, 7);
    // Both 'A' and 'B' map to the same target, 'a'.
    EXPECT_EQ(data.mCharMap['A'], 'a');
    EXPECT_EQ(data.mCharMap['B'], 'a');
    // A character that is not mapped maps to itself.
    EXPECT_EQ(data.mCharMap['C'], 'C');
}

TEST_F(FontDescriptor, BadCharacterElementsAreSkippedAndTheCommandFails) {
    // 'bc' is two characters, so it cannot name one glyph.
    EXPECT_FALSE(Load("CreateLayer L;\n"
                      "LayerSetCharWidths L ('a', 'bc', 'd') (1, 2, 3);\n"));
    EXPECT_EQ(data.GetErrors(), std::vector<std::string>{"Invalid Paramater Type"});
    FontLayer* layer = data.FindLayer("L");
    // The valid elements on either side of 'bc' are still applied, even though Load returns false.
    EXPECT_EQ(layer->mCharData['a'].mWidth, 1);
    // 'b' is never set, because the whole 'bc' element is skipped.
    EXPECT_EQ(layer->mCharData['b'].mWidth, 0);
    EXPECT_EQ(layer->mCharData['d'].mWidth, 3);
}

TEST_F(FontDescriptor, HighBytesAddressTheirOwnGlyphs) {
    // Bytes above 0x7F index the tables as unsigned values.
    ASSERT_TRUE(Load("CreateLayer L;\nLayerSetCharWidths L ('\xE9', '\xFF') (9, 8);\n"
                     "LayerSetKerningPairs L ('\xE9\xFF') (3);\n"))
        << data.GetErrorText();
    FontLayer* layer = data.FindLayer("L");
    // Indexing with 0xE9 rather than a signed char checks that high bytes do not wrap to negative
    // indexes.
    EXPECT_EQ(layer->mCharData[0xE9].mWidth, 9);
    EXPECT_EQ(layer->mCharData[0xFF].mWidth, 8);
    EXPECT_EQ(layer->mCharData[0xE9].mKerningOffsets[0xFF], 3);
}

}  // namespace
}  // namespace Brisk

#pragma once
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Brisk {

// One element handed out by XMLParser::ReadNextElement.
class XMLElement {
public:
    enum Type {
        TYPE_NONE = 0,
        TYPE_START = 1,
        TYPE_END = 2,
        TYPE_TEXT = 3,
        TYPE_INSTRUCTION = 4,
        TYPE_COMMENT = 5,
    };

    int mType = TYPE_NONE;
    // The parser's path of open elements ("a/b") when reading of this element
    // began: for a start tag the path of its parents, for an end tag the path
    // that still ends with its own name.
    std::string mSection;
    // Tag name, text, or the target name of an instruction.
    std::string mValue;
    // The rest of an instruction after its target (starting with the white
    // space that ended the target).
    std::string mInstruction;
    // Attributes by name; a repeated name keeps its last value.
    std::map<std::string, std::string> mAttributes;
    // Attribute names in the order met (a repeated name appears again).
    std::vector<std::string> mAttributeOrder;
};

// The engine's own streaming XML reader: one element per call, a path of the
// open elements, a line counter for error messages, a small fixed set of
// entity references and self-closing tags turned into start + end tag.
class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();

    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens a data path for reading. On failure the error text is
    // "Unable to open file " + name.
    bool OpenFile(const std::string& name);
    // Reads from an already open stream, which the parser then owns and
    // closes (used for text held in memory).
    bool OpenStream(FILE* file, const std::string& name);

    // True with one element read; false at the end of the input (Failed()
    // stays false) or on an error (Failed() true, ErrorText() set).
    bool ReadNextElement(XMLElement& element);

    const std::string& ErrorText() const { return mErrorText; }
    const std::string& FileName() const { return mFileName; }
    int LineNumber() const { return mLineNumber; }
    bool Failed() const { return mFailed; }

    // Replaces the references "&lt;", "&amp;", "&gt;", "&quot;", "&apos;",
    // "&nbsp;" (a blank) and "&cr;" (a newline). Any other name between '&'
    // and the next ';' leaves only the '&'. An '&' with no ';' after it
    // stays. Note: the name runs up to the next ';' wherever that is, so a
    // lone '&' in text followed later by a ';' swallows what lies between.
    static std::string DecodeEntities(const std::string& text);

private:
    int ReadChar();
    bool Fail(const std::string& text);
    void CloseFile();

    std::string mFileName;
    std::string mErrorText;
    int mLineNumber = 0;
    FILE* mFile = nullptr;
    bool mFailed = false;
    std::vector<char> mPushback;  // read again before the file, from its end
    std::string mSection;
};

}  // namespace Brisk

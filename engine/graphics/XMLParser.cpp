/*
 * Reads a simple XML dialect one element at a time from a stream the parser owns. ReadChar
 * supplies characters, first from a pushback stack and then from the file, folding CR LF into one
 * newline and counting lines. ReadNextElement runs a per-character state machine that fills an
 * XMLElement and skips comments. It keeps mSection, the slash-joined path of open tags, so that
 * end tags can be checked. It turns self-closing tags into a start tag plus a pushed-back end tag.
 * Fail records only the first error, and after it every read returns false until OpenFile or
 * OpenStream resets the state.
 */
#include "engine/graphics/XMLParser.h"

#include "platform/DataPath.h"

namespace Brisk {
namespace {

// Only these six ASCII characters count as white space, with no locale involved, so bytes from
// 0x80 up never do.
bool IsSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// False when s is shorter than n, so the compare never starts before the beginning.
bool EndsWith(const std::string& s, const char* tail, size_t n) {
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Both name and value are entity-decoded. A name of "/" goes into the map but is left out of the
// order list.
void AddAttribute(XMLElement& element, const std::string& name, const std::string& value) {
    std::string key = XMLParser::DecodeEntities(name);
    element.mAttributes[key] = XMLParser::DecodeEntities(value);
    if (key != "/") element.mAttributeOrder.push_back(key);
}

}  // namespace

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() { CloseFile(); }

// The pointer is nulled so that a later close or the destructor does not close the stream twice.
void XMLParser::CloseFile() {
    if (mFile) std::fclose(mFile);
    mFile = nullptr;
}

// A null result from platform::OpenFile becomes OpenStream's failure path with this name in the
// message.
bool XMLParser::OpenFile(const std::string& name) {
    return OpenStream(platform::OpenFile(name, "r"), name);
}

// Pushback and the open-element path are cleared first, so a reused parser starts with no open
// tags even when opening fails.
bool XMLParser::OpenStream(FILE* file, const std::string& name) {
    CloseFile();
    mPushback.clear();
    mSection.clear();
    if (!file) {
        mFileName.clear();
        mLineNumber = 0;
        mFailed = true;
        mErrorText = "Unable to open file " + name;
        return false;
    }
    mFile = file;
    mFileName = name;
    mErrorText.clear();
    // Lines count from 1, and ReadChar adds one per newline read from the file.
    mLineNumber = 1;
    mFailed = false;
    return true;
}

// Keeps the first message only, and always returns false so callers can write return Fail(...).
bool XMLParser::Fail(const std::string& text) {
    if (!mFailed) {
        mFailed = true;
        mErrorText = text;
    }
    return false;
}

// Next character: from the pushback buffer, else from the file. The file is
// read as text the way the data was written on its home platform: a CR LF
// pair reads as one newline, so CRLF files give the same elements and line
// numbers as LF files. Only newlines read from the file count as lines.
int XMLParser::ReadChar() {
    // The pushback is a stack: the last character pushed is read first, and pushback characters
    // never change the line count.
    if (!mPushback.empty()) {
        char c = mPushback.back();
        mPushback.pop_back();
        return static_cast<unsigned char>(c);
    }
    if (!mFile) return EOF;
    int c = std::fgetc(mFile);
    // A CR not followed by LF stays a CR and does not count as a line, and the following character
    // is returned to the stream.
    if (c == '\r') {
        int next = std::fgetc(mFile);
        if (next == '\n')
            c = '\n';
        else if (next != EOF)
            std::ungetc(next, mFile);
    }
    if (c == '\n') ++mLineNumber;
    return c;
}

bool XMLParser::ReadNextElement(XMLElement& element) {
    // After an error the reader stays stopped.
    if (mFailed) return false;

    for (;;) {  // starts again after a comment
        // Reset on each pass so that fields collected for a skipped comment do not leak into the
        // next element.
        element = XMLElement();
        element.mSection = mSection;

        bool whiteSpaceSeen = false;
        bool inQuotes = false;
        bool valueWasQuoted = false;
        bool attributeStarted = false;
        bool afterEquals = false;
        bool nameDone = false;      // white space has followed the tag name
        bool justOpened = false;    // the previous character was the opening '<'
        std::string attrName;
        std::string attrValue;
        // References, so the state machine below writes straight into the element.
        int& type = element.mType;
        std::string& value = element.mValue;
        bool complete = false;

        while (!complete) {
            const int c = ReadChar();
            const bool first = justOpened;
            justOpened = false;
            // End of input between elements ends quietly, but inside an element it is an error.
            if (c == EOF) {
                if (type != XMLElement::TYPE_NONE) return Fail("Unexpected End of File");
                return false;
            }
            const char ch = static_cast<char>(c);

            // Comment text is collected raw, including quotes and '<', until it ends with "-->",
            // which is then cut off.
            if (type == XMLElement::TYPE_COMMENT) {
                element.mInstruction += ch;
                if (ch == '>' && EndsWith(element.mInstruction, "-->", 3)) {
                    element.mInstruction.resize(element.mInstruction.size() - 3);
                    complete = true;
                }
                continue;
            }
            // For "<?xml version="1.0"?>" the value is "xml" and the instruction is `
            // version="1.0"`, with its quotes kept.
            if (type == XMLElement::TYPE_INSTRUCTION) {
                // The target name runs up to the first white space; the rest
                // goes to the instruction text.
                std::string& target =
                    (element.mInstruction.empty() && !IsSpace(c)) ? value : element.mInstruction;
                target += ch;
                if (ch == '>' && EndsWith(target, "?>", 2)) {
                    target.resize(target.size() - 2);
                    complete = true;
                }
                continue;
            }

            // While quoted, '<', '>' and white space are ordinary characters. valueWasQuoted lets
            // x="" count as a finished value.
            if (c == '"') {
                inQuotes = !inQuotes;
                if (!inQuotes) valueWasQuoted = true;
                // Inside a tag the quote is not stored; in text it is.
                if (type == XMLElement::TYPE_START || type == XMLElement::TYPE_END) continue;
            } else if (!inQuotes) {
                // '<' ends the text and is pushed back, so the next call starts the tag with it.
                if (c == '<') {
                    if (type == XMLElement::TYPE_TEXT) {
                        mPushback.push_back('<');
                        complete = true;
                        continue;
                    }
                    if (type == XMLElement::TYPE_NONE) {
                        type = XMLElement::TYPE_START;
                        justOpened = true;
                        continue;
                    }
                    return Fail("Unexpected '<'");
                }
                if (c == '>') {
                    if (type == XMLElement::TYPE_START) {
                        bool selfClosing = false;
                        if (attributeStarted) {
                            // A lone "/" as the last attribute name comes from "<a />".
                            if (attrName == "/") {
                                selfClosing = true;
                            } else {
                                // Only a value can end the tag with its last
                                // character, quoted or not (x="1/" as x=1/); a
                                // name keeps its slash (<a flag/> leaves "a" open).
                                if (!attrValue.empty() && attrValue.back() == '/') {
                                    attrValue.pop_back();
                                    selfClosing = true;
                                }
                                if (!attrName.empty()) AddAttribute(element, attrName, attrValue);
                            }
                        } else if (!value.empty() && value.back() == '/') {
                            value.pop_back();
                            selfClosing = true;
                        }
                        if (selfClosing) {
                            // Read back as "</name>" by the next call.
                            std::string end = "</" + value + ">";
                            // Pushed in reverse, so "</br>" is read back in order, as an end tag
                            // that matches the path.
                            mPushback.insert(mPushback.end(), end.rbegin(), end.rend());
                        }
                        // Opening "b" inside "a" turns the path "a" into "a/b".
                        if (!mSection.empty()) mSection += '/';
                        mSection += value;
                    } else if (type == XMLElement::TYPE_END) {
                        // With the path "a/b", "</b>" finds the slash at index 1, matches "b" and
                        // cuts the path back to "a".
                        if (mSection.empty()) return Fail("Unexpected End");
                        const size_t slash = mSection.rfind('/');
                        const std::string open =
                            slash == std::string::npos ? mSection : mSection.substr(slash + 1);
                        if (open != value)
                            return Fail("End '" + value + "' Doesn't Match Start '" + open + "'");
                        mSection.erase(slash == std::string::npos ? 0 : slash);
                    } else {
                        return Fail("Unexpected '>'");
                    }
                    complete = true;
                    continue;
                }
                // A '/' or '?' changes the type only directly after '<'.
                if (first && c == '/') {
                    type = XMLElement::TYPE_END;
                    continue;
                }
                if (first && c == '?') {
                    type = XMLElement::TYPE_INSTRUCTION;
                    continue;
                }
                // White space counts only once something has been collected, so leading blanks are
                // dropped and a run of blanks becomes one space. "<!--" becomes a comment only
                // when white space follows it.
                if (IsSpace(c)) {
                    if (!value.empty()) whiteSpaceSeen = true;
                    if (type == XMLElement::TYPE_START && value == "!--")
                        type = XMLElement::TYPE_COMMENT;
                    continue;
                }
                // Compared as unsigned: bytes from 0x80 up (UTF-8, code page
                // text) are ordinary characters.
                if (c < '!') return Fail("Illegal Character");
            }

            // An ordinary character.
            switch (type) {
                // The first ordinary character outside a tag begins a text element.
                case XMLElement::TYPE_NONE:
                    type = XMLElement::TYPE_TEXT;
                    // fall through
                case XMLElement::TYPE_TEXT:
                // End-tag names gather characters like text, so "</a b>" gives "a b", which then
                // fails the match.
                case XMLElement::TYPE_END:
                    if (whiteSpaceSeen) {
                        value += ' ';
                        whiteSpaceSeen = false;
                    }
                    value += ch;
                    break;
                case XMLElement::TYPE_START:
                    // Characters up to the first white space form the tag name.
                    if (!nameDone && !whiteSpaceSeen) {
                        value += ch;
                        break;
                    }
                    nameDone = true;
                    // In `<a x = "1" y>`, "x" is kept open across " = " and the quote, and is
                    // stored as x=1 when "y" begins after white space. "y" is then stored at '>'
                    // with an empty value.
                    if (!attributeStarted) {
                        attributeStarted = true;
                    } else if (whiteSpaceSeen &&
                               (afterEquals ? (!attrValue.empty() || valueWasQuoted) : c != '=')) {
                        AddAttribute(element, attrName, attrValue);
                        attrName.clear();
                        attrValue.clear();
                        afterEquals = false;
                        valueWasQuoted = false;
                    }
                    whiteSpaceSeen = false;
                    if (c == '=') {
                        afterEquals = true;
                        valueWasQuoted = false;
                    } else if (afterEquals) {
                        attrValue += ch;
                    } else {
                        attrName += ch;
                    }
                    break;
                // Comments and instructions never reach here because they continue earlier.
                default:
                    break;
            }
        }

        // Comments are never returned, and the loop reads on to the next element.
        if (type == XMLElement::TYPE_COMMENT) continue;
        // Only the value is decoded here, because attributes were decoded when stored and the
        // instruction text is left raw.
        value = DecodeEntities(value);
        return true;
    }
}

// "a&lt;b&x;c" gives "a<b&c": a known name becomes its character, and an unknown one leaves only
// '&'.
std::string XMLParser::DecodeEntities(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const size_t semi = text.find(';', i + 1);
        // An '&' with no later ';' keeps the rest of the text as it is.
        if (semi == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        const std::string name = text.substr(i + 1, semi - i - 1);
        char c = '&';
        if (name == "lt")
            c = '<';
        else if (name == "amp")
            c = '&';
        else if (name == "gt")
            c = '>';
        else if (name == "quot")
            c = '"';
        else if (name == "apos")
            c = '\'';
        else if (name == "nbsp")
            c = ' ';
        else if (name == "cr")
            c = '\n';
        out += c;
        i = semi + 1;
    }
    return out;
}

}  // namespace Brisk

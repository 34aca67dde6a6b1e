#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Brisk {

// One token of a descriptor command: a single word or quoted string, or a
// parenthesised list of further elements.
class DataElement {
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    virtual ~DataElement();
    // A deep copy owned by the caller.
    virtual std::unique_ptr<DataElement> Duplicate() const = 0;

    bool mIsList;
};

// One token's text, quotes included as written.
class SingleDataElement : public DataElement {
public:
    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(std::string text) : DataElement(false), mString(std::move(text)) {}
    std::unique_ptr<DataElement> Duplicate() const override;

    std::string mString;
};

// An ordered list of owned elements.
class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement&) = delete;
    std::unique_ptr<DataElement> Duplicate() const override;

    size_t Size() const { return mElementVector.size(); }
    DataElement* At(size_t i) const { return mElementVector[i].get(); }
    void Append(std::unique_ptr<DataElement> element) { mElementVector.push_back(std::move(element)); }

    std::vector<std::unique_ptr<DataElement>> mElementVector;
};

// The general reader of descriptor files: text split into commands ended by
// ';' ('#' starting a comment as the first non-blank character of a line),
// each command split into a tree of data elements, named values made by
// "Define", and every command handed to ExecuteCommand of the derived reader.
//
// The helpers below read the parameter kinds the commands use; each reports
// its failure through Error and returns false.
class DescParser {
public:
    enum { CMDSEP_SEMICOLON = 1 };
    // The deepest a list may nest, in a command and in a define with the
    // defines it names put in: copying, reading and freeing a list is
    // recursive, and a deeper one could run the stack out.
    static constexpr int kMaxListNesting = 256;

    DescParser();
    virtual ~DescParser();
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    // Keeps the text as the last error; returns false.
    virtual bool Error(const std::string& text);
    // The element defined under the name (compared upper-cased), or null.
    virtual DataElement* LookupDefine(const std::string& name);
    // Runs one command: the first element is the command word.
    virtual bool ExecuteCommand(ListDataElement& params) = 0;

    // Reads the whole file. False when it cannot be opened (no message) or
    // when a command fails.
    bool ParseDescriptorFile(const std::string& path);
    // Reads commands from a text, as from a file.
    bool ParseDescriptorText(const std::string& text);
    // Splits one command's text into elements appended to `root`.
    bool ParseParameters(const std::string& text, ListDataElement& root);

    // --- token helpers ---
    // Removes the quote character a token starts with ('x' or "x"); two in a
    // row give one. Other tokens come back unchanged.
    static std::string Unquote(const std::string& token);
    // A token starting with a digit, '-', '+' or a quote; anything else names a define.
    static bool IsImmediate(const std::string& token);
    // Optional '-', then decimal digits or "0x"/"0X" and hexadecimal digits;
    // values outside the int range are refused.
    static bool StringToInt(const std::string& text, int& out);
    // Optional '-', digits, optional '.' and digits.
    static bool StringToDouble(const std::string& text, double& out);
    // An element written back as text: lists as "(" + items joined by ", " + ")".
    static std::string ElementToText(const DataElement* element);

    // --- parameter kinds ---
    bool DataToInt(const DataElement* element, int& out);
    bool DataToString(const DataElement* element, std::string& out);
    // A parenthesised list, dereferenced, or the name of a define holding a list.
    bool DataToList(const DataElement* element, std::unique_ptr<ListDataElement>& out);
    bool DataToStringVector(const DataElement* element, std::vector<std::string>& out);
    bool DataToIntVector(const DataElement* element, std::vector<int>& out);
    bool DataToDoubleVector(const DataElement* element, std::vector<double>& out);
    // A copy of the list with quoted tokens unquoted, other literals copied and
    // names replaced by their defines, nested lists likewise.
    bool GetListOfDataElements(const ListDataElement& source, ListDataElement& out);
    // "Define" name value: replaces any define of the upper-cased name.
    bool HandleDefine(ListDataElement& params);

    const std::string& GetErrorText() const { return mError; }
    int GetCurrentLineNum() const { return mCurrentLineNum; }
    const std::string& GetCurrentLine() const { return mCurrentLine; }

protected:
    int mCmdSep = CMDSEP_SEMICOLON;
    std::string mError;
    // 1-based line where the current command began; 0 outside a command.
    int mCurrentLineNum = 0;
    // The current command as read.
    std::string mCurrentLine;
    std::map<std::string, std::unique_ptr<DataElement>> mDefineMap;

private:
    // Splits and runs the collected command; clears it.
    bool ExecuteCurrentCommand();
    // GetListOfDataElements for a list `out` at nesting `depth` (1 for a list
    // of the command).
    bool GetListOfDataElements(const ListDataElement& source, ListDataElement& out, int depth);
    bool NestingError();
};

// Upper-cases ASCII letters.
std::string DescUpper(const std::string& text);

}  // namespace Brisk

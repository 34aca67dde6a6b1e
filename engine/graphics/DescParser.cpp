/*
 * Splits descriptor text into commands at unquoted semicolons, skipping lines whose first visible
 * character is '#', parses each command into a tree of tokens and nested lists, and passes that
 * tree to ExecuteCommand. The DataTo helpers turn those elements into ints, doubles, strings and
 * lists, resolving names through the define map that HandleDefine fills. A failure stores its text
 * through Error and returns false, and parsing stops at the first failed command. Lists may nest
 * at most kMaxListNesting deep, checked both while parsing and while defines are expanded.
 */
#include "engine/graphics/DescParser.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/AsciiText.h"
#include "platform/DataPath.h"

namespace Brisk {

namespace {

// The one error text of every type mismatch in the DataTo helpers.
const char kInvalidType[] = "Invalid Paramater Type";

// A comma separates like a blank, so "(1, 2)" and "(1 2)" give the same list; IsBlank leaves the
// comma out because it only governs line starts and gaps between commands.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ','; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// How deep lists nest in an element: 0 for a token, 1 for a flat list. Used
// on defines only, which are never deeper than kMaxListNesting.
int ListNesting(const DataElement& element) {
    // Example: "((a) b)" gives 2; a plain token gives 0.
    if (!element.mIsList) return 0;
    int deepest = 0;
    for (const auto& e : static_cast<const ListDataElement&>(element).mElementVector)
        deepest = std::max(deepest, ListNesting(*e));
    return deepest + 1;
}

}  // namespace

// Define names are upper-cased both when stored and when looked up, so names match without regard
// to case.
std::string DescUpper(const std::string& text) { return platform::AsciiUpper(text); }

DataElement::~DataElement() = default;

std::unique_ptr<DataElement> SingleDataElement::Duplicate() const {
    return std::make_unique<SingleDataElement>(mString);
}

// A deep copy: each child is duplicated, so the copy shares no element with `other`.
ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
    mElementVector.reserve(other.mElementVector.size());
    for (const auto& e : other.mElementVector) mElementVector.push_back(e->Duplicate());
}

std::unique_ptr<DataElement> ListDataElement::Duplicate() const { return std::make_unique<ListDataElement>(*this); }

DescParser::DescParser() = default;
DescParser::~DescParser() = default;

// Returns false so callers can fail with a single "return Error(...)".
bool DescParser::Error(const std::string& text) {
    mError = text;
    return false;
}

DataElement* DescParser::LookupDefine(const std::string& name) {
    auto it = mDefineMap.find(DescUpper(name));
    return it == mDefineMap.end() ? nullptr : it->second.get();
}

bool DescParser::ParseDescriptorFile(const std::string& path) {
    std::string text;
    // A file that cannot be read fails without setting an error text.
    if (!platform::ReadWholeFile(path, text)) return false;
    return ParseDescriptorText(text);
}

bool DescParser::ParseDescriptorText(const std::string& text) {
    // Counts line feeds so each command's starting line can be recorded in mCurrentLineNum.
    int line = 0;  // line feeds seen so far
    bool lineStart = true;
    bool inComment = false;
    bool escaped = false;
    char quote = 0;
    mCurrentLine.clear();
    mCurrentLineNum = 0;

    for (char ch : text) {
        // Carriage returns are dropped, so CRLF text counts lines the same as LF text.
        if (ch == '\r') continue;
        if (inComment) {
            if (ch == '\n') {
                inComment = false;
                lineStart = true;
                ++line;
            }
            continue;
        }
        // '#' starts a comment only as the first visible character of a line; later on a line it
        // stays part of the command.
        if (lineStart) {
            if (IsBlank(ch)) {
                if (ch == '\n') ++line;
                continue;
            }
            lineStart = false;
            if (ch == '#') {
                inComment = true;
                continue;
            }
        }
        // Blanks between commands begin nothing, so a command's line is the
        // line of its first visible character.
        if (mCurrentLine.empty() && quote == 0 && !escaped && IsBlank(ch)) {
            if (ch == '\n') {
                ++line;
                lineStart = true;
            }
            continue;
        }
        // An unquoted semicolon ends a command. Only inside quotes does a backslash protect the
        // next character here, so outside quotes a semicolon after a backslash still ends the
        // command.
        if (!escaped && quote == 0 && ch == ';') {
            if (!ExecuteCurrentCommand()) return false;
            continue;
        }
        // One-based line of the command's first visible character.
        if (mCurrentLine.empty()) mCurrentLineNum = line + 1;
        if (escaped) {
            escaped = false;
        } else if (quote != 0) {
            if (ch == '\\')
                escaped = true;
            else if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        }
        mCurrentLine += ch;
        if (ch == '\n') {
            ++line;
            lineStart = true;
        }
    }
    // The last command needs no semicolon; whatever text remains is executed at the end.
    return ExecuteCurrentCommand();
}

bool DescParser::ExecuteCurrentCommand() {
    bool ok = true;
    // An empty command, as between ";;", does nothing and succeeds.
    if (!mCurrentLine.empty()) {
        ListDataElement root;
        ok = ParseParameters(mCurrentLine, root);
        if (ok && root.Size() > 0) {
            // The first element is the command's name; a list in that place is refused.
            if (root.At(0)->mIsList)
                ok = Error("Missing Command");
            else
                ok = ExecuteCommand(root);
        }
    }
    // Cleared on failure too, so the next command starts fresh.
    mCurrentLine.clear();
    mCurrentLineNum = 0;
    return ok;
}

bool DescParser::ParseParameters(const std::string& text, ListDataElement& root) {
    // The stack of lists still open; the root stays at the bottom, and new tokens go to the
    // innermost list.
    std::vector<ListDataElement*> open{&root};
    std::string token;
    bool hasToken = false;
    char quote = 0;
    auto flush = [&] {
        if (hasToken) open.back()->Append(std::make_unique<SingleDataElement>(token));
        token.clear();
        hasToken = false;
    };

    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // Outside or inside quotes, the backslash is dropped and the next character is kept; a
        // backslash at the very end is simply dropped.
        if (ch == '\\') {
            // The next character is taken literally; the backslash is dropped.
            if (i + 1 < text.size()) {
                token += text[++i];
                hasToken = true;
            }
            continue;
        }
        // Quote characters are kept in the token so IsImmediate and Unquote can later recognise
        // quoted text.
        if (quote != 0) {
            if (ch == quote) quote = 0;
            token += ch;
            hasToken = true;
            continue;
        }
        if (ch == '\'' || ch == '"') {
            quote = ch;
            token += ch;
            hasToken = true;
            continue;
        }
        if (IsSeparator(ch)) {
            flush();
            continue;
        }
        if (ch == '(') {
            // A list may not follow a token without a separator, as in "a(".
            if (hasToken) return Error("Unexpected List Start");
            // open holds the root plus every open list. With N lists open its size is N + 1, so
            // opening another is refused when N already equals kMaxListNesting.
            if (open.size() > size_t(kMaxListNesting)) return NestingError();
            auto list = std::make_unique<ListDataElement>();
            ListDataElement* raw = list.get();
            open.back()->Append(std::move(list));
            open.push_back(raw);
            continue;
        }
        if (ch == ')') {
            flush();
            // Only the root is open, so this ')' has no matching '('.
            if (open.size() == 1) return Error("Unexpected List End");
            open.pop_back();
            continue;
        }
        token += ch;
        hasToken = true;
    }
    // An open quote is reported before an open list, since an unclosed quote also swallows any
    // closing parenthesis.
    if (quote == '\'') return Error("Unterminated Single Quotes");
    if (quote == '"') return Error("Unterminated Double Quotes");
    if (open.size() > 1) return Error("Unterminated List");
    flush();
    return true;
}

// Drops single quote characters of the kind that opens the token and turns a doubled one into one.
// Example: "'it''s'" gives "it's". Text that does not start with a quote is returned unchanged.
std::string DescParser::Unquote(const std::string& token) {
    if (token.empty() || (token[0] != '\'' && token[0] != '"')) return token;
    const char q = token[0];
    std::string out;
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] != q) {
            out += token[i];
        } else if (i + 1 < token.size() && token[i + 1] == q) {
            out += q;
            ++i;
        }
    }
    return out;
}

// A token starting with a digit, a sign or a quote is a literal value; any other token is taken as
// a define name.
bool DescParser::IsImmediate(const std::string& token) {
    if (token.empty()) return false;
    const char c = token[0];
    return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '\'' || c == '"';
}

// Accepts an optional minus and a "0x" prefix for hexadecimal. Example: "-0x10" gives -16, while
// "0x" alone or "" fails.
bool DescParser::StringToInt(const std::string& text, int& out) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        int digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = std::tolower(c) - 'a' + 10;
        else
            return false;
        value = value * base + digit;
        // One above INT_MAX is let through so "-2147483648" can be negated; a positive value that
        // large is refused below.
        if (value > (long long)INT_MAX + 1) return false;
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    out = int(value);
    return true;
}

// Accepts an optional minus, digits and at most one point; exponents are refused. "5." and ".5"
// pass, but "." has no digit and fails.
bool DescParser::StringToDouble(const std::string& text, double& out) {
    size_t i = 0;
    if (!text.empty() && text[0] == '-') i = 1;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
    }
    if (digits == 0 || i != text.size()) return false;
    // The text is plain digits and a point: locale-independent to convert.
    double value = 0.0;
    double scale = 0.0;
    // Example: "-1.25" builds 1, then adds 0.2 and 0.05 for 1.25, and the sign makes it -1.25.
    for (char c : text) {
        if (c == '-') continue;
        if (c == '.') {
            scale = 1.0;
            continue;
        }
        if (scale == 0.0) {
            value = value * 10.0 + (c - '0');
        } else {
            scale /= 10.0;
            value += (c - '0') * scale;
        }
    }
    out = text[0] == '-' ? -value : value;
    return true;
}

// Example: a list holding a and a list of b and c is written "(a, (b, c))"; null gives "".
std::string DescParser::ElementToText(const DataElement* element) {
    if (!element) return std::string();
    if (!element->mIsList) return static_cast<const SingleDataElement*>(element)->mString;
    const auto* list = static_cast<const ListDataElement*>(element);
    std::string out = "(";
    for (size_t i = 0; i < list->Size(); ++i) {
        if (i > 0) out += ", ";
        out += ElementToText(list->At(i));
    }
    return out + ")";
}

// No define lookup is done: the token itself must be a number, so a quoted or named token fails.
bool DescParser::DataToInt(const DataElement* element, int& out) {
    if (!element || element->mIsList) return Error(kInvalidType);
    if (!StringToInt(static_cast<const SingleDataElement*>(element)->mString, out)) return Error(kInvalidType);
    return true;
}

bool DescParser::DataToString(const DataElement* element, std::string& out) {
    if (!element || element->mIsList) return Error(kInvalidType);
    const std::string& token = static_cast<const SingleDataElement*>(element)->mString;
    // A token naming a define yields the define's value, which must be a single token.
    if (DataElement* define = LookupDefine(token)) {
        if (define->mIsList) return Error(kInvalidType);
        out = Unquote(static_cast<SingleDataElement*>(define)->mString);
        return true;
    }
    out = Unquote(token);
    return true;
}

// An inline list is rebuilt with every name expanded; a bare token must name a list define, which
// is deep-copied.
bool DescParser::DataToList(const DataElement* element, std::unique_ptr<ListDataElement>& out) {
    if (!element) return Error(kInvalidType);
    if (element->mIsList) {
        auto list = std::make_unique<ListDataElement>();
        if (!GetListOfDataElements(*static_cast<const ListDataElement*>(element), *list)) return false;
        out = std::move(list);
        return true;
    }
    DataElement* define = LookupDefine(static_cast<const SingleDataElement*>(element)->mString);
    if (!define || !define->mIsList) return Error(kInvalidType);
    out = std::make_unique<ListDataElement>(*static_cast<ListDataElement*>(define));
    return true;
}

bool DescParser::DataToStringVector(const DataElement* element, std::vector<std::string>& out) {
    std::unique_ptr<ListDataElement> list;
    if (!DataToList(element, list)) return false;
    out.clear();
    for (size_t i = 0; i < list->Size(); ++i) {
        // Nested lists are refused; only flat lists of tokens convert.
        if (list->At(i)->mIsList) return Error(kInvalidType);
        out.push_back(static_cast<SingleDataElement*>(list->At(i))->mString);
    }
    return true;
}

bool DescParser::DataToIntVector(const DataElement* element, std::vector<int>& out) {
    std::vector<std::string> texts;
    if (!DataToStringVector(element, texts)) return false;
    out.clear();
    for (const auto& text : texts) {
        int value = 0;
        if (!StringToInt(text, value)) return Error(kInvalidType);
        out.push_back(value);
    }
    return true;
}

bool DescParser::DataToDoubleVector(const DataElement* element, std::vector<double>& out) {
    std::vector<std::string> texts;
    if (!DataToStringVector(element, texts)) return false;
    out.clear();
    for (const auto& text : texts) {
        double value = 0.0;
        if (!StringToDouble(text, value)) return Error(kInvalidType);
        out.push_back(value);
    }
    return true;
}

bool DescParser::NestingError() {
    return Error("Lists Nested Deeper Than " + std::to_string(kMaxListNesting) + " Levels");
}

bool DescParser::GetListOfDataElements(const ListDataElement& source, ListDataElement& out) {
    // The top-level list counts as depth 1.
    return GetListOfDataElements(source, out, 1);
}

bool DescParser::GetListOfDataElements(const ListDataElement& source, ListDataElement& out, int depth) {
    if (depth > kMaxListNesting) return NestingError();
    for (size_t i = 0; i < source.Size(); ++i) {
        const DataElement* element = source.At(i);
        if (element->mIsList) {
            auto nested = std::make_unique<ListDataElement>();
            if (!GetListOfDataElements(*static_cast<const ListDataElement*>(element), *nested, depth + 1))
                return false;
            out.Append(std::move(nested));
            continue;
        }
        const std::string& token = static_cast<const SingleDataElement*>(element)->mString;
        // Literal values are stored unquoted.
        if (IsImmediate(token)) {
            out.Append(std::make_unique<SingleDataElement>(Unquote(token)));
            continue;
        }
        DataElement* define = LookupDefine(token);
        if (!define) return Error("Unable to Dereference \"" + token + "\"");
        // The define's own nesting is added so its expansion cannot exceed the limit. Example: at
        // depth 2, a define nested 2 deep reaches 4.
        if (depth + ListNesting(*define) > kMaxListNesting) return NestingError();
        out.Append(define->Duplicate());
    }
    return true;
}

bool DescParser::HandleDefine(ListDataElement& params) {
    // Expects the command word, a name and a value.
    if (params.Size() != 3) return Error("Invalid Number of Parameters");
    const DataElement* name = params.At(1);
    // A literal or a list cannot serve as a name.
    if (name->mIsList || IsImmediate(static_cast<const SingleDataElement*>(name)->mString))
        return Error(kInvalidType);
    const std::string key = DescUpper(static_cast<const SingleDataElement*>(name)->mString);
    const DataElement* value = params.At(2);
    std::unique_ptr<DataElement> stored;
    // Names inside a value are resolved now, so redefining them later leaves this define
    // unchanged.
    if (value->mIsList) {
        auto list = std::make_unique<ListDataElement>();
        if (!GetListOfDataElements(*static_cast<const ListDataElement*>(value), *list)) return false;
        stored = std::move(list);
    } else if (DataElement* define = LookupDefine(static_cast<const SingleDataElement*>(value)->mString)) {
        stored = define->Duplicate();
    } else {
        // An unknown token is stored as written, quotes included; DataToString removes them when
        // it is read.
        stored = value->Duplicate();
    }
    // Defining a name again replaces its earlier value.
    mDefineMap[key] = std::move(stored);
    return true;
}

}  // namespace Brisk

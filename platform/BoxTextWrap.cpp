#include "platform/BoxTextWrap.h"

#include <algorithm>

namespace platform {
namespace {

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The wrap walks the text with offsets into it and never copies or erases a
// part it has still to read, so that each byte is looked at a few times at
// most: a box of a megabyte (a reason holding a whole file) shows at once.
// `steps` counts the looks.
class Wrapper {
public:
    Wrapper(const std::string& text, size_t columns, std::string& out) : mText(text), mColumns(columns), mOut(out) {}

    // One line of the text, [begin, end) without its line break.
    void Line(size_t begin, size_t end);

    size_t steps = 0;

private:
    // Where a word longer than a line is cut, from `from` on: the offset
    // after at most `columns` characters, after the last path separator
    // there when that leaves at least half a line. `taken` is the number of
    // characters before the cut.
    size_t CutOfLongWord(size_t from, size_t wordEnd, size_t& taken);

    const std::string& mText;
    const size_t mColumns;
    std::string& mOut;
};

size_t Wrapper::CutOfLongWord(size_t from, size_t wordEnd, size_t& taken) {
    size_t characters = 0, end = from, afterSeparator = 0, separatorCharacters = 0;
    for (size_t i = from; i < wordEnd; ++i) {
        ++steps;
        if (!StartsCharacter(mText[i])) continue;
        if (characters == mColumns) break;
        ++characters;
        end = i + 1;
        while (end < wordEnd && !StartsCharacter(mText[end])) {
            ++steps;
            ++end;
        }
        if ((mText[i] == '/' || mText[i] == '\\') && characters * 2 >= mColumns) {
            afterSeparator = end;
            separatorCharacters = characters;
        }
    }
    taken = afterSeparator > 0 ? separatorCharacters : characters;
    return afterSeparator > 0 ? afterSeparator : end;
}

void Wrapper::Line(size_t begin, size_t end) {
    std::string current;
    size_t used = 0;  // characters in `current`
    bool first = true;
    size_t pos = begin;
    while (pos < end) {
        size_t wordStart = pos;
        while (wordStart < end && mText[wordStart] == ' ') {
            ++steps;
            ++wordStart;
        }
        if (wordStart == end) break;  // blanks at the end go
        size_t wordEnd = wordStart, length = 0;
        while (wordEnd < end && mText[wordEnd] != ' ') {
            ++steps;
            if (StartsCharacter(mText[wordEnd])) ++length;
            ++wordEnd;
        }
        const size_t blanks = wordStart - pos;
        pos = wordEnd;
        // The blanks before the first word are the line's indent.
        if ((first || used > 0) && used + blanks + length <= mColumns) {
            current.append(mText, wordStart - blanks, wordEnd - wordStart + blanks);
            used += blanks + length;
            first = false;
            continue;
        }
        first = false;
        if (used > 0) {
            mOut += current;
            mOut += '\n';
            current.clear();
            used = 0;
        }
        size_t from = wordStart;
        while (length > mColumns) {
            size_t taken = 0;
            const size_t cut = CutOfLongWord(from, wordEnd, taken);
            mOut.append(mText, from, cut - from);
            mOut += '\n';
            length -= taken;
            from = cut;
        }
        current.assign(mText, from, wordEnd - from);
        used = length;
    }
    mOut += current;
}

}  // namespace

std::string WrapBoxText(const std::string& text, size_t columns, size_t* steps) {
    columns = std::max<size_t>(columns, 1);
    std::string out;
    out.reserve(text.size() + text.size() / columns + 1);
    Wrapper wrapper(text, columns, out);
    size_t pos = 0;
    for (;;) {
        size_t end = text.find('\n', pos);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        wrapper.steps += end - pos;  // the look for the line's end
        size_t lineEnd = end;
        if (!last && lineEnd > pos && text[lineEnd - 1] == '\r') --lineEnd;
        wrapper.Line(pos, lineEnd);
        if (last) break;
        out += '\n';
        pos = end + 1;
    }
    if (steps) *steps = wrapper.steps;
    return out;
}

}  // namespace platform

#include "platform/BoxTextWrap.h"

#include <algorithm>

namespace platform {
namespace {

bool StartsCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

size_t CharacterCount(const std::string& text) {
    return size_t(std::count_if(text.begin(), text.end(), StartsCharacter));
}

// Where a word longer than a line is cut: the byte offset after at most
// `columns` characters, after the last path separator there when that
// leaves at least half a line.
size_t CutOfLongWord(const std::string& word, size_t columns) {
    size_t characters = 0, end = 0, afterSeparator = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        if (!StartsCharacter(word[i])) continue;
        if (characters == columns) break;
        ++characters;
        end = i + 1;
        while (end < word.size() && !StartsCharacter(word[end])) ++end;
        if ((word[i] == '/' || word[i] == '\\') && characters * 2 >= columns) afterSeparator = end;
    }
    return afterSeparator > 0 ? afterSeparator : end;
}

// One line of the text (no line break in it), wrapped into `out`.
void WrapLine(const std::string& line, size_t columns, std::string& out) {
    std::string current;
    size_t used = 0;  // characters in `current`
    bool first = true;
    size_t pos = 0;
    while (pos < line.size()) {
        const size_t wordStart = line.find_first_not_of(' ', pos);
        if (wordStart == std::string::npos) break;  // blanks at the end go
        const size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
        const size_t blanks = wordStart - pos;
        std::string word = line.substr(wordStart, wordEnd - wordStart);
        pos = wordEnd;
        const size_t length = CharacterCount(word);
        // The blanks before the first word are the line's indent.
        if ((first || used > 0) && used + blanks + length <= columns) {
            current += line.substr(wordStart - blanks, blanks) + word;
            used += blanks + length;
            first = false;
            continue;
        }
        first = false;
        if (used > 0) {
            out += current + '\n';
            current.clear();
            used = 0;
        }
        while (CharacterCount(word) > columns) {
            const size_t cut = CutOfLongWord(word, columns);
            out += word.substr(0, cut) + '\n';
            word.erase(0, cut);
        }
        current = word;
        used = CharacterCount(word);
    }
    out += current;
}

}  // namespace

std::string WrapBoxText(const std::string& text, size_t columns) {
    columns = std::max<size_t>(columns, 1);
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t end = text.find('\n', pos);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::string line = text.substr(pos, end - pos);
        if (!last && !line.empty() && line.back() == '\r') line.pop_back();
        WrapLine(line, columns, out);
        if (last) return out;
        out += '\n';
        pos = end + 1;
    }
}

}  // namespace platform

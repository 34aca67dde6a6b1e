#pragma once
// Game texts on a terminal. The game holds its texts in Windows-1252; a
// terminal expects UTF-8.
#include <string>

namespace platform {

// The text as UTF-8: as it stands when it is well-formed UTF-8 already,
// else read as Windows-1252 (an undefined byte becomes U+FFFD).
std::string TextForTerminal(const std::string& text);

// The same for text from outside the program (a server's reply, a name read
// from a file): every control character but line feed and tab (C0, DEL and
// the C1 controls U+0080..U+009F) is written as "\xNN", one per byte, so
// that the text cannot move the cursor, change colours or send the
// terminal commands.
std::string SafeTextForTerminal(const std::string& text);

}  // namespace platform

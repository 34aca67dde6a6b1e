#pragma once
// Text from outside the program (a server's reply, a name read from a file)
// printed on a terminal.
#include <string>

namespace platform {

// The text as UTF-8 (GameTextToUtf8) with every control character but line
// feed and tab (C0, DEL and the C1 controls U+0080..U+009F) written as
// "\xNN", one per byte, so that the text cannot move the cursor, change
// colours or send the terminal commands.
std::string SafeTextForTerminal(const std::string& text);

}  // namespace platform

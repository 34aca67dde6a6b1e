#pragma once
// The text of a message box, broken into lines that keep the box inside the
// screen. The system's boxes size themselves to their longest line and never
// break one, so a long message (a reason with a path in it) would make a box
// wider than an 800-pixel screen, cut at both ends.
#include <cstddef>
#include <string>

namespace platform {

// The longest line of a box, in characters. The X11 boxes draw in a fixed
// font 7 pixels a character wide: 70 of them with the box's margins make a
// box of about 520 pixels, which leaves room on an 800-pixel screen also for
// a font a third wider.
constexpr size_t kMessageBoxColumns = 70;

// `text` (UTF-8; a character counts once, whatever its bytes) in lines of at
// most `columns` characters. Lines break at blanks, which the break takes
// away; the text's own line breaks stay ("\r\n" becomes "\n"), and so do the
// blanks at the start of a line. A word longer than a line (a long path)
// starts a line of its own and is cut: after its last "/" or "\" that leaves
// at least half a line, else at the line's end. The work is linear in the
// text: `steps`, when given, receives the number of looks at its bytes.
std::string WrapBoxText(const std::string& text, size_t columns = kMessageBoxColumns, size_t* steps = nullptr);

}  // namespace platform

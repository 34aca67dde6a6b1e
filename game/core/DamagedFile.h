#pragma once
// A file of the player's that cannot be what it should be (damaged, cut
// short, of another kind, far too large) is set aside under a name of its
// own, so that it is neither read again nor written over, and the player is
// told once; the game goes on without it.
#include <string>

namespace k7 {

// What was wrong with a file that was refused, as the player is told it.
enum class FileFault {
    Damaged,     // its bytes cannot be what the file should hold
    Unreadable,  // what stands there cannot be read as a file (a folder, a pipe, a link that loops)
    TooNew,      // it is whole and was written by a newer version of the game
};

// Renames a damaged file (a file-system path) to the first free name of
// "<path>.damaged", "<path>.damaged-2", ..., so that it is neither read
// again nor written over. The new name; empty when the rename failed.
std::string SetDamagedFileAside(const std::string& path);

// Sets the file aside and tells so in one box captioned "Message", in words
// a player can read:
//   <what> "<path>" is damaged. It was set aside as "<new name>"; <without>.
// ("cannot be read" or "was written by a newer version of the game" for the
// other faults; <what> as "The saved game", <without> as "the game goes on
// without it"). The reason in the program's terms (`why`) goes to standard
// error. The new name; empty when the file could not be moved.
std::string ReportDamagedFile(const std::string& what, const std::string& path, const std::string& why,
                              FileFault fault = FileFault::Damaged,
                              const std::string& without = "the game goes on without it");

// One box captioned "Message" with the text: through the application when
// there is one, else straight to the message-box sink.
void ShowFileMessage(const std::string& text);

}  // namespace k7

#pragma once
// A file of the player's that cannot be what it should be (damaged, cut
// short, of another kind, far too large) is set aside under a name of its
// own, so that it is neither read again nor written over, and the player is
// told once; the game goes on without it.
#include <string>

namespace k7 {

// Renames a damaged file (a file-system path) to the first free name of
// "<path>.damaged", "<path>.damaged-2", ..., so that it is neither read
// again nor written over. The new name; empty when the rename failed.
std::string SetDamagedFileAside(const std::string& path);

// Sets the file aside and tells so in one box captioned "Message":
//   <what> "<path>" cannot be read (<why>). The file was kept as "<new name>".<afterwards>
// (<what> as "The saved game", <afterwards> as " The game starts without them."
// or empty). The new name; empty when the file could not be moved.
std::string ReportDamagedFile(const std::string& what, const std::string& path, const std::string& why,
                              const std::string& afterwards = "");

// One box captioned "Message" with the text: through the application when
// there is one, else straight to the message-box sink.
void ShowFileMessage(const std::string& text);

}  // namespace k7

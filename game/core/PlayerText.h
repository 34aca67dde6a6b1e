#pragma once
// The texts a player's files keep ("saves\state": player names, high-score
// names and levels, god pictures, the score server's address), held to what
// the game itself stores. A name is what the name boxes take: at most 20
// characters of the game's code page, no control characters, no blanks
// around it. Other texts have a bound of their own and no control
// characters either.
//
// The scripts' interface stores every such text through these rules, and a
// file read back must hold to them: a file that breaks them was not written
// by the game, and a name of megabytes would otherwise slow every screen
// that shows it and every file that lists it.
#include <cstddef>
#include <string>

namespace k7 {

// The name boxes' "max_chars".
constexpr size_t kMaxPlayerNameBytes = 20;
// A level as the high scores keep it ("12 - 3"), a picture's resource id.
constexpr size_t kMaxStoredTextBytes = 64;

// `text` with its control characters (bytes below 32, and 127) turned into
// blanks, cut to `maxBytes`.
std::string HoldText(const std::string& text, size_t maxBytes);
// Whether HoldText leaves `text` as it is.
bool IsHeldText(const std::string& text, size_t maxBytes);

// `name` as a name box leaves it: control characters become blanks, the
// blanks around it go, and it is cut to kMaxPlayerNameBytes (blanks the cut
// leaves at its end go too).
std::string PlayerName(const std::string& name);
// Whether PlayerName leaves `name` as it is.
bool IsPlayerName(const std::string& name);

}  // namespace k7

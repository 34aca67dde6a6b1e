#pragma once
struct lua_State;

namespace k7 {

// The scripts' whole-file functions for the player's files (a saved game's
// script state, the hints seen):
//   write_text_file(name, text) -> true, or nil and the reason: replaces the
//     file whole through a temporary file renamed over it, so that a crash or
//     a kill leaves the old text or the new one, never a part.
//   read_text_file(name [, max_bytes]) -> the text; nil when there is no such
//     file; nil and the reason when it cannot be read. Only a regular file of
//     at most max_bytes (1 MiB unless given) is read, at once and never
//     blocking: what stands there instead (a folder, a FIFO, a device, a file
//     far too large) is set aside as "<name>.damaged" with one message.
//   file_exists(name) -> whether anything stands at the name (nothing is opened).
//   show_file_message(text): tells the player about one of these files in
//     one box captioned "Message", as the game's own player files are told.
// Names are data paths ("saves\1.lua"); a name holding a zero byte is an error.
void RegisterFileLua(lua_State* L);

}  // namespace k7

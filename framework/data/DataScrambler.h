#pragma once
#include <cstddef>
#include <string>

namespace wv {

// The byte routine behind crypted data files. It keeps a value's length and
// stays within the characters an XML attribute holds without escapes: bytes
// from "!" to "~" other than '"', '&', '\'', '<' and '>' are turned into one
// another by a key that changes with the position; every other byte (blanks,
// control bytes, bytes of the upper half) stays as it is. A value scrambled
// from printable text is printable text again, never holds a zero byte and
// never needs an escape.
//
// This hides values from a casual look into the file; it protects nothing.
void ScrambleBytes(char* data, size_t length);
void UnscrambleBytes(char* data, size_t length);

// The encoder tool's transform of a whole data file: every attribute value of
// every row (child element of "data") is scrambled and a "crypted" element is
// added; with `unscramble` the values are restored and the "crypted" element
// removed. Throws std::runtime_error with a message naming the file when a
// file cannot be read, has no "data" element, is crypted already (scrambling)
// or is not crypted (unscrambling), or cannot be written.
void CryptDataFile(const std::string& inputPath, const std::string& outputPath, bool unscramble);

}  // namespace wv

#pragma once
#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/Justification.h"

#include <string>

namespace wv {
namespace gui {

// Conversions of template and data texts to values. They are part of the data
// file format and read numbers the same way whatever the process locale is
// (a "." is always the decimal point). None reports an error: what does not
// parse reads as 0 or leaves the value as it was, as noted.
//
// Note for template authors: fields read as "%i" (rectangles, int insets and
// the numeric colour form) take "0x" as hexadecimal and a leading "0" as
// octal, so "010" is 8.

// The leading decimal integer (blanks and a sign allowed), 0 when there is
// none; values beyond the int range are clamped.
int StringToInt(const std::string& text);
// The leading floating-point number, narrowed to float; 0 when there is none.
float StringToFloat(const std::string& text);
// The absolute value of StringToInt.
unsigned int StringToAbsInt(const std::string& text);
// True when the leading decimal integer is not 0 ("1", "-2"; not "true").
bool StringToBool(const std::string& text);
// Four "%i" fields x, y, width, height; fields after the first that fails are 0.
Brisk::Rect StringToRect(const std::string& text);
// Exactly "left", "center" or "right"; false (and `out` unchanged) otherwise.
bool StringToJustification(const std::string& text, justification::Justification& out);
// "xAARRGGBB" (at least nine characters; a bad digit counts as 0), or up to
// four "%i" fields alpha, red, green, blue; channels not read keep their value.
void StringToColor(const std::string& text, Brisk::Color& color);
// Four fields in the text order left, top, right, bottom; fields not read are 0.
CInsets StringToInsets(const std::string& text);
CIntInsets StringToIntInsets(const std::string& text);
// Two float fields x, y; fields not read are 0.
void StringToPoint(const std::string& text, float& x, float& y);

}  // namespace gui
}  // namespace wv

/*
 * Typed lookups on a template's attributes. Each reader fetches the raw text with FindAttribute;
 * when the key is absent it returns false and leaves `out` untouched. Otherwise it passes the text
 * to the matching ValueReaders converter and returns true. The readers differ only in that
 * converter, so a true result means the key exists, not that its text was valid.
 */
#include "framework/gui/CLoader.h"

namespace wv {
namespace gui {

// The typed readers of template attributes: a found key is converted even
// when its text does not parse (it then reads as 0 or leaves the value).

bool CLoader::CTemplate::GetFloatValue(const std::string& key, float& out) const {
    std::string text;
    if (!FindAttribute(key, text)) return false;
    out = StringToFloat(text);
    return true;
}

bool CLoader::CTemplate::GetIntValue(const std::string& key, int& out) const {
    std::string text;
    if (!FindAttribute(key, text)) return false;
    out = StringToInt(text);
    return true;
}

bool CLoader::CTemplate::GetAbsIntValue(const std::string& key, unsigned int& out) const {
    std::string text;
    if (!FindAttribute(key, text)) return false;
    out = StringToAbsInt(text);
    return true;
}

bool CLoader::CTemplate::GetBoolValue(const std::string& key, bool& out) const {
    std::string text;
    if (!FindAttribute(key, text)) return false;
    out = StringToBool(text);
    return true;
}

bool CLoader::CTemplate::GetRectValue(const std::string& key, Brisk::Rect& out) const {
    std::string text;
    if (!FindAttribute(key, text)) return false;
    out = StringToRect(text);
    return true;
}

bool CLoader::CTemplate::GetJustificationValue(const std::string& key, justification::Justification& out) const {
    std::string text;
    if (!FindAttribute(key, text)) return false;
    // The converter's own result is dropped, so for a text such as "top" `out` keeps its value and
    // the reader still returns true.
    StringToJustification(text, out);
    return true;
}

bool CLoader::CTemplate::GetColorValue(const std::string& key, Brisk::Color& out) const {
    std::string text;
    if (!FindAttribute(key, text)) return false;
    // StringToColor writes only the channels it can read: "x12" is too short and leaves `out` as
    // it was, while "10 20" sets just alpha and red.
    StringToColor(text, out);
    return true;
}

bool CLoader::CTemplate::GetInsetsValue(const std::string& key, CInsets& out) const {
    std::string text;
    if (!FindAttribute(key, text)) return false;
    out = StringToInsets(text);
    return true;
}

bool CLoader::CTemplate::GetIntInsetsValue(const std::string& key, CIntInsets& out) const {
    std::string text;
    if (!FindAttribute(key, text)) return false;
    out = StringToIntInsets(text);
    return true;
}

}  // namespace gui
}  // namespace wv

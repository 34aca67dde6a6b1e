#pragma once
// A reference to an engine font by resource id (scripts: "CFont").
#include <string>

#include "engine/base/ArchiveAccess.h"

namespace Brisk {
class Font;
}

namespace wv {
namespace gui {

class CFont {
public:
    // The font as given (may be null); no id.
    explicit CFont(Brisk::Font* font = nullptr) : font(font) {}
    // The font the resource manager has under the id (null when none). Throws
    // std::logic_error while the manager is not set.
    explicit CFont(const std::string& fontId);

    // The same on an existing reference.
    void SetFont(const std::string& fontId);
    Brisk::Font* GetFont() const { return font; }
    const std::string& GetFontId() const { return id; }

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    Brisk::Font* font = nullptr;
    std::string id;
};

}  // namespace gui
}  // namespace wv

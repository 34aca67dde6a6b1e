#include "framework/gui/CFont.h"

#include <cstdio>

#include "engine/graphics/ImageFont.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/ResourceManagerAccess.h"

namespace wv {
namespace gui {

CFont::CFont(const std::string& fontId) { SetFont(fontId); }

void CFont::SetFont(const std::string& fontId) {
    font = RequireResourceManager().GetFont(fontId);
    id = fontId;
    // Once per resolution, so that a missing font shows in the log without
    // flooding it while the text is drawn.
    if (!font && !fontId.empty()) std::fprintf(stderr, "Font resource not found: \"%s\"\n", fontId.c_str());
}

}  // namespace gui
}  // namespace wv

/*
 * Renders a text once into a white picture of its own. RenderFont finds the font through the
 * resource manager, RenderSize measures the text padded by one blank on each side, and
 * RebuildImage draws it and hands the picture to ShowRendered. The archive reader calls the same
 * two helpers to charge its budget with the exact size before it renders again.
 */
#include "framework/graphics/CTextParticleNode.h"

#include <utility>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/ImageFont.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/ResourceManagerAccess.h"

namespace wv {
namespace graphics {

CTextParticleNode::CTextParticleNode() = default;

CTextParticleNode::CTextParticleNode(const std::string& text_, const std::string& fontId_)
    : text(text_), fontId(fontId_) {
    RebuildImage();
}

CTextParticleNode::CTextParticleNode(ParticleEmitterPtr emitter_, const std::string& text_,
                                     const std::string& fontId_, bool eternal_)
    : CParticleNode(std::move(emitter_), eternal_), text(text_), fontId(fontId_) {
    RebuildImage();
}

CTextParticleNode::~CTextParticleNode() = default;

Brisk::ImageFont* CTextParticleNode::RenderFont() const {
    if (text.empty() || fontId.empty()) return nullptr;
    return gui::RequireResourceManager().GetFont(fontId);
}

std::pair<int, int> CTextParticleNode::RenderSize(Brisk::ImageFont& font) const {
    // The width counts a blank on each side. For example, the text "ab" is measured as " ab ", and
    // the height is the font's full height.
    return {font.StringWidth(" " + text + " "), font.GetHeight()};
}

void CTextParticleNode::RebuildImage() {
    Brisk::ImageFont* font = RenderFont();
    if (!font) return;
    const auto [width, height] = RenderSize(*font);
    // A picture already made is kept, so the reader resets `rendered` before calling this to
    // render afresh.
    if (rendered) return;
    std::unique_ptr<Brisk::DDImage> picture = NewRenderTarget(width, height);
    if (!picture) return;
    {
        Brisk::Graphics g(picture.get());
        g.SetColor(Brisk::Color(255, 255, 255, 255));
        g.SetFont(font);
        // The x position skips the leading blank. The y position is the ascent, measured from the
        // font's top, as RenderSize's height is.
        g.DrawString(text, font->CharWidth(' '), font->GetAscent());
    }
    rendered = std::move(picture);
    ShowRendered(rendered.get());
}

}  // namespace graphics
}  // namespace wv

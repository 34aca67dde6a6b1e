#pragma once
// A particle that shows a text in a font: the text is rendered once, when the
// node is made, into a picture of its own (white, with one blank of room on
// either side) and then drawn like any other picture, centred on the position.
#include <memory>
#include <string>
#include <utility>

#include "engine/base/ArchiveAccess.h"
#include "framework/graphics/CParticleNode.h"

namespace Brisk {
class DDImage;
class ImageFont;
}

namespace wv {
namespace graphics {

class CTextParticleNode : public CParticleNode {
public:
    // Shows nothing.
    CTextParticleNode();
    CTextParticleNode(const std::string& text, const std::string& fontId);
    CTextParticleNode(ParticleEmitterPtr emitter, const std::string& text, const std::string& fontId, bool eternal);
    ~CTextParticleNode() override;

    // Renders the text unless it is empty, the font is unknown or the picture
    // was rendered already.
    void RebuildImage();

    const std::string& GetText() const { return text; }
    const std::string& GetFontId() const { return fontId; }
    const Brisk::DDImage* GetRenderedImage() const { return rendered.get(); }

private:
    // The font the text is rendered in: none without a text, a font id or a
    // font of that id.
    Brisk::ImageFont* RenderFont() const;
    // The size of the text's picture in `font`, from the font's top.
    std::pair<int, int> RenderSize(Brisk::ImageFont& font) const;

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::unique_ptr<Brisk::DDImage> rendered;
    std::string text;
    std::string fontId;
};

}  // namespace graphics
}  // namespace wv

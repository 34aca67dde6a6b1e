#pragma once
// A particle that shows a playing piece of the game in a colour: the piece's
// picture (from the game's services) is rendered once, when the node is made,
// into a picture of its own and then drawn like any other picture, centred on
// the position.
#include <memory>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "framework/graphics/CParticleNode.h"

namespace Brisk {
class DDImage;
}

namespace wv {
namespace graphics {

class CShapeParticleNode : public CParticleNode {
public:
    // Shape id -1: shows nothing.
    CShapeParticleNode();
    CShapeParticleNode(int shapeId, const Brisk::Color& shapeColor);
    CShapeParticleNode(ParticleEmitterPtr emitter, int shapeId, const Brisk::Color& shapeColor, bool eternal);
    ~CShapeParticleNode() override;

    // Renders the piece unless the id is -1, the colour is the default colour
    // (0, 0, 0, 255), the game has no picture for it or the picture was
    // rendered already.
    void RebuildImage();

    int GetShapeId() const { return shapeId; }
    const Brisk::Color& GetShapeColor() const { return shapeColor; }
    const Brisk::DDImage* GetRenderedImage() const { return rendered.get(); }

private:
    // The game's picture of the piece, when RebuildImage would render one.
    bool FindPiece(gui::CImage& piece) const;
    // Renders `piece` into the node's own picture.
    void Render(const gui::CImage& piece);

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    std::unique_ptr<Brisk::DDImage> rendered;
    int shapeId = -1;
    Brisk::Color shapeColor;
};

}  // namespace graphics
}  // namespace wv

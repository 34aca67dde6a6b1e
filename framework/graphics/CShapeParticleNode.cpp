/*
 * Builds a coloured picture of a game piece once. FindPiece asks the game services for the piece's
 * picture, and Render draws it, tinted, into a new render target that the node keeps and shows.
 * Both constructors that take a piece render at once. Because Render keeps a picture it has
 * already made, whatever wants a fresh one must reset `rendered` first, as the archive reader
 * does.
 */
#include "framework/graphics/CShapeParticleNode.h"

#include <utility>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/Graphics.h"
#include "framework/graphics/CGameServices.h"

namespace wv {
namespace graphics {

CShapeParticleNode::CShapeParticleNode() = default;

CShapeParticleNode::CShapeParticleNode(int shapeId_, const Brisk::Color& shapeColor_)
    : shapeId(shapeId_), shapeColor(shapeColor_) {
    RebuildImage();
}

CShapeParticleNode::CShapeParticleNode(ParticleEmitterPtr emitter_, int shapeId_, const Brisk::Color& shapeColor_,
                                       bool eternal_)
    : CParticleNode(std::move(emitter_), eternal_), shapeId(shapeId_), shapeColor(shapeColor_) {
    RebuildImage();
}

CShapeParticleNode::~CShapeParticleNode() = default;

bool CShapeParticleNode::FindPiece(gui::CImage& piece) const {
    // The default Brisk::Color counts as no colour, so a piece in that colour is never looked up.
    if (shapeId == -1 || shapeColor == Brisk::Color()) return false;
    CGameServices* services = GetGameServices();
    return services && services->GetShapeImage(shapeId, shapeColor, piece);
}

void CShapeParticleNode::RebuildImage() {
    gui::CImage piece;
    if (FindPiece(piece)) Render(piece);
}

void CShapeParticleNode::Render(const gui::CImage& piece) {
    // Only the first successful render sticks. Later calls keep the existing picture until
    // `rendered` is reset.
    if (rendered) return;
    const gui::CIntVector frame = piece.GetImageSize();
    std::unique_ptr<Brisk::DDImage> picture = NewRenderTarget(frame.x, frame.y);
    // A render target or graphics that cannot be made leaves the node without a picture, and a
    // later call may try again.
    if (!picture) return;
    std::unique_ptr<Brisk::Graphics> g(picture->MakeGraphics());
    if (!g) return;
    g->SetColor(shapeColor);
    piece.Draw(g.get(), 0.0f, 0.0f);
    // The graphics is destroyed before the picture is stored and shown, so drawing into it has
    // ended by then.
    g.reset();
    rendered = std::move(picture);
    ShowRendered(rendered.get());
}

}  // namespace graphics
}  // namespace wv

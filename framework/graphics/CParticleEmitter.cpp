/*
 * Base emitter: emitting and updating do nothing until a subclass overrides them.
 */
#include "framework/graphics/CParticleEmitter.h"

namespace wv {
namespace graphics {

CParticleEmitter::~CParticleEmitter() = default;

void CParticleEmitter::Emit(CParticleNode&) {}

void CParticleEmitter::Update(float) {}

}  // namespace graphics
}  // namespace wv

/*
 * Destroys the node at an active update once it holds no particles; Advance limits the check to
 * the action's window.
 */
#include "framework/graphics/CDieOnChildDiesAction.h"

#include "framework/graphics/CParticleNode.h"

namespace wv {
namespace graphics {

void CDieOnChildDiesAction::Do(CParticleNode& node, float elapsed) {
    if (!Advance(elapsed)) return;
    if (node.GetParticleNumber() == 0) node.Destroy();
}

}  // namespace graphics
}  // namespace wv

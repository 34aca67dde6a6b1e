/*
 * Keeps the registered services in a file-local pointer; registering replaces it, null
 * unregisters, and nothing is owned or deleted.
 */
#include "framework/graphics/CGameServices.h"

namespace wv {
namespace graphics {

namespace {
CGameServices* gServices = nullptr;
}

CGameServices::~CGameServices() = default;

void SetGameServices(CGameServices* services) { gServices = services; }

CGameServices* GetGameServices() { return gServices; }

}  // namespace graphics
}  // namespace wv

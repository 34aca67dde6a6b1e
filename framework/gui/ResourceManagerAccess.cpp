/*
 * Defines the unowned global resource manager pointer, which stays null until the game sets it,
 * and an accessor that throws while it is unset.
 */
#include "framework/gui/ResourceManagerAccess.h"

#include <stdexcept>

namespace wv {
namespace gui {

Brisk::ResourceManager* g_ResourceManager = nullptr;

Brisk::ResourceManager& RequireResourceManager() {
    if (!g_ResourceManager) {
        throw std::logic_error("Global variable \"wv:gui::g_ResourceManager\" is not initialized!");
    }
    return *g_ResourceManager;
}

}  // namespace gui
}  // namespace wv

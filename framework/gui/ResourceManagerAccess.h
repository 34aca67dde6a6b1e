#pragma once
// The engine resource manager through which the framework's image and font
// references resolve their ids. The game sets the pointer during its
// initialisation; it is not owned.
namespace Brisk {
class ResourceManager;
}

namespace wv {
namespace gui {

extern Brisk::ResourceManager* g_ResourceManager;

// The manager; throws std::logic_error
// "Global variable "wv:gui::g_ResourceManager" is not initialized!" while it is not set.
Brisk::ResourceManager& RequireResourceManager();

}  // namespace gui
}  // namespace wv

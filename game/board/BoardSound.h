#pragma once
// Sounds of the board and progress widgets: played once by their resource id
// through the application; nothing while there is no application or no sound
// of that id.
#include <string>

namespace k7 {

void PlayBoardSound(const std::string& soundId);

}  // namespace k7

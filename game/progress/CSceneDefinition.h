#pragma once
// The pictures of one background scene: its id, the picture of the god that
// belongs to it, and its floors. The floor list has an even length 2n: the
// first n are the intact floors from top to bottom, the last n their melted
// pictures in the same order (floor k melts into picture n + k).
#include <string>
#include <vector>

namespace k7 {

class CSceneDefinition {
public:
    // Floors in the list: half its length (the intact ones).
    size_t GetFloorCount() const { return floorImages.size() / 2; }

    std::string id;
    std::string godImage;  // scripts see it as "god_image"
    std::vector<std::string> floorImages;
};

}  // namespace k7

#pragma once

#include <string>

#include "tools/contentgen/AssetSet.h"
#include "tools/contentgen/Canvas.h"
#include "tools/contentgen/FontBaker.h"

namespace contentgen {

// The pictures of the player's progress: the god's sky, the gods and their
// glow, the life scenes (floors, faded and alive), the satisfaction meter
// and the hint bubbles with their still pictures.
constexpr int kSkyWidth = 360;
constexpr int kSkyHeight = 140;
constexpr int kGodWidth = 96;
constexpr int kGodHeight = 128;
constexpr int kSceneWidth = 480;
constexpr int kSceneFloors = 3;
constexpr int kFloorHeight = 88;
constexpr int kSceneCount = 3;
constexpr int kMeterWidth = 320;
constexpr int kMeterHeight = 24;

const char* GodName(int index);
const char* SceneName(int index);

Canvas Sky();
Canvas God(int index);
Canvas GodGlow();
// A whole scene, in full colour (alive) or faded as before the people's
// favour came back.
Canvas Scene(int index, bool alive);
// What the life scene shows behind its floors while they slide in from the
// sides: the faded scene streaked sideways, as if in motion, and dimmed, so
// that the scene's area never shows bare while the floors come.
Canvas SceneBackdrop(const Canvas& faded);
// A picture standing in for a hint movie: the hint's two lines of text.
Canvas HintPicture(const BakedFont& font, const std::string& line1, const std::string& line2);

void MakeScenePictures(AssetSet& set, const std::string& fontFolder);

}  // namespace contentgen

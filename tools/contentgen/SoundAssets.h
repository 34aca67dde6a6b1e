#pragma once
#include <string>
#include <vector>

#include "tools/contentgen/AssetSet.h"

namespace contentgen {

constexpr int kSoundRate = 44100;

// One sound effect: its file (under "sounds/"), what plays it, and how it is
// made.
struct SoundEffect {
    std::string file;
    std::string use;
    Signal (*make)(Synth& synth);
};
const std::vector<SoundEffect>& SoundEffects();

void MakeSounds(AssetSet& set);

}  // namespace contentgen

#pragma once
#include "tools/contentgen/AssetSet.h"
#include "tools/contentgen/ModuleWriter.h"

namespace contentgen {

// The two pieces of music, as tracker modules that loop: "menu" (slow, harp
// and flute over a pad) and "game" (a drum groove, bass and a lead), both in
// D minor with the raised seventh that gives them their old-world colour.
xm::Module MenuMusic();
xm::Module GameMusic();
// Seconds of one pass through the order.
double ModuleSeconds(const xm::Module& module);

void MakeMusic(AssetSet& set);

}  // namespace contentgen

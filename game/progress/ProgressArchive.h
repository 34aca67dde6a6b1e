#pragma once
// Export names of the progress widgets (see framework/gui/widgets/WidgetArchive.cpp
// for the pattern).
#include "framework/gui/widgets/WidgetArchive.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"

BOOST_CLASS_EXPORT_KEY2(k7::CLifeScene, "k7::CLifeScene")
BOOST_CLASS_EXPORT_KEY2(k7::CSatisfactionView, "k7::CSatisfactionView")

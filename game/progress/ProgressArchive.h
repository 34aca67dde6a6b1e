#pragma once
// Export names of the game's progress widgets (see framework/gui/GuiArchive.h).
#include "framework/gui/widgets/WidgetArchive.h"
// Shop button, amulets and gods.
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CGlowGodWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CShopButton.h"
// Life scenes and the satisfaction view.
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"

BOOST_CLASS_EXPORT_KEY2(k7::CShopButton, "k7::CShopButton")
BOOST_CLASS_EXPORT_KEY2(k7::CAmuletPlace, "k7::CAmuletPlace")
BOOST_CLASS_EXPORT_KEY2(k7::CGlowGodWidget, "k7::CGlowGodWidget")
BOOST_CLASS_EXPORT_KEY2(k7::CGodPlace, "k7::CGodPlace")

BOOST_CLASS_EXPORT_KEY2(k7::CLifeScene, "k7::CLifeScene")
BOOST_CLASS_EXPORT_KEY2(k7::CSatisfactionView, "k7::CSatisfactionView")

#pragma once
// Export names of the progress widgets (see framework/gui/widgets/WidgetArchive.cpp
// for the pattern).
#include "framework/gui/widgets/WidgetArchive.h"
#include "game/progress/CAmuletPlace.h"
#include "game/progress/CGlowGodWidget.h"
#include "game/progress/CGodPlace.h"
#include "game/progress/CLifeScene.h"
#include "game/progress/CSatisfactionView.h"
#include "game/progress/CShopButton.h"

// Shop button, amulets and gods. An amulet is written in place (in its
// place widget), never through a pointer.
BOOST_CLASS_EXPORT_KEY2(k7::CAmulet, "k7::CAmulet")
BOOST_CLASS_EXPORT_KEY2(k7::CShopButton, "k7::CShopButton")
BOOST_CLASS_EXPORT_KEY2(k7::CAmuletPlace, "k7::CAmuletPlace")
BOOST_CLASS_EXPORT_KEY2(k7::CGlowGodWidget, "k7::CGlowGodWidget")
BOOST_CLASS_EXPORT_KEY2(k7::CGodPlace, "k7::CGodPlace")
// Life scenes and the satisfaction view.
BOOST_CLASS_EXPORT_KEY2(k7::CLifeScene, "k7::CLifeScene")
BOOST_CLASS_EXPORT_KEY2(k7::CSatisfactionView, "k7::CSatisfactionView")

// Versions (see "Versions" in framework/gui/GuiArchive.h).
BOOST_CLASS_VERSION(k7::CShopButton, 0)
BOOST_CLASS_VERSION(k7::CAmuletPlace, 0)
BOOST_CLASS_VERSION(k7::CGlowGodWidget, 0)
BOOST_CLASS_VERSION(k7::CGodPlace, 0)
BOOST_CLASS_VERSION(k7::CLifeScene, 0)
BOOST_CLASS_VERSION(k7::CSatisfactionView, 0)
BOOST_CLASS_VERSION(k7::CAmulet, 0)

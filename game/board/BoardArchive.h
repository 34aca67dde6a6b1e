/*
 * Registers each board widget class with Boost.Serialization under a fixed export name and pins
 * its class version at 0, so these widgets can be saved and restored through pointers to a base
 * class. An archive records the name string, and each class's serialize receives the version,
 * which it can use to tell older field layouts from newer ones.
 */
#pragma once
// Export names of the board's classes (see framework/gui/widgets/WidgetArchive.cpp
// for the steps that add an archived class).
#include "framework/gui/widgets/WidgetArchive.h"
#include "game/board/CBonus.h"
#include "game/board/CCursor.h"
#include "game/board/CDiscard.h"
#include "game/board/CFillShape.h"
#include "game/board/CHole.h"
#include "game/board/CPipeline.h"
#include "game/board/CShape.h"
#include "game/board/CStripe.h"
#include "game/board/CStripeArea.h"
#include "game/board/CSwitchShape.h"

// The quoted name is what archives store for the type, so changing it stops existing saves from
// being read.
BOOST_CLASS_EXPORT_KEY2(k7::CShape, "k7::CShape")
BOOST_CLASS_EXPORT_KEY2(k7::CSwitchShape, "k7::CSwitchShape")
BOOST_CLASS_EXPORT_KEY2(k7::CFillShape, "k7::CFillShape")
BOOST_CLASS_EXPORT_KEY2(k7::CPipeline, "k7::CPipeline")
BOOST_CLASS_EXPORT_KEY2(k7::CCursor, "k7::CCursor")
BOOST_CLASS_EXPORT_KEY2(k7::CDiscard, "k7::CDiscard")
BOOST_CLASS_EXPORT_KEY2(k7::CBonus, "k7::CBonus")
BOOST_CLASS_EXPORT_KEY2(k7::CHole, "k7::CHole")
BOOST_CLASS_EXPORT_KEY2(k7::CStripe, "k7::CStripe")
BOOST_CLASS_EXPORT_KEY2(k7::CStripeArea, "k7::CStripeArea")

// Versions (see "Versions" in framework/gui/GuiArchive.h).
BOOST_CLASS_VERSION(k7::CShape, 0)
BOOST_CLASS_VERSION(k7::CSwitchShape, 0)
BOOST_CLASS_VERSION(k7::CFillShape, 0)
BOOST_CLASS_VERSION(k7::CPipeline, 0)
BOOST_CLASS_VERSION(k7::CCursor, 0)
BOOST_CLASS_VERSION(k7::CDiscard, 0)
BOOST_CLASS_VERSION(k7::CBonus, 0)
BOOST_CLASS_VERSION(k7::CHole, 0)
BOOST_CLASS_VERSION(k7::CStripe, 0)
BOOST_CLASS_VERSION(k7::CStripeArea, 0)

#pragma once
// Versions of the data folder's archived classes (see "Versions" in
// framework/gui/GuiArchive.h); their layout is in DataArchive.cpp.
#include <boost/serialization/version.hpp>

#include "framework/data/CLocalString.h"

BOOST_CLASS_VERSION(wv::gui::CLocalString, 0)

#pragma once
// Archive names and versions of the player and the profiles (layout in
// CoreArchive.cpp). Both are written in place, never through a base pointer,
// so their names never reach a file; every unit that archives them includes
// this header all the same, so that each class has its one name and version
// wherever it is archived. To add a field later: raise the class's version
// below to N and serialize the field only `if (version >= N)`, keeping its
// default for older files.
#include <boost/serialization/export.hpp>
#include <boost/serialization/version.hpp>

#include "game/core/CPlayer.h"
#include "game/core/CProfileManager.h"

BOOST_CLASS_EXPORT_KEY2(k7::CPlayer, "k7::CPlayer")
BOOST_CLASS_EXPORT_KEY2(k7::CProfile, "k7::CProfile")
BOOST_CLASS_EXPORT_KEY2(k7::CProfileManager, "k7::CProfileManager")

BOOST_CLASS_VERSION(k7::CPlayer, 0)
BOOST_CLASS_VERSION(k7::CProfile, 0)
BOOST_CLASS_VERSION(k7::CProfileManager, 0)

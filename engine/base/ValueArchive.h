#pragma once
// Archive layout of the engine's value types (see ArchiveReader.h). To add a
// field later: raise the type's version below to N and serialize the field
// only `if (version >= N)`, keeping its default for older files. Reading
// holds colours and rectangles to the ranges of SavedGameLimits.h.
#include <boost/serialization/version.hpp>

#include "engine/base/BriskVector2.h"
#include "engine/base/Color.h"
#include "engine/base/SavedGameLimits.h"
#include "engine/base/TRect.h"

namespace Brisk {

// Alpha first.
template <class Archive>
void serialize(Archive& ar, Color& c, unsigned /*version*/) {
    ar & c.alpha & c.red & c.green & c.blue;
    if constexpr (Archive::is_loading::value) saved::RequireColor(c, "a colour is out of range");
}

template <class Archive, typename T>
void serialize(Archive& ar, TRect<T>& r, unsigned /*version*/) {
    ar & r.x & r.y & r.width & r.height;
    if constexpr (Archive::is_loading::value) saved::RequireRect(r, "a rectangle is out of range");
}

template <class Archive>
void serialize(Archive& ar, BriskVector2& v, unsigned /*version*/) {
    ar & v.x & v.y;
}

}  // namespace Brisk

BOOST_CLASS_VERSION(Brisk::Color, 0)
BOOST_CLASS_VERSION(Brisk::TRect<float>, 0)
BOOST_CLASS_VERSION(Brisk::TRect<int>, 0)
BOOST_CLASS_VERSION(Brisk::BriskVector2, 0)

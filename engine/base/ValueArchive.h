#pragma once
// Archive layout of the engine's value types (see ArchiveReader.h). To add a
// field later: raise the type's version below to N and serialize the field
// only `if (version >= N)`, keeping its default for older files.
#include <boost/serialization/version.hpp>

#include "engine/base/BriskVector2.h"
#include "engine/base/Color.h"
#include "engine/base/TRect.h"

namespace Brisk {

// Alpha first.
template <class Archive>
void serialize(Archive& ar, Color& c, unsigned /*version*/) {
    ar & c.alpha & c.red & c.green & c.blue;
}

template <class Archive, typename T>
void serialize(Archive& ar, TRect<T>& r, unsigned /*version*/) {
    ar & r.x & r.y & r.width & r.height;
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

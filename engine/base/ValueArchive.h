#pragma once
// Archive layout of the engine's value types (see ArchiveReader.h).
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

#pragma once
// Archive layout of the framework's base widgets and value types: the export
// names of this folder's classes and the layout of the plain value types.
// Every archive file of a folder above includes this header (directly or
// through its own folder's header), so that each class has one export name
// wherever it is archived.
#include <boost/serialization/export.hpp>

#include <array>
#include <cstddef>

#include "engine/base/ArchiveReader.h"
#include "engine/base/ValueArchive.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CIntVector.h"
#include "framework/gui/CWidgetComposition.h"

BOOST_CLASS_EXPORT_KEY2(wv::gui::CWidgetComposition, "wv::gui::CWidgetComposition")
BOOST_CLASS_EXPORT_KEY2(wv::gui::CBriskWidgetAgent, "wv::gui::CBriskWidgetAgent")
BOOST_CLASS_EXPORT_KEY2(wv::gui::CImage, "wv::gui::CImage")

namespace wv {
namespace gui {

template <class Archive>
void serialize(Archive& ar, CIntVector& v, unsigned /*version*/) {
    ar & v.x & v.y;
}

// Left, top, right, bottom (the fields are held left, right, top, bottom).
template <class Archive, typename T>
void serialize(Archive& ar, TInsets<T>& insets, unsigned /*version*/) {
    ar & insets.left & insets.top & insets.right & insets.bottom;
}

// A fixed array in the library's form for a plain array (its count, then the
// elements), without a class record for std::array.
template <class Archive, typename T, std::size_t N>
void ArchiveArray(Archive& ar, std::array<T, N>& elements) {
    ar & *static_cast<T(*)[N]>(static_cast<void*>(elements.data()));
}

// An int that indexes something: reading refuses values outside [low, high].
template <class Archive>
void ArchiveIndex(Archive& ar, int& value, int low, int high, const char* what) {
    ar & value;
    if constexpr (Archive::is_loading::value) Brisk::RequireArchive(value >= low && value <= high, what);
}

}  // namespace gui
}  // namespace wv

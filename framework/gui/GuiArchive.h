#pragma once
// Archive layout of the framework's base widgets and value types: the export
// names of this folder's classes and the layout of the plain value types.
// Every archive file of a folder above includes this header (directly or
// through its own folder's header), so that each class has one export name
// wherever it is archived.
//
// Versions: every archived class states its version in its folder's archive
// header, beside its export name (or in its own header when it serializes
// there): BOOST_CLASS_VERSION, 0 unless a field was added since, seen
// wherever the class is archived, so that it is the same everywhere. To
// add a field to a class later: raise its version to N, serialize the new
// field only `if (version >= N)` and leave it at its default otherwise (files
// of older versions do not hold it). A file holding a class in a version
// newer than the class's own is refused (Brisk::ArchiveTooNew).
#include <boost/serialization/export.hpp>
#include <boost/serialization/version.hpp>

#include <array>
#include <cstddef>
#include <vector>

#include "engine/base/ArchiveReader.h"
#include "engine/base/SavedGameLimits.h"
#include "engine/base/ValueArchive.h"
#include "framework/data/DataArchive.h"
#include "framework/gui/CBriskWidgetAgent.h"
#include "framework/gui/CFont.h"
#include "framework/gui/CImage.h"
#include "framework/gui/CInsets.h"
#include "framework/gui/CIntVector.h"
#include "framework/gui/CWidgetComposition.h"

BOOST_CLASS_EXPORT_KEY2(wv::gui::CWidgetComposition, "wv::gui::CWidgetComposition")
BOOST_CLASS_EXPORT_KEY2(wv::gui::CBriskWidgetAgent, "wv::gui::CBriskWidgetAgent")
BOOST_CLASS_EXPORT_KEY2(wv::gui::CImage, "wv::gui::CImage")

// Versions (see above).
BOOST_CLASS_VERSION(wv::gui::CWidgetComposition, 0)
BOOST_CLASS_VERSION(wv::gui::CBriskWidgetAgent, 0)
BOOST_CLASS_VERSION(wv::gui::CImage, 0)
BOOST_CLASS_VERSION(wv::gui::CBaseWidget, 0)
BOOST_CLASS_VERSION(wv::gui::CFont, 0)
BOOST_CLASS_VERSION(wv::gui::CIntVector, 0)
BOOST_CLASS_VERSION(wv::gui::TInsets<float>, 0)
BOOST_CLASS_VERSION(wv::gui::TInsets<int>, 0)

namespace wv {
namespace gui {

template <class Archive>
void serialize(Archive& ar, CIntVector& v, unsigned /*version*/) {
    ar & v.x & v.y;
}

// Left, top, right, bottom (the fields are held left, right, top, bottom).
// Reading holds each to the range of a position.
template <class Archive, typename T>
void serialize(Archive& ar, TInsets<T>& insets, unsigned /*version*/) {
    ar & insets.left & insets.top & insets.right & insets.bottom;
    if constexpr (Archive::is_loading::value)
        for (T inset : {insets.left, insets.top, insets.right, insets.bottom})
            Brisk::saved::RequirePosition(float(inset), "an inset is out of range");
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

// Every widget the reader has read so far, once each, whether it came through
// a pointer or lies inside another object, in the order their reading began.
// Checks that need the whole saved game (which widget holds which) run over
// them once it is read; the widgets belong to what was read, not to the list.
const std::vector<CBaseWidget*>& WidgetsRead(Brisk::ArchiveReader& ar);

}  // namespace gui
}  // namespace wv

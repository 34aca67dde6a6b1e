#pragma once
// Archive layout of the high-score records (see RecordsArchive.cpp). The
// records are written directly into "saves\state", never through a pointer,
// so no class of this folder needs an export name. To add a field later:
// raise the class's version below to N and serialize the field only
// `if (version >= N)`, keeping its default for older files.
#include <boost/serialization/version.hpp>

#include "game/records/CRecords.h"

BOOST_CLASS_VERSION(k7::CRecords, 0)
BOOST_CLASS_VERSION(k7::CRecords::Record, 0)
BOOST_CLASS_VERSION(k7::CRecords::SendRecord, 0)
BOOST_CLASS_VERSION(k7::FileTime, 0)

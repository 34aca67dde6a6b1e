#pragma once
// Archive layout of the high-score records (see RecordsArchive.cpp). The
// records are written directly into "saves\state", never through a pointer,
// so their export name never reaches a file; every unit that archives them
// includes this header all the same, so that the class has its one name
// wherever it is archived. To add a field later: raise the class's version
// below to N and serialize the field only `if (version >= N)`, keeping its
// default for older files.
#include <boost/serialization/export.hpp>
#include <boost/serialization/version.hpp>

#include "game/records/CRecords.h"

BOOST_CLASS_EXPORT_KEY2(k7::CRecords, "k7::CRecords")
BOOST_CLASS_VERSION(k7::CRecords, 0)
BOOST_CLASS_VERSION(k7::CRecords::Record, 0)
BOOST_CLASS_VERSION(k7::CRecords::SendRecord, 0)
BOOST_CLASS_VERSION(k7::FileTime, 0)

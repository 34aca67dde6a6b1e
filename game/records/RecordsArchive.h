#pragma once
// Archive layout of the high-score records (see RecordsArchive.cpp). The
// records are written directly into "saves\state", never through a pointer,
// so their export name never reaches a file; every unit that archives them
// includes this header all the same, so that the class has its one name
// wherever it is archived.
#include <boost/serialization/export.hpp>

#include "game/records/CRecords.h"

BOOST_CLASS_EXPORT_KEY2(k7::CRecords, "k7::CRecords")

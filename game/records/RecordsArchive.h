#pragma once
// Archive layout of the high-score records (see RecordsArchive.cpp). The
// records are written directly into "saves\state", never through a pointer,
// so no class of this folder needs an export name.
#include "game/records/CRecords.h"

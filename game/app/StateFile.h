#pragma once
// "saves\state": the profiles and the high-score records, read once when the
// game starts and written whenever they change and at shutdown. The file is a
// binary archive of the profile manager followed by the records, under the
// header of ArchiveFile.h.
//
// Writing replaces the file as a whole (a temporary file renamed over it), so
// a crash leaves the old or the new file. Reading goes into temporaries that
// replace the process-wide objects only when the whole file was read: a
// missing file is a first run; a damaged one is set aside under a new name
// with one message, and the game starts without profiles. Texts beyond what
// the game stores are held as it stores them, and names or save numbers that
// two players share are mended (CProfileManager::Mend), told on standard
// error: the next write keeps the file so.
#include <string>

namespace k7 {

extern const char* const kStateFile;  // "saves\\state"

// Writes the file (a data path). False, with the reason in `*error`, when it
// was not written; without a "saves" folder nothing is written.
bool SaveStateFile(const std::string& file = kStateFile, std::string* error = nullptr);

enum class StateFileLoad { Loaded, Missing, SetAside };

// Reads the file into the profile manager (and the records). A damaged file
// is renamed to "<file>.damaged" (or "<file>.damaged-2", ... when that name is
// taken) and reported in a box captioned "Message"; the objects stay as they
// were. Temporary files left by an interrupted write are removed first.
StateFileLoad LoadStateFile(const std::string& file = kStateFile);

}  // namespace k7

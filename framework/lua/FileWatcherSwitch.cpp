#include "framework/lua/CFileWatcher.h"

#include "platform/IniFile.h"

namespace wv {

// Kept apart from the watcher so that code using only the watcher does not
// pull in the ini reader.
void CFileWatcher::ReadSwitch(const platform::IniFile& gameIni) {
    SetDisabled(gameIni.GetInt("debug", "monitor_files", 0) == 0);
}

}  // namespace wv

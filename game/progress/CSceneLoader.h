#pragma once
// The scene definitions by id, read from data files: table "image_setting"
// under "data", attributes "id", "floors" (picture ids separated by single
// blanks) and "god", each an empty text when absent.
//
// A row whose floor list has an odd length (two blanks in a row give an empty
// id between them, an absent or empty "floors" one empty id) is refused with
// a message box ("image_setting error") and loading goes on. A later row with
// the same id replaces the earlier definition's contents in place, so a
// pointer handed out stays valid for the rest of the run; whoever keeps what
// a definition held (the life scene) copies it.
//
// The process-wide loader is made on first use and reads
// "properties\image_settings.xml" then; a data file that cannot be read
// throws the data table's text (a const char*) to the caller, and the next
// use tries again.
#include <map>
#include <string>

#include "game/progress/CSceneDefinition.h"

namespace k7 {

class CSceneLoader {
public:
    static const char* const kScenesFile;  // "properties\\image_settings.xml"
    // The text and caption of the odd floor count box.
    static const char* const kOddFloorsText;
    static const char* const kOddFloorsCaption;

    // The process-wide loader, made and loaded on first use.
    static CSceneLoader& Instance();

    // An empty loader.
    CSceneLoader() = default;
    CSceneLoader(const CSceneLoader&) = delete;
    CSceneLoader& operator=(const CSceneLoader&) = delete;

    // Adds the file's scenes, replacing definitions of the same id.
    void LoadScenes(const std::string& file);
    // The definition with that id; null when none.
    const CSceneDefinition* GetScene(const std::string& id) const;

    const std::map<std::string, CSceneDefinition>& GetScenes() const { return mScenes; }

private:
    std::map<std::string, CSceneDefinition> mScenes;
};

}  // namespace k7

#include "game/progress/CSceneLoader.h"

#include <memory>
#include <vector>

#include "framework/data/CDataTable.h"
#include "game/board/BoardMessage.h"

namespace k7 {

namespace {

// Splits at every blank without merging neighbours: "a  b" gives "a", "", "b"
// and "" gives one empty id.
std::vector<std::string> SplitAtBlanks(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t blank = text.find(' ', start);
        if (blank == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, blank - start));
        start = blank + 1;
    }
}

}  // namespace

const char* const CSceneLoader::kScenesFile = "properties\\image_settings.xml";
// Says that the number of floor pictures is not divisible by 2.
const char* const CSceneLoader::kOddFloorsText = "Кол-во изображений для этажей не делится на 2!";
const char* const CSceneLoader::kOddFloorsCaption = "image_setting error";

CSceneLoader& CSceneLoader::Instance() {
    // Made only once its file was read: a failed first use is tried again.
    static std::unique_ptr<CSceneLoader> instance;
    if (!instance) {
        auto loader = std::make_unique<CSceneLoader>();
        loader->LoadScenes(kScenesFile);
        instance = std::move(loader);
    }
    return *instance;
}

void CSceneLoader::LoadScenes(const std::string& file) {
    wv::CDataTable table;
    table.AddColumn("image_setting", "id", "");
    table.AddColumn("image_setting", "floors", "");
    table.AddColumn("image_setting", "god", "");
    table.Load(file);
    const int rows = table.GetRowCount("image_setting");
    for (int row = 0; row < rows; ++row) {
        std::string id, floors, god;
        table.GetRow("image_setting", row, id, floors, god);
        std::vector<std::string> floorImages = SplitAtBlanks(floors);
        if (floorImages.size() % 2 != 0) {
            ShowBoardMessage(kOddFloorsText, kOddFloorsCaption);
            continue;
        }
        CSceneDefinition& scene = mScenes[id];
        scene.id = id;
        scene.godImage = god;
        scene.floorImages = std::move(floorImages);
    }
}

const CSceneDefinition* CSceneLoader::GetScene(const std::string& id) const {
    const auto it = mScenes.find(id);
    return it == mScenes.end() ? nullptr : &it->second;
}

}  // namespace k7

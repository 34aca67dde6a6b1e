/*
 * Reads the shape rows of a data table into four maps keyed by shape id and answers picture
 * look-ups from them. The free ShapeLoader_ functions all go through the one process-wide store.
 * LoadShapes sets the loaded flag before it reads, so after a failed read, look-ups give empty
 * texts without the early-call message.
 */
#include "game/board/CShapeLoader.h"

#include <loki/Singleton.h>

#include "framework/data/CDataTable.h"
#include "game/board/BoardMessage.h"

namespace k7 {

const char* const CShapeLoader::kShapesFile = "properties\\shapes.xml";

CShapeLoader::CShapeLoader() = default;
CShapeLoader::~CShapeLoader() = default;

void CShapeLoader::LoadShapes(const std::string& file) {
    mLoaded = true;
    bool duplicates = false;
    wv::CDataTable table;
    table.AddTable("shape");
    for (const char* column : {"id", "image", "hole", "border", "mask"}) table.AddColumn("shape", column, "");
    try {
        table.Load(file);
        for (int row = 0; row < table.GetRowCount("shape"); ++row) {
            int id = 0;
            std::string image, hole, border, mask;
            table.GetRow("shape", row, id, image, hole, border, mask);
            if (id == -1) continue;
            // Only mImages decides whether an id is a duplicate, so the other three maps also keep
            // the first row's pictures. Calling LoadShapes again without Forget reports every row
            // as a duplicate.
            if (!mImages.emplace(id, image).second) {
                duplicates = true;
                continue;
            }
            mHoles.emplace(id, hole);
            mBorders.emplace(id, border);
            mMasks.emplace(id, mask);
        }
    } catch (const char* text) {
        ShowBoardMessage(text);
    }
    if (duplicates) ShowBoardMessage("Duplicate shapes in shapes.xml!");
}

void CShapeLoader::Forget() {
    mLoaded = false;
    mImages.clear();
    mHoles.clear();
    mBorders.clear();
    mMasks.clear();
    mReportedEarly.clear();
}

std::string CShapeLoader::Lookup(const std::map<int, std::string>& pictures, int id) {
    if (!mLoaded) {
        // insert().second is true only the first time an id is asked, so each id shows the message
        // once until Forget clears the set.
        if (mReportedEarly.insert(id).second) ShowBoardMessage("Call ShapeLoader_LoadShapes first!");
        return std::string();
    }
    auto it = pictures.find(id);
    return it == pictures.end() ? std::string() : it->second;
}

std::string CShapeLoader::GetImage(int id) { return Lookup(mImages, id); }
std::string CShapeLoader::GetHoleImage(int id) { return Lookup(mHoles, id); }
std::string CShapeLoader::GetBorderImage(int id) { return Lookup(mBorders, id); }
std::string CShapeLoader::GetMaskImage(int id) { return Lookup(mMasks, id); }

CShapeLoader& CreateShapeLoader() { return Loki::SingletonHolder<CShapeLoader>::Instance(); }

void ShapeLoader_LoadShapes() { CreateShapeLoader().LoadShapes(); }
void ShapeLoader_Forget() { CreateShapeLoader().Forget(); }
std::string ShapeLoader_GetImage(int id) { return CreateShapeLoader().GetImage(id); }
std::string ShapeLoader_GetMaskImage(int id) { return CreateShapeLoader().GetMaskImage(id); }
std::string ShapeLoader_GetBorderImage(int id) { return CreateShapeLoader().GetBorderImage(id); }
std::string ShapeLoader_GetHoleImage(int id) { return CreateShapeLoader().GetHoleImage(id); }

}  // namespace k7

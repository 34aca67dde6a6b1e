#pragma once
// The shape definitions: for every shape id the resource ids of its four
// pictures, the piece itself and the hole, border and mask pictures that holes
// and stripes use for a hole made for that shape. Read once from
// "properties\shapes.xml", table "shape" with the columns "id", "image",
// "hole", "border" and "mask" (absent values read as empty texts, an absent
// id as 0). A row with id -1 is skipped; the first row of an id wins, and the
// later ones are reported once, after the whole file was read.
//
// Look-ups before loading show "Call ShapeLoader_LoadShapes first!" (caption
// "Message") once for each id asked, and give an empty text; after loading an
// unknown id gives an empty text without a message. Messages are shown as
// ShowBoardMessage does.
//
// The process-wide store is created on first use (CreateShapeLoader) and
// destroyed at exit; using it afterwards throws std::logic_error "Dead
// Reference Detected".
#include <map>
#include <set>
#include <string>

namespace k7 {

class CShapeLoader {
public:
    static const char* const kShapesFile;  // "properties\\shapes.xml"

    CShapeLoader();
    ~CShapeLoader();
    CShapeLoader(const CShapeLoader&) = delete;
    CShapeLoader& operator=(const CShapeLoader&) = delete;

    // Reads a shapes file (a data path) into the definitions; ids defined
    // already keep their pictures. A file that cannot be read shows the
    // reader's text; the rows read before it stay.
    void LoadShapes(const std::string& file = kShapesFile);
    bool IsLoaded() const { return mLoaded; }
    // Whether the id has a definition (none before loading).
    bool Knows(int id) const { return mImages.count(id) != 0; }
    // Back to the state before any loading (the game's shutdown: a game
    // started again in the same process reads the file afresh instead of
    // finding every row a duplicate of its own).
    void Forget();

    std::string GetImage(int id);
    std::string GetHoleImage(int id);
    std::string GetBorderImage(int id);
    std::string GetMaskImage(int id);

private:
    std::string Lookup(const std::map<int, std::string>& pictures, int id);

    bool mLoaded = false;
    std::map<int, std::string> mImages;
    std::map<int, std::string> mHoles;
    std::map<int, std::string> mBorders;
    std::map<int, std::string> mMasks;
    std::set<int> mReportedEarly;  // ids asked for before loading
};

// The process-wide store, created on first use.
CShapeLoader& CreateShapeLoader();

// The process-wide store's operations.
void ShapeLoader_LoadShapes();
std::string ShapeLoader_GetImage(int id);
std::string ShapeLoader_GetMaskImage(int id);
std::string ShapeLoader_GetBorderImage(int id);
std::string ShapeLoader_GetHoleImage(int id);
void ShapeLoader_Forget();

}  // namespace k7

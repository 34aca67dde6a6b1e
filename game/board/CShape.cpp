#include "game/board/CShape.h"

#include <list>
#include <map>

#include "engine/app/BriskAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ResourceManager.h"
#include "game/board/CShapeLoader.h"

namespace k7 {

namespace {

// The shape image cache: for every shape id the tinted copies made so far, one
// per colour, in the order made. Entries are only appended; PurgeShapes
// empties the whole map.
struct TintedPicture {
    Brisk::Color color;
    std::shared_ptr<Brisk::Image> image;
};
using ShapeImageCache = std::map<int, std::list<TintedPicture>>;

ShapeImageCache& Cache() {
    static ShapeImageCache cache;
    return cache;
}

std::shared_ptr<Brisk::Image> FindCached(int shapeId, const Brisk::Color& color) {
    ShapeImageCache& cache = Cache();
    auto pictures = cache.find(shapeId);
    if (pictures == cache.end()) return nullptr;
    for (const TintedPicture& entry : pictures->second) {
        if (entry.color == color) return entry.image;
    }
    return nullptr;
}

// The picture of the id that tinted copies are made of; none when the id has
// no picture name, there is no application or the resource manager has no
// such image.
Brisk::Image* TintSource(int shapeId) {
    const std::string name = ShapeLoader_GetImage(shapeId);
    if (name.empty()) return nullptr;
    Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
    if (!app || !app->mResourceManager) return nullptr;
    return app->mResourceManager->GetImage(name);
}

// A new tinted copy of the id's picture; empty without a picture to tint or
// when the image is no memory image.
std::shared_ptr<Brisk::Image> MakeTinted(int shapeId, const Brisk::Color& color) {
    Brisk::Image* source = TintSource(shapeId);
    if (!source) return nullptr;
    return std::shared_ptr<Brisk::Image>(Brisk::gBriskApp.load()->CloneToDisplayImage(source, color));
}

}  // namespace

std::shared_ptr<Brisk::Image> GetShapeImage(int shapeId, const Brisk::Color& color) {
    if (std::shared_ptr<Brisk::Image> cached = FindCached(shapeId, color)) return cached;
    std::shared_ptr<Brisk::Image> made = MakeTinted(shapeId, color);
    if (made) Cache()[shapeId].push_back({color, made});
    return made;
}

int64_t ShapeImagePixelsToMake(int shapeId, const Brisk::Color& color) {
    if (FindCached(shapeId, color)) return 0;
    Brisk::Image* source = TintSource(shapeId);
    return source ? int64_t(source->GetWidth()) * source->GetHeight() : 0;
}

void PurgeShapes() {
    // Released outside the map, so that nothing sees it half emptied.
    ShapeImageCache released;
    released.swap(Cache());
}

const std::string CShape::kTypeId = "CShape";

CShape::CShape() : CWidgetComposition("", 0) {}

CShape::CShape(int shapeId, const Brisk::Color& color) : CWidgetComposition("", 0), mShapeID(shapeId), mColor(color) {
    if (mShapeID != -1) BuildImage();
}

CShape::~CShape() = default;

const std::string& CShape::GetTypeId() const { return kTypeId; }
const std::string& CShape::GetType() const { return kTypeId; }

int CShape::GetShapeID() const { return mShapeID; }
bool CShape::IsEqualID(int id) const { return id == mShapeID; }
void CShape::OnInsertShape() {}
void CShape::OnPickupShape() {}

void CShape::BuildImage() {
    if (mShapeID == -1) return;
    std::shared_ptr<Brisk::Image> picture = GetShapeImage(mShapeID, mColor);
    if (!picture) return;
    // Tinted copies have a single cel: the frame is the whole picture.
    const wv::gui::CIntVector frame(picture->GetWidth(), picture->GetHeight());
    if (mImage.GetImagePointer() && mImage.GetImageSize() != frame) {
        // A picture of another size (a switch shape's next id) is drawn
        // whole, not through the frame of the one before.
        mImage.SetSourceRect(Brisk::Rect());
        mImage.Resize(0, 0);
    }
    mTintedImage = picture;
    mImage.SetImagePointer(mTintedImage.get());
    Resize(float(frame.x), float(frame.y));
}

void CShape::ResetPicture() {
    mTintedImage.reset();
    mImage = wv::gui::CImage();
    Resize(0.0f, 0.0f);
}

void CShape::Draw(Brisk::Graphics* g) {
    g->SaveState();
    g->TranslateF(x, y);
    mImage.Draw(g, 0.0f, 0.0f);
    g->RestoreState();
    CWidgetComposition::Draw(g);
}

}  // namespace k7

/*
 * Keeps one shared set of scepter and gem pictures, plus one tinted gem per colour, and draws the
 * wildcard shape from them. LoadFillShapeImages fills the pictures from the constants store and
 * the resource manager. AddColor and RestoreGemImages make the tinted gems through MakeGem. Update
 * steps mCurrent through mColors each time mPeriod has gathered, and Draw looks up the gem of the
 * current colour and draws the scepter and the gem at the configured angle. ReleaseFillShapeImages
 * drops all of it, so Draw reports the pictures as missing again.
 */
#include "game/board/CFillShape.h"

#include <memory>
#include <utility>

#include "engine/app/BriskAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ResourceManager.h"
#include "framework/gui/CCursorManager.h"
#include "game/board/BoardMessage.h"
#include "game/core/CConstantsStore.h"

namespace k7 {

namespace {

// Degrees times this give radians: 90 degrees gives about 1.5708.
constexpr double kDegreesToRadians = 0.017453292;
constexpr int kCursorArrow = 0;
constexpr int kCursorHidden = 5;

struct TintedGem {
    Brisk::Color color;
    std::shared_ptr<Brisk::Image> image;
};

// The fill shapes' pictures: the scepter and the gem (owned by the resource
// manager), the scepter's angle in degrees, and the gem tinted once per colour.
struct FillShapePictures {
    Brisk::Image* scepter = nullptr;
    Brisk::Image* gem = nullptr;
    float angle = 0.0f;
    std::vector<TintedGem> gems;
    // Drawing without the pictures is reported once, not at every frame.
    bool missingReported = false;
};

// A function-local static, made on first use and shared by every fill shape.
FillShapePictures& Pictures() {
    static FillShapePictures pictures;
    return pictures;
}

// Linear search by exact colour equality; null when that colour has no tinted gem yet.
Brisk::Image* FindGem(const Brisk::Color& color) {
    for (const TintedGem& entry : Pictures().gems) {
        if (entry.color == color) return entry.image.get();
    }
    return nullptr;
}

// Tints the gem in the colour and keeps it, unless a gem of that colour
// exists; false when no copy could be made.
bool MakeGem(const Brisk::Color& color) {
    FillShapePictures& pictures = Pictures();
    // An existing copy counts as success even when the app or the gem picture is gone by now.
    if (FindGem(color)) return true;
    Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
    if (!app || !pictures.gem) return false;
    std::shared_ptr<Brisk::Image> copy(app->CloneToDisplayImage(pictures.gem, color));
    if (!copy) return false;
    pictures.gems.push_back({color, copy});
    return true;
}

Brisk::Image* ResourceImage(const std::string& id) {
    Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
    if (!app || !app->mResourceManager) return nullptr;
    return app->mResourceManager->GetImage(id);
}

}  // namespace

void LoadFillShapeImages() {
    FillShapePictures& pictures = Pictures();
    CConstantsStore& constants = CConstantsStore::Instance();
    // The scepter and its angle are read together, and only while no scepter is held, so a
    // repeated load keeps what it already has.
    if (!pictures.scepter) {
        const std::string id = constants.GetString("fill_shape", "scepter_image");
        pictures.angle = float(constants.GetNumber("fill_shape", "scepter_angle"));
        pictures.scepter = ResourceImage(id);
    }
    if (!pictures.gem) pictures.gem = ResourceImage(constants.GetString("fill_shape", "sceptergem_image"));
    // Cleared so that Draw reports a failure again after a reload.
    pictures.missingReported = false;
}

void ReleaseFillShapeImages() {
    // The swap leaves a default set in place, with null pictures and no gems. The old set, tinted
    // copies included, is destroyed when `released` goes out of scope.
    FillShapePictures released;
    std::swap(released, Pictures());
}

const std::string CFillShape::kTypeId = "CFillShape";

CFillShape::CFillShape() { mShapeID = kShapeID; }

CFillShape::CFillShape(float period) : CShape(kShapeID, Brisk::Color()), mPeriod(period) {}

const std::string& CFillShape::GetTypeId() const { return kTypeId; }
const std::string& CFillShape::GetType() const { return kTypeId; }

bool CFillShape::IsEqualID(int id) const { return id != -1; }

void CFillShape::OnPickupShape() {
    mCarried = true;
    wv::gui::CCursorManager& cursor = wv::gui::CCursorManager::Instance();
    cursor.SetCursor(kCursorHidden, false);
    cursor.ApplyCursor();
}

void CFillShape::OnInsertShape() {
    mCarried = false;
    wv::gui::CCursorManager& cursor = wv::gui::CCursorManager::Instance();
    cursor.SetCursor(kCursorArrow, true);
    cursor.ApplyCursor();
}

void CFillShape::MouseMove(int, int) {
    if (mCarried) wv::gui::CCursorManager::Instance().SetCursor(kCursorHidden, false);
}

void CFillShape::AddColor(const Brisk::Color& color) {
    if (!Pictures().gem) {
        ShowBoardMessage("Gem image not loaded!");
        return;
    }
    bool listed = false;
    // A duplicate colour is not appended again.
    for (const Brisk::Color& c : mColors) listed = listed || c == color;
    if (!listed) mColors.push_back(color);
    // Also true when the sole colour is added a second time, which sets mCurrent back to 0.
    if (mColors.size() == 1) {
        mCurrent = 0;
        mColor = mColors.front();
    }
    // Runs for duplicates too; it does nothing when the gem is already cached.
    MakeGem(color);
}

int64_t CFillShape::GemPixels() {
    const Brisk::Image* gem = Pictures().gem;
    // Multiplied in 64 bits, so large pictures cannot overflow int: 64 x 48 gives 3072.
    return gem ? int64_t(gem->GetWidth()) * gem->GetHeight() : 0;
}

void CFillShape::RestoreGemImages() {
    if (!Pictures().gem) {
        ShowBoardMessage("Gem image not loaded!");
        return;
    }
    for (const Brisk::Color& color : mColors) {
        // Stops at the first failure, leaving the later colours without gems. Draw then draws
        // nothing while such a colour is current.
        if (!MakeGem(color)) break;
    }
}

void CFillShape::Update(float elapsed) {
    CWidgetComposition::Update(elapsed);
    if (mColors.empty() || !mCycling) return;
    mElapsed += elapsed;
    if (mElapsed >= mPeriod) {
        // Leftover time is dropped: 120 ms gathered against a 100 ms period restarts at 0, not 20.
        mElapsed = 0.0f;
        ++mCurrent;
        // Wraps around, and also repairs an index read back out of range: with 3 colours, 2
        // becomes 3 and then 0.
        if (mCurrent < 0 || size_t(mCurrent) >= mColors.size()) mCurrent = 0;
        mColor = mColors[size_t(mCurrent)];
    }
}

void CFillShape::Draw(Brisk::Graphics* g) {
    CWidgetComposition::Draw(g);
    FillShapePictures& pictures = Pictures();
    Brisk::Image* scepter = pictures.scepter;
    if (!pictures.gem || !scepter) {
        if (!pictures.missingReported) {
            pictures.missingReported = true;
            ShowBoardMessage("Gem and scepter images not loaded!");
        }
        return;
    }
    if (mColors.empty()) return;

    g->SaveState();
    // The guard restores the translation on every return below.
    Brisk::GraphicsStateGuard restorePlace(g);
    const double radians = double(pictures.angle) * kDegreesToRadians;
    if (mCarried) {
        g->TranslateF(x + width * 0.5f, y + height * 0.5f);
    } else {
        // At rest, the scepter is centred in the widget's rectangle. While carried, the origin is
        // the widget's centre.
        g->TranslateF(x + (width - float(scepter->GetWidth())) * 0.5f,
                      y + (height - float(scepter->GetHeight())) * 0.5f);
    }
    // An out-of-range index falls back to the first colour.
    const size_t current = mCurrent >= 0 && size_t(mCurrent) < mColors.size() ? size_t(mCurrent) : 0;
    Brisk::Image* gem = FindGem(mColors[current]);
    if (!gem) return;

    g->SaveState();
    // A nested state, so the tint is undone before the outer guard restores the translation.
    Brisk::GraphicsStateGuard restoreTint(g);
    // The cursor fades a dropped shape out through the colour of its image.
    const Brisk::Color& fade = mImage.GetColor();
    // Alpha 255 draws untinted. Any other alpha tints both pictures with the fade colour.
    if (fade.alpha != 255) {
        g->SetTintImages(true);
        g->SetColor(fade);
    }
    g->DrawImageAtAngle(scepter, 0.0f, 0.0f, radians, float(scepter->GetWidth()) * 0.5f,
                        float(scepter->GetHeight()) * 0.5f);
    g->DrawImageAtAngle(gem, 0.0f, 0.0f, radians, float(gem->GetWidth()) * 0.5f, float(gem->GetHeight()) * 0.5f);
}

}  // namespace k7

#pragma once
// The background of the board: a scene built of horizontal floors stacked
// from the top. Showing a scene slides the old floors out sideways and the
// new ones in from alternating sides; the scripts melt the floors one by one
// (the melted picture grows across the floor from the left for even melt
// counts, from the right for odd ones), darken and lighten the whole scene
// and can have it drawn from a snapshot. Template keyword "life_scene" (the
// composition's keys); children are clipped to its rectangle.
//
// States: 0 idle, 1 arriving, 2 leaving, 3 melting, 4 darkening or
// lightening. Calls do not wait for the current state: ShowScene, Melt and
// ChangeDark replace it at once, and a melt cut short that way takes its
// half-grown piece with it. InstantMelt during a melt finishes that melt
// first, then melts the next floor.
//
// The scene's floor pictures are copied when its floors are built, so a
// definition loaded anew under the same id changes nothing on a built scene.
//
// Tuning: constants group "life_scene", copied whenever constants are loaded
// (a missing key reads 0): "from_speed" and "to_speed" (pixels per second at
// the off-screen and the in-place end of a slide; a slide with no speed left
// is done at once), "dark_alpha" (overlay alpha of a dark scene), "darken_time"
// and "melt_time" (ms; 0 or less: at once).
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/gui/CWidgetComposition.h"
#include "game/core/ConstantsGroup.h"

namespace wv {
namespace gui {
class CImageWidget;
}
}  // namespace wv

namespace k7 {

class CSceneDefinition;

class CLifeScene : public wv::gui::CWidgetComposition {
public:
    using ImagePtr = std::shared_ptr<wv::gui::CImageWidget>;

    enum State : unsigned int { kIdle = 0, kArriving = 1, kLeaving = 2, kMelting = 3, kDarkening = 4 };

    // A scene to be read back from a saved game: no scene, no floors.
    CLifeScene();
    explicit CLifeScene(const wv::gui::CLoader::CTemplate* t);
    ~CLifeScene() override;

    void Draw(Brisk::Graphics* g) override;
    void Update(float elapsed) override;
    const std::string& GetTypeId() const override;

    // Starts showing `scene` (null: none) when it differs from the current
    // one or `force` is set: the floors leave, then the scene's floors come.
    void ShowScene(const CSceneDefinition* scene, bool force);
    unsigned int GetState() const { return mState; }
    // Darkens a light scene or lightens a dark one.
    void ChangeDark();
    bool IsDark() const { return mDark; }
    // Starts melting the next floor.
    void Melt();
    // Melts the next floor at once; while the floors leave, it is counted
    // and applied when the next scene is built.
    void InstantMelt();
    // The next floor to melt in the root's coordinates; (0, 0, 1, 1) when
    // there is none.
    Brisk::FRect GetMeltRect() const;
    // 1 when the next melt grows from the left, -1 from the right.
    int GetMeltDirection() const { return mMeltCount % 2 == 0 ? 1 : -1; }
    bool IsAllMelted() const;
    unsigned int GetMeltCount() const { return mMeltCount; }
    // On: takes a snapshot of the scene and draws that from now on. Off:
    // draws the live scene again.
    void CacheImage(bool on);

    const CSceneDefinition* GetScene() const { return mScene; }
    const std::vector<ImagePtr>& GetFloors() const { return mFloors; }
    const ImagePtr& GetMeltingPiece() const { return mMeltingPiece; }
    const Brisk::Color& GetOverlayColor() const { return mOverlay; }
    bool IsCached() const { return mCached; }
    const Brisk::MemoryImage& GetCacheImage() const { return mCache; }
    float GetTimer() const { return mTimer; }

    static const std::string kTypeId;  // "CLifeScene"

protected:
    // Plays a sound of the resource manager by its id; none when unknown.
    virtual void PlaySound(const std::string& name);

private:
    void BuildScene();
    void Slide(float elapsed);
    void UpdateMelt(float elapsed);
    void UpdateDark(float elapsed);
    void FinishMelt();
    // Takes a melt cut short off the scene.
    void DropMeltingPiece();
    void DrawLive(Brisk::Graphics* g);
    // The melted picture of floor k; empty when the list has none.
    std::string MeltedImage(size_t k) const;
    // The floor pictures of the built scene (a copy of the definition's).
    void TakeFloorImages();

    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);

    const CSceneDefinition* mScene = nullptr;
    std::vector<ImagePtr> mFloors;
    bool mCached = false;
    Brisk::MemoryImage mCache;
    ImagePtr mMeltingPiece;
    unsigned int mMeltCount = 0;
    unsigned int mState = kIdle;
    float mTimer = 0.0f;
    bool mDark = false;
    Brisk::Color mOverlay{0, 0, 0, 0};
    // Not saved: taken again from the definition after reading.
    std::vector<std::string> mFloorImages;
};

struct LifeSceneSettings {
    float fromSpeed = 0.0f;
    float toSpeed = 0.0f;
    int darkAlpha = 0;
    float darkenTime = 0.0f;
    float meltTime = 0.0f;
};

// The values every life scene uses.
const LifeSceneSettings& GetLifeSceneSettings();
// The loader of constants group "life_scene".
void LoadLifeSceneConstants(ConstantsGroup& group);

}  // namespace k7

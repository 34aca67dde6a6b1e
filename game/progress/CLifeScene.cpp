/*
 * Runs the board background as a small state machine stepped by Update. ShowScene, ChangeDark and
 * Melt set mState and zero mTimer, and Update hands each frame to Slide, UpdateMelt or UpdateDark,
 * which move the floor widgets or fade the overlay and then return to idle. BuildScene is reached
 * only from Slide, once the leaving floors are out of sight or cannot slide, so a new scene's
 * floors appear only after the old ones have left. The floor picture list holds the plain floors
 * in its first half and their melted pictures in its second half, both indexed by mMeltCount.
 * Tuning comes from one shared settings object filled by the constants loader.
 */
#include "game/progress/CLifeScene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/graphics/Graphics.h"
#include "framework/gui/widgets/CImageWidget.h"
#include "game/board/BoardSound.h"
#include "game/core/CConstantsStore.h"
#include "game/progress/CSceneDefinition.h"

namespace k7 {

namespace {

using wv::gui::CImageWidget;
using wv::gui::TruncateToInt;

// Shared by every CLifeScene and rewritten in place on each load, so running scenes pick up new
// values on their next frame.
LifeSceneSettings gSettings;

const CConstantsSectionRegistrar gLifeSceneSection("life_scene", &LoadLifeSceneConstants);

// The leading integer of a text as atoi reads it, kept within int.
int IntSetting(const std::string& text) {
    // strtol stops at the first non-digit and gives 0 when there is no leading number; a long out
    // of int's range is clamped, e.g. "300000000000" becomes INT_MAX where long is 64-bit.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return int(std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A null floor slot counts as zero height, so summing heights passes over it without shifting
// later floors.
float FloorHeight(const CLifeScene::ImagePtr& floor) { return floor ? floor->GetRect().height : 0.0f; }

}  // namespace

const LifeSceneSettings& GetLifeSceneSettings() { return gSettings; }

void LoadLifeSceneConstants(CConstantsStore::Group& group) {
    gSettings.fromSpeed = CConstantsStore::ParseFiniteFloat(group["from_speed"]);
    gSettings.toSpeed = CConstantsStore::ParseFiniteFloat(group["to_speed"]);
    gSettings.darkAlpha = IntSetting(group["dark_alpha"]);
    gSettings.darkenTime = CConstantsStore::ParseFiniteFloat(group["darken_time"]);
    gSettings.meltTime = CConstantsStore::ParseFiniteFloat(group["melt_time"]);
}

const std::string CLifeScene::kTypeId = "CLifeScene";

CLifeScene::CLifeScene() : CWidgetComposition("", 0) {}

CLifeScene::CLifeScene(const wv::gui::CLoader::CTemplate* t) : CWidgetComposition("", 0) {
    CWidgetComposition::LoadFromTemplate(t);
    // Clipping hides the floors while they slide in from past the sides or out beyond them.
    clip = true;
}

CLifeScene::~CLifeScene() = default;

const std::string& CLifeScene::GetTypeId() const { return kTypeId; }

void CLifeScene::PlaySound(const std::string& name) { PlayBoardSound(name); }

// ---- Operations

void CLifeScene::ShowScene(const CSceneDefinition* scene, bool force) {
    // Force restarts the leave-and-build cycle even for the scene already shown.
    if (scene == mScene && !force) return;
    // With no floors to slide out, Slide builds the new scene on the next update, so no move sound
    // is played here.
    if (!mFloors.empty()) PlaySound("sound_scene_move");
    DropMeltingPiece();
    // Counting restarts from zero; InstantMelt calls made during kLeaving raise it again, and
    // BuildScene replays them on the new floors.
    mMeltCount = 0;
    mState = kLeaving;
    mTimer = 0.0f;
    mScene = scene;
}

// mDark is not flipped here but in UpdateDark when the fade ends, so a second call mid-fade
// restarts the same direction from its start.
void CLifeScene::ChangeDark() {
    DropMeltingPiece();
    mState = kDarkening;
    mTimer = 0.0f;
}

bool CLifeScene::IsAllMelted() const {
    // Compares with the definition's floor count, not with the built floors; no scene or no
    // pictures counts as all melted.
    return !mScene || mScene->floorImages.empty() || mMeltCount >= mScene->GetFloorCount();
}

std::string CLifeScene::MeltedImage(size_t k) const {
    // Melted pictures follow the plain ones: with 6 pictures, floor k=1 uses index 3+1=4.
    const size_t index = mFloorImages.size() / 2 + k;
    return index < mFloorImages.size() ? mFloorImages[index] : std::string();
}

void CLifeScene::Melt() {
    const size_t k = mMeltCount;
    // Once k reaches the number of floor pictures or of built floors, further calls do nothing.
    if (!mScene || k >= mFloorImages.size() / 2 || k >= mFloors.size()) return;
    DropMeltingPiece();
    PlaySound("sound_scene_melt");
    mState = kMelting;
    mTimer = 0.0f;
    float y = 0.0f;
    // The piece sits at the summed height of the floors above floor k, matching the running top
    // used in BuildScene.
    for (size_t i = 0; i < k; ++i) y += FloorHeight(mFloors[i]);
    auto piece = std::make_shared<CImageWidget>(MeltedImage(k), "", 0);
    AddWidget(piece);
    // The piece starts with no size and an empty source rectangle; UpdateMelt widens both each
    // frame.
    piece->Resize(0.0f, 0.0f);
    piece->GetImage().SetSourceRect(Brisk::Rect(0, 0, 0, 0));
    piece->MoveTo(0.0f, y);
    mMeltingPiece = piece;
}

void CLifeScene::InstantMelt() {
    // While leaving there are no floors to swap, so the melt is only counted and replayed by
    // BuildScene.
    if (mState == kLeaving) {
        ++mMeltCount;
        return;
    }
    // A melt under way is finished first: it is the floor this call would melt.
    if (mState == kMelting && mMeltingPiece) FinishMelt();
    if (IsAllMelted()) return;
    const size_t k = mMeltCount;
    // Nothing is counted when the floor or its picture is missing; BuildScene's replay loop relies
    // on this to stop.
    if (k >= mFloors.size() || k >= mFloorImages.size() / 2 || !mFloors[k]) return;
    const Brisk::FRect place = mFloors[k]->GetRect();
    // The melted widget takes the old floor's place and slot, so GetMeltRect and later melts treat
    // it as floor k.
    RemoveWidget(mFloors[k]);
    auto melted = std::make_shared<CImageWidget>(MeltedImage(k), "", 0);
    mFloors[k] = melted;
    AddWidget(melted);
    melted->MoveTo(place.x, place.y);
    ++mMeltCount;
}

Brisk::FRect CLifeScene::GetMeltRect() const {
    if (mMeltCount >= mFloors.size() || !mFloors[mMeltCount]) return Brisk::FRect(0.0f, 0.0f, 1.0f, 1.0f);
    const Brisk::FRect floor = mFloors[mMeltCount]->GetRect();
    const Brisk::BriskVector2 at = GetAbsPos();
    // Only y is offset by the floor; x is the scene's own left edge, where floors rest once they
    // have arrived.
    return Brisk::FRect(at.x, at.y + floor.y, floor.width, floor.height);
}

void CLifeScene::CacheImage(bool on) {
    if (on) {
        const int w = std::max(TruncateToInt(width), 0);
        const int h = std::max(TruncateToInt(height), 0);
        // The buffer is recreated only when the size has changed; otherwise it is reused and
        // cleared below.
        if (mCache.GetWidth() != w || mCache.GetHeight() != h) mCache.Create(w, h);
        if (w > 0 && h > 0) {
            // A snapshot taken again starts from a clear picture.
            mCache.Clear();
            Brisk::Graphics g(&mCache);
            // DrawLive fills the overlay at x, y, so this shift puts the scene's top-left at the
            // snapshot's origin; Draw shifts back when it draws the cache.
            g.TranslateF(-x, -y);
            DrawLive(&g);
        }
    }
    // Turning caching off keeps the buffer; changes made while cached are not seen until the
    // snapshot is retaken or caching ends.
    mCached = on;
}

// ---- Building and updating

void CLifeScene::TakeFloorImages() {
    if (mScene)
        mFloorImages = mScene->floorImages;
    else
        mFloorImages.clear();
}

void CLifeScene::DropMeltingPiece() {
    if (!mMeltingPiece) return;
    RemoveWidget(mMeltingPiece);
    mMeltingPiece.reset();
}

void CLifeScene::BuildScene() {
    // With no scene this still ends in kArriving with no floors, and the next Slide turns that
    // into idle.
    mTimer = 0.0f;
    mState = kArriving;
    for (const ImagePtr& floor : mFloors) {
        if (floor) RemoveWidget(floor);
    }
    mFloors.clear();
    DropMeltingPiece();
    TakeFloorImages();
    if (!mScene) return;

    PlaySound("sound_scene_move");
    // An odd picture count leaves the last one unused as a floor, e.g. 5 pictures give 2 floors,
    // and their melted pictures are at 2 and 3.
    const size_t n = mFloorImages.size() / 2;
    bool right = std::rand() % 2 != 0;
    float top = 0.0f;
    for (size_t k = 0; k < n; ++k) {
        auto floor = std::make_shared<CImageWidget>(mFloorImages[k], "", 0);
        AddWidget(floor);
        mFloors.push_back(floor);
        const float w = floor->GetRect().width;
        // Entering from the right starts at x = scene width, from the left at minus the floor's
        // own width, both just out of sight; Slide brings them to 0.
        floor->MoveTo(right ? width : -w, top);
        top += floor->GetRect().height;
        right = !right;
    }
    // Floors melted before, or asked for while the old ones left, melt at once.
    const unsigned int melted = mMeltCount;
    mMeltCount = 0;
    for (unsigned int i = 0; i < melted; ++i) {
        const unsigned int before = mMeltCount;
        InstantMelt();
        // Stops at the first call that melts nothing, so a count above the new scene's floors is
        // cut to what could melt.
        if (mMeltCount == before) break;
    }
}

void CLifeScene::Update(float elapsed) {
    CWidgetComposition::Update(elapsed);
    switch (mState) {
    case kArriving:
    case kLeaving:
        Slide(elapsed);
        break;
    case kMelting:
        UpdateMelt(elapsed);
        break;
    case kDarkening:
        UpdateDark(elapsed);
        break;
    default:
        break;
    }
}

void CLifeScene::Slide(float elapsed) {
    const bool leaving = mState == kLeaving;
    // A missing or zero-width first floor cannot be measured: leaving builds the next scene at
    // once, and arriving ends idle.
    const bool noFloor = mFloors.empty() || !mFloors[0] || mFloors[0]->GetRect().width == 0.0f;
    if (noFloor || (!leaving && !mScene)) {
        if (leaving)
            BuildScene();
        else
            mState = kIdle;
        return;
    }
    const Brisk::FRect first = mFloors[0]->GetRect();
    // 1 with the first floor at x 0, 0 when it is one width off; width 200 at x 50 gives 0.75, and
    // a leaving floor beyond one width goes negative.
    float progress = 1.0f - std::fabs(first.x) / first.width;
    bool built = false;
    if (leaving && progress < 0.0f) {
        progress = 0.0f;
        BuildScene();
        built = true;
    }
    const LifeSceneSettings& s = gSettings;
    // Speed blends from fromSpeed at progress 0 to toSpeed at 1: 100 and 500 at 0.75 give 400
    // px/s.
    const float speed = s.fromSpeed + (s.toSpeed - s.fromSpeed) * progress;
    // Without a speed the slide is done at once.
    const bool instant = !(speed > 0.0f);
    if (leaving && instant) {
        if (!built) BuildScene();
        return;
    }
    // elapsed is in ms, so 400 px/s over 16 ms is 6.4 px; an instant arrival uses an infinite
    // step, which the overshoot check turns into x 0.
    const float step = instant ? std::numeric_limits<float>::infinity() : speed * elapsed * 0.001f;
    bool moved = false;
    for (size_t i = 0; i < mFloors.size(); ++i) {
        const ImagePtr& floor = mFloors[i];
        if (!floor) continue;
        const Brisk::FRect r = floor->GetRect();
        if (leaving) {
            floor->MoveTo(i % 2 == 0 ? r.x - step : r.x + step, r.y);
            continue;
        }
        if (r.x == 0.0f) continue;
        moved = true;
        float nx = r.x > 0.0f ? r.x - step : r.x + step;
        // A step that would cross 0 lands exactly on 0, which is what ends the arrival.
        if ((r.x > 0.0f && nx < 0.0f) || (r.x < 0.0f && nx > 0.0f)) nx = 0.0f;
        floor->MoveTo(nx, r.y);
    }
    // Arrival ends, with the stop sound, on the first update that finds every floor already at 0.
    if (!leaving && !moved) {
        PlaySound("sound_scene_stop");
        mState = kIdle;
    }
}

void CLifeScene::UpdateMelt(float elapsed) {
    // Without a piece there is nothing to grow, so the state falls back to idle and nothing is
    // counted.
    if (!mMeltingPiece) {
        mState = kIdle;
        return;
    }
    const float meltTime = gSettings.meltTime;
    mTimer = std::min(mTimer + elapsed, meltTime);
    const wv::gui::CIntVector size = mMeltingPiece->GetImage().GetImageSize();
    const int w = size.x;
    const int h = size.y;
    // Width grows linearly: w 300 with meltTime 1000 shows 150 px at 500 ms; a melt time of 0 or
    // less shows it whole at once.
    int cut = meltTime > 0.0f ? TruncateToInt(float(w) / meltTime * mTimer) : w;
    cut = std::clamp(cut, 0, std::max(w, 0));
    const float pieceY = mMeltingPiece->GetRect().y;
    mMeltingPiece->Resize(float(cut), float(h));
    // Odd counts reveal the right part, pinned to the right: w 300, cut 100 shows source x
    // 200..300 at x 200; even counts grow from x 0.
    if (mMeltCount % 2 != 0) {
        mMeltingPiece->GetImage().SetSourceRect(Brisk::Rect(w - cut, 0, cut, h));
        mMeltingPiece->MoveTo(float(w - cut), pieceY);
    } else {
        mMeltingPiece->GetImage().SetSourceRect(Brisk::Rect(0, 0, cut, h));
        mMeltingPiece->MoveTo(0.0f, pieceY);
    }
    if (mTimer >= meltTime) FinishMelt();
}

void CLifeScene::FinishMelt() {
    // The piece takes over floor k's slot and the count always moves on, even when there is no
    // slot left to fill.
    mState = kIdle;
    const size_t k = mMeltCount;
    if (k < mFloors.size()) {
        if (mFloors[k]) RemoveWidget(mFloors[k]);
        mFloors[k] = mMeltingPiece;
    } else {
        // No floor slot left for it (the floors were changed under the melt).
        RemoveWidget(mMeltingPiece);
    }
    mMeltingPiece.reset();
    ++mMeltCount;
}

void CLifeScene::UpdateDark(float elapsed) {
    const float darkenTime = gSettings.darkenTime;
    mTimer = std::min(mTimer + elapsed, darkenTime);
    // t runs from 0 to 1, or from 1 to 0 when already dark; darkAlpha 160 halfway through gives
    // alpha 80 either way.
    float t = darkenTime > 0.0f ? std::clamp(mTimer / darkenTime, 0.0f, 1.0f) : 1.0f;
    if (mDark) t = 1.0f - t;
    mOverlay.alpha = std::clamp(TruncateToInt(float(gSettings.darkAlpha) * t), 0, 255);
    if (mTimer >= darkenTime) {
        mState = kIdle;
        mDark = !mDark;
    }
}

// ---- Drawing

void CLifeScene::Draw(Brisk::Graphics* g) {
    // Once CacheImage(true) has run, the snapshot hides any later change to floors or overlay
    // until it is retaken.
    if (!mCached) {
        DrawLive(g);
        return;
    }
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    g->TranslateF(x, y);
    g->DrawImage(&mCache, 0, 0);
}

void CLifeScene::DrawLive(Brisk::Graphics* g) {
    // Children are drawn first, then the overlay covers the whole scene rectangle; alpha 0 skips
    // the fill.
    CWidgetComposition::Draw(g);
    if (mOverlay.alpha == 0) return;
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    g->SetColor(mOverlay);
    g->FillRect(TruncateToInt(x), TruncateToInt(y), TruncateToInt(width), TruncateToInt(height));
}

}  // namespace k7

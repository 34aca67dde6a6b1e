/*
 * Draws an engine image, or one cel of its animation, at a position with a scale, a tint and an
 * angle. Setting an image fills in the source rectangle and the draw size only while they are
 * still empty. Update advances the animation clock and counts down a finite number of plays. Each
 * draw picks a cel from the clock and the flags, checks the source, then chooses a plain, framed,
 * mirrored, scaled or transformed engine call under a saved graphics state.
 */
#include "framework/gui/CImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/app/BriskAppBase.h"
#include "engine/base/TruncToInt.h"
#include "engine/graphics/CelAnimation.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Matrix3x3.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/ResourceManager.h"
#include "engine/graphics/Transform2D.h"
#include "framework/gui/ResourceManagerAccess.h"

namespace wv {
namespace gui {

namespace {

// Opaque white leaves images unchanged, so tinting is switched on only for any other colour.
const Brisk::Color kNoTint(255, 255, 255, 255);

// Unscaled copies go to sub-pixel positions only when the application draws
// through a 3D device; software drawing truncates them.
bool DrawsAtFloatPositions() {
    Brisk::BriskAppBase* app = Brisk::gBriskApp.load();
    return app && app->Is3DAccelerated();
}

// At least 1, so the modulo and division by the cycle length never divide by zero for an animation
// with no total time.
int CycleLength(const CelAnimation* animation) { return std::max(1, animation->mTotalAnimTime); }

}  // namespace

CImage::CImage(Brisk::Image* newImage) { SetImagePointer(newImage); }

CImage::CImage(const std::string& imageId) { SetImage(imageId); }

void CImage::SetImage(const std::string& imageId) {
    Brisk::Image* found = RequireResourceManager().GetImage(imageId);
    // Reported once here, not on every draw of the empty reference.
    if (!found && !imageId.empty()) std::fprintf(stderr, "Image resource not found: \"%s\"\n", imageId.c_str());
    SetImagePointer(found);
    // The id is set after SetImagePointer, because SetImagePointer clears it.
    id = imageId;
}

void CImage::SetImagePointer(Brisk::Image* newImage) {
    image = newImage;
    id.clear();
    const CIntVector frame = GetImageSize();
    // An all-zero source rectangle counts as unset and becomes the full first frame. A rectangle
    // or size set earlier is kept when the image changes.
    if (sourceRect.x == 0 && sourceRect.y == 0 && sourceRect.width == 0 && sourceRect.height == 0) {
        sourceRect = Brisk::Rect(0, 0, frame.x, frame.y);
    }
    if (size.x == 0 && size.y == 0) size = frame;
}

CIntVector CImage::GetImageSize() const {
    if (!image) return CIntVector();
    // The frame width is the image width split evenly among the columns. For example, a 400x50
    // strip of 4 columns gives 100x50. Zero columns counts as one.
    const int columns = image->mNumCols > 0 ? image->mNumCols : 1;
    return CIntVector(image->GetWidth() / columns, image->GetHeight());
}

bool CImage::IsAnimated() const { return image && image->GetAnimation(); }

void CImage::RandomizeTime() {
    if (!IsAnimated()) return;
    // The start time is random within one cycle, so a 300 ms cycle starts somewhere between 0 and
    // 299.
    time = float(std::rand() % CycleLength(image->GetAnimation()));
}

void CImage::PlayAnimationTimes(int n) {
    // The clock restarts only when no finite play is running. A second call during a play replaces
    // the remaining count without a jump in time.
    if (playCount <= 0) time = 0.0f;
    playCount = n;
    RemFlags(stop_animation);
}

int CImage::GetCurrentFrame() const {
    if (!image) return -1;
    const CelAnimation* animation = image->GetAnimation();
    if (!animation) return 0;
    const int total = CycleLength(animation);
    int t = Brisk::TruncToInt(time);
    // A play-once animation that has passed its end stays on its last frame, taken from the frame
    // map when the animation has one.
    if (animation->mType == CelAnimationOnce && total <= t) {
        return animation->mFrameMap.empty() ? std::max(0, animation->mNumFrames - 1)
                                            : int(animation->mFrameMap.size()) - 1;
    }
    // A time set below zero by a script still names a frame of the cycle.
    t = ((t % total) + total) % total;
    // Per-frame delays are looked up by the engine. For example, t -50 in a 400 ms cycle has
    // become 350 at this point.
    if (!animation->mPerFrameDelay.empty()) return animation->GetFrameAtTime(t);
    const int delay = std::max(1, animation->mFrameDelay);
    const int count = std::max(1, animation->mNumFrames);
    // For example, a delay of 100 with 4 frames at t 650 gives frame 6 % 4 = 2.
    return (t / delay) % count;
}

int CImage::GetFrameCount() const {
    if (!IsAnimated()) return 0;
    const CelAnimation* animation = image->GetAnimation();
    return animation->mFrameMap.empty() ? animation->mNumFrames : int(animation->mFrameMap.size());
}

void CImage::Update(float elapsed) {
    // The clock advances even for an image without animation.
    time += elapsed;
    if (!IsAnimated()) return;
    const CelAnimation* animation = image->GetAnimation();
    const int total = CycleLength(animation);
    if (playCount <= 0) {
        // The animation shows the same cel for times one cycle apart; keeping
        // the time within the cycle keeps its precision after hours of play.
        if (animation->mType == CelAnimationOnce) {
            // A play-once animation is clamped at its end, so the last frame keeps showing.
            if (time > float(total)) time = float(total);
        } else if (time >= float(total)) {
            time = std::fmod(time, float(total));
        }
        return;
    }
    const int t = Brisk::TruncToInt(time);
    // With a finite count, nothing is counted until a whole cycle has passed.
    if (t < total) return;
    // Several cycles passed in one long step are all counted. For example, playCount 3, a total of
    // 100 and t 250 leave 1 play at time 50.
    playCount -= t / total;
    if (playCount > 0) {
        time = float(t % total);
    } else {
        // After the last play, the animation stops on cel 0 with the clock reset.
        // PlayAnimationTimes clears the stop flag again.
        AddFlags(stop_animation);
        time = 0.0f;
        playCount = 0;
    }
}

int CImage::ChooseCel() const {
    if (!image->GetAnimation()) return 0;
    // A stopped animation shows the first cel.
    int cel = (flags & stop_animation) ? 0 : image->GetCelAtTime(Brisk::TruncToInt(time));
    if (flags & backward_animation) {
        // Mirrored within one row of cels; a cel of a lower row of a taller
        // grid would fall below zero and shows the first cel instead.
        const int columns = std::max(1, image->mNumCols);
        // For example, with 8 columns cel 2 becomes 5, while cel 9 of a second row would give -2
        // and is clamped to 0.
        cel = std::clamp(columns - cel - 1, 0, std::max(0, image->GetCelCount() - 1));
    }
    return cel;
}

bool CImage::GetSource(int cel, Brisk::Rect& source) const {
    if (!image) return false;
    // Nothing is drawn when the source rectangle is empty or the draw size has a zero side.
    if ((sourceRect.width == 0 && sourceRect.height == 0) || size.x == 0 || size.y == 0) return false;
    // An animated image takes the bounds of the chosen cel and ignores sourceRect.
    source = image->GetAnimation() ? image->CelBounds(cel) : sourceRect;
    return source.width > 0 && source.height > 0;
}

void CImage::Draw(Brisk::Graphics* g, float x, float y) const {
    if (!image) return;
    // A non-zero angle takes the rotated path. At angle 0 the unrotated engine calls are used.
    DrawCel(g, ChooseCel(), x, y, angle != 0.0f, angle);
}

void CImage::DrawRotatedCentered(Brisk::Graphics* g, float x, float y, float radians) const {
    if (!image) return;
    DrawCel(g, ChooseCel(), x, y, true, radians);
}

void CImage::DrawCel(Brisk::Graphics* g, int cel, float x, float y, bool rotated, float radians) const {
    Brisk::Rect source;
    if (!GetSource(cel, source)) return;
    g->SaveState();
    Brisk::GraphicsStateGuard restore(g);
    // The tint is set inside the saved state, so it ends with this draw.
    if (!(color == kNoTint)) {
        g->SetTintImages(true);
        g->SetColor(color);
    }
    if (rotated)
        DrawRotated(g, source, x, y, radians);
    else
        DrawUnrotated(g, source, x, y);
}

void CImage::DrawUnrotated(Brisk::Graphics* g, const Brisk::Rect& source, float x, float y) const {
    // The draw size is floored after scaling. For example, 100x40 at scale 1.5 gives 150x60, and
    // at 0.333 gives 33x13.
    const int dw = Brisk::TruncToInt(std::floor(double(size.x) * scale));
    const int dh = Brisk::TruncToInt(std::floor(double(size.y) * scale));
    // With center_pos set, (x, y) is the middle of the picture rather than its top-left corner.
    if (flags & center_pos) {
        x -= float(dw) * 0.5f;
        y -= float(dh) * 0.5f;
    }
    const Brisk::Rect dest(Brisk::TruncToInt(x), Brisk::TruncToInt(y), dw, dh);
    if (flags & box_image) {
        const CIntVector frame = GetImageSize();
        // A source that covers the whole frame uses the framed call without a source rectangle.
        if (source.width == frame.x && source.height == frame.y)
            g->DrawImageFramed(dest, image);
        else
            g->DrawImageFramed(source, dest, image);
    } else if (flags & mirrored) {
        g->DrawImageFlipped(image, dest, source, true);
    } else if (dw == source.width && dh == source.height) {
        if (DrawsAtFloatPositions())
            g->DrawImageAtFloat(image, x, y, source);
        else
            g->DrawImage(image, dest.x, dest.y, source);
    } else {
        g->DrawImage(image, dest, source);
    }
}

void CImage::DrawRotated(Brisk::Graphics* g, const Brisk::Rect& source, float x, float y, float radians) const {
    // Rotated pictures always go through a transform that turns them about
    // their middle, also at scale 1 and their own size.
    if (!(flags & center_pos)) {
        // A top-left position is moved to the middle by an integer half of the source, so a width
        // of 33 adds 16.
        x += float(source.width / 2);
        y += float(source.height / 2);
    }
    // These factors map the source size onto the draw size. For example, a source 50 wide drawn at
    // size 100 and scale 1.5 gives 3.
    float sx = float(size.x) / float(source.width);
    float sy = float(size.y) / float(source.height);
    if (scale != 1.0f) {
        sx *= scale;
        sy *= scale;
    }
    // Turned and scaled: the transform's matrix, made directly.
    Matrix3x3 matrix;
    // A scaled picture uses the ready matrix when the helper builds one. Otherwise, and for an
    // unscaled picture, a transform is composed as rotate, then scale, then translate.
    if ((sx != 1.0f || sy != 1.0f) && Transform2D::RotatedScaledMatrix(radians, sx, sy, x, y, matrix)) {
        g->DrawImageMatrix(image, matrix, source, 0.0f, 0.0f);
        return;
    }
    Transform2D transform;
    transform.Rotate(radians);
    if (sx != 1.0f || sy != 1.0f) transform.Scale(sx, sy);
    transform.Translate(x, y);
    g->DrawImageTransformed(image, transform, source, 0.0f, 0.0f);
}

}  // namespace gui
}  // namespace wv

#pragma once
// An animated, transformable reference to an engine image (scripts: "CImage"):
// which part of the picture to draw, at what size, tinted, rotated, scaled,
// mirrored or as a nine-part box, and the timing of its cel animation. A value
// type; the engine image is not owned and comes from the resource manager.
#include <string>

#include "engine/base/ArchiveAccess.h"
#include "engine/base/BriskVector2.h"
#include "engine/base/Color.h"
#include "engine/base/TRect.h"
#include "framework/gui/CIntVector.h"

namespace Brisk {
class Graphics;
class Image;
}  // namespace Brisk

namespace wv {
namespace gui {

class CImage {
public:
    // Flag bits (scripts see them as constants of "CImage").
    enum Flags {
        backward_animation = 1,
        mirrored = 2,
        stop_animation = 4,
        box_image = 8,
        center_pos = 16,
    };

    // The image as given (may be null).
    explicit CImage(Brisk::Image* image = nullptr);
    // The image the resource manager has under the id (none when unknown).
    // Throws std::logic_error while the manager is not set.
    explicit CImage(const std::string& imageId);

    // Resolves the id (null when unknown) and keeps it; size and source
    // rectangle already set stay.
    void SetImage(const std::string& imageId);
    // Takes the image and clears the id. A source rectangle that is all zero
    // becomes the first frame, a size of 0 x 0 the frame size.
    void SetImagePointer(Brisk::Image* newImage);
    Brisk::Image* GetImagePointer() const { return image; }
    const std::string& GetImageId() const { return id; }

    void Resize(int newWidth, int newHeight) { size = CIntVector(newWidth, newHeight); }
    const CIntVector& GetSize() const { return size; }
    // The image's width divided by its cel columns, and its height; (0, 0)
    // without an image.
    CIntVector GetImageSize() const;
    void SetSourceRect(const Brisk::Rect& rect) { sourceRect = rect; }
    const Brisk::Rect& GetSourceRect() const { return sourceRect; }
    void SetCenterPos(float cx, float cy) { center = Brisk::BriskVector2(cx, cy); }
    const Brisk::BriskVector2& GetCenterPos() const { return center; }
    void SetAngle(float radians) { angle = radians; }
    float GetAngle() const { return angle; }
    void SetScale(float s) { scale = s; }
    float GetScale() const { return scale; }
    void SetColor(const Brisk::Color& c) { color = c; }
    const Brisk::Color& GetColor() const { return color; }
    void SetFlags(int bits) { flags = bits; }
    int GetFlags() const { return flags; }
    void AddFlags(int bits) { flags |= bits; }
    void RemFlags(int bits) { flags &= ~bits; }
    void SetTime(float ms) { time = ms; }
    float GetTime() const { return time; }
    int GetPlayCount() const { return playCount; }

    // A random start within the animation's cycle (C library generator).
    void RandomizeTime();
    // Plays the animation n times and then stops on the first cel; a count
    // still running keeps the current time.
    void PlayAnimationTimes(int n);
    bool IsAnimated() const;
    bool IsAnimating() const { return playCount > 0; }
    // -1 without an image, 0 without an animation; otherwise the frame at the
    // current time (not mapped through the frame map, flags not applied).
    int GetCurrentFrame() const;
    int GetFrameCount() const;

    // Advances the animation time. While the animation runs without end the
    // time is kept within one cycle, so that it never loses precision.
    void Update(float elapsed);
    // Draws at (x, y) in the context's current coordinates.
    void Draw(Brisk::Graphics* g, float x, float y) const;
    // Draws rotated by `radians`.
    void DrawRotatedCentered(Brisk::Graphics* g, float x, float y, float radians) const;

private:
    friend class boost::serialization::access;
    template <class Archive>
    void serialize(Archive& ar, unsigned version);
    int ChooseCel() const;
    // Saves the context's state, tints, and draws the cel as asked.
    void DrawCel(Brisk::Graphics* g, int cel, float x, float y, bool rotated, float radians) const;
    void DrawUnrotated(Brisk::Graphics* g, const Brisk::Rect& source, float x, float y) const;
    void DrawRotated(Brisk::Graphics* g, const Brisk::Rect& source, float x, float y, float radians) const;
    // False when nothing is to be drawn.
    bool GetSource(int cel, Brisk::Rect& source) const;

    std::string id;
    Brisk::Image* image = nullptr;
    CIntVector size;
    Brisk::Rect sourceRect;
    float time = 0.0f;
    int flags = 0;
    Brisk::BriskVector2 center;
    float angle = 0.0f;
    float scale = 1.0f;
    Brisk::Color color = Brisk::Color(255, 255, 255, 255);
    int playCount = 0;
};

}  // namespace gui
}  // namespace wv

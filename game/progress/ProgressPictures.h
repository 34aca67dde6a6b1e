#pragma once
// What the progress widgets share: their pictures from the resource manager,
// off-screen copies made from them (in colour and in grey), sounds by name
// and the fractions their timelines are made of, safe against a zero length.
#include <string>

#include "engine/graphics/DDImage.h"

namespace Brisk {
class Image;
class MemoryImage;
}  // namespace Brisk

namespace k7 {

// The loaded picture with that resource id; null for an empty or unknown id
// or while there is no application.
Brisk::Image* FindProgressPicture(const std::string& id);

// An off-screen picture that is always drawn and read in memory, so that its
// alpha survives whatever the display's format is.
void MakeOffscreen(Brisk::DDImage& picture);
// Sizes the picture (a negative size counts as 0) and clears it to
// transparent black.
void MakeBlank(Brisk::DDImage& picture, int w, int h);
// Draws `source` into the (already sized) picture stretched to w x h at 0, 0.
void PaintStretched(Brisk::DDImage& picture, Brisk::Image* source, int w, int h);
// Draws `source` into the (already sized) picture scaled evenly to the
// largest size that fits w x h, centred: a round picture
// stays round in a tall box. Where it does not reach stays as it was.
void PaintFitted(Brisk::DDImage& picture, Brisk::Image* source, int w, int h);
// Every pixel's red, green and blue become (red + green + blue) / 3, alpha
// kept; the picture is told its pixels changed.
void TurnGrey(Brisk::MemoryImage& picture);

// Plays a sound of the resource manager once; an unknown name plays nothing.
void PlayProgressSound(const std::string& name);

// `part` / `whole` for a timeline: a length that is 0, negative or not a
// number counts as over at once and gives `whenNoLength`.
float TimelineFraction(float part, float whole, float whenNoLength = 1.0f);
// `part` / `whole` clamped to 0..1; a zero whole gives 1 when `part` is
// above 0, else 0 (never NaN).
float ClampedFraction(float part, float whole);
// An alpha 0..255 from a float, truncated toward zero.
int AlphaOf(float value);

}  // namespace k7

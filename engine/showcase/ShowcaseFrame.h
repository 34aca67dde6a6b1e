#pragma once
// The picture the engine-only program shows: a filled background, a few
// shapes, a generated picture drawn plain and stretched, and a line of text
// in a system font. Drawn the same way into the screen and, for comparison,
// into any other image.
#include <memory>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/TRect.h"

namespace Brisk {
class Font;
class Graphics;
class ImageRegistry;
class MemoryImage;
}  // namespace Brisk

namespace showcase {

constexpr int kFrameWidth = 800;
constexpr int kFrameHeight = 600;

// The generated picture: an opaque colour ramp with a checker pattern.
constexpr int kPictureSize = 96;
std::unique_ptr<Brisk::MemoryImage> MakePicture(Brisk::ImageRegistry* registry);

// Where things are, for the comparison of a shown frame.
const Brisk::Color kBackground(24, 40, 72);
const Brisk::Rect kRedBox(60, 60, 200, 140);
const Brisk::Rect kGreenBox(300, 60, 200, 140);
const Brisk::Rect kBlendBox(200, 150, 200, 120);  // half-transparent, over both boxes
const Brisk::Rect kOutline(560, 60, 180, 140);
const Brisk::Rect kPicturePlace(60, 320, kPictureSize, kPictureSize);
const Brisk::Rect kStretchPlace(200, 320, 2 * kPictureSize, kPictureSize);
const Brisk::Rect kTextArea(60, 470, 680, 60);  // the text stays inside it
constexpr int kTextX = 70;
constexpr int kTextBaseline = 510;
const Brisk::Color kTextColor(250, 240, 200);
extern const char* const kText;
const char* const kFontFace = "DejaVu Sans";
constexpr int kFontPoints = 20;

// Draws the whole frame. `font` (may be null) draws the text; a system font
// writes only into surface-backed images, so into a memory image the text is
// left out.
void DrawFrame(Brisk::Graphics& g, Brisk::MemoryImage* picture, Brisk::Font* font);

}  // namespace showcase

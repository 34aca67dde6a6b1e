/*
 * Builds the generated picture and draws the showcase frame at the fixed places set in the header.
 * DrawFrame paints in a fixed order: background, opaque boxes, the half-transparent box, outline,
 * then picture and text. The blend box must come after the two solid boxes for it to mix over
 * them.
 */
#include "engine/showcase/ShowcaseFrame.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"

namespace showcase {

const char* const kText = "Zelq engine: shapes, a picture and system text";

std::unique_ptr<Brisk::MemoryImage> MakePicture(Brisk::ImageRegistry* registry) {
    auto image = std::make_unique<Brisk::MemoryImage>(registry);
    std::vector<uint32_t> bits(size_t(kPictureSize) * kPictureSize);
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            // Red rises with x from 0 to 255. For example, x = 48 gives 48*255/95 = 128 by integer
            // division, and x = 95 gives 255. Green does the same along y.
            const uint32_t r = uint32_t(x * 255 / (kPictureSize - 1));
            const uint32_t g = uint32_t(y * 255 / (kPictureSize - 1));
            // Cells are 12 pixels square. Cell (0,0) gets blue 60, and the next cell along either
            // axis gets 220.
            const uint32_t b = ((x / 12 + y / 12) % 2) ? 220 : 60;
            // Pixels are packed as alpha, red, green, blue from the top byte down. Alpha is always
            // 0xFF, so the picture is opaque.
            bits[size_t(y) * kPictureSize + size_t(x)] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    image->SetBits(bits.data(), kPictureSize, kPictureSize);
    return image;
}

void DrawFrame(Brisk::Graphics& g, Brisk::MemoryImage* picture, Brisk::Font* font) {
    g.SetColor(kBackground);
    g.FillRect(0, 0, kFrameWidth, kFrameHeight);

    g.SetColor(Brisk::Color(200, 60, 50));
    g.FillRect(kRedBox);
    g.SetColor(Brisk::Color(40, 170, 90));
    g.FillRect(kGreenBox);
    // Alpha 128 blends this box with whatever was drawn beneath it.
    g.SetColor(Brisk::Color(240, 220, 40, 128));
    g.FillRect(kBlendBox);
    g.SetColor(Brisk::Color(230, 230, 230));
    g.DrawRect(kOutline);

    // A null picture leaves out both the plain copy and the copy stretched to twice its width.
    if (picture) {
        g.DrawImage(picture, kPicturePlace.x, kPicturePlace.y);
        g.DrawImage(picture, kStretchPlace.x, kStretchPlace.y, kStretchPlace.width, kStretchPlace.height);
    }
    if (font) {
        g.SetFont(font);
        g.SetColor(kTextColor);
        g.DrawString(kText, kTextX, kTextBaseline);
    }
}

}  // namespace showcase

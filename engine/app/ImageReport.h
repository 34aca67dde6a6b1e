#pragma once
// The developers' report of every live image: an HTML table of what each
// picture costs in each of its storage forms, largest first, with the
// picture itself as PNG and a 64 x 64 JPEG thumbnail beside the page.
#include <cstdint>
#include <string>
#include <vector>

namespace ImageLib {
class Image;
}

namespace Brisk {

class MemoryImage;

// What the 3D side keeps of an image as a texture.
struct TextureFigures {
    bool present = false;
    int formatCode = 0;  // 1 A8R8G8B8, 2 A4R4G4B4, 4 R5G6B5, 8 Palette8
    int64_t bytes = 0;
};

// The figures of the image's 3D textures (none while it has no usable ones).
TextureFigures TextureFiguresOf(const MemoryImage& image);
// The name of a texture format code; empty for unknown codes.
const char* TextureFormatName(int code);

class ImageReport {
public:
    static constexpr int kThumbnailSize = 64;

    // The bytes one image uses in each form (0 where the form is absent).
    struct Row {
        MemoryImage* image = nullptr;
        int width = 0;
        int height = 0;
        int64_t bits = 0;
        int64_t palette = 0;
        int64_t surface = 0;
        TextureFigures texture;
        int64_t nativeAlpha = 0;
        int64_t rlAlpha = 0;
        int64_t rlAdditive = 0;
        int64_t total = 0;
    };

    // One row per image, by falling total; equal totals keep their order.
    static std::vector<Row> MakeRows(const std::vector<MemoryImage*>& images);
    // Writes "imagelist.html" into the folder, headed by `when`, and for each
    // picture with pixels "imgNNNN.png" and "thumbNNNN.jpg" (NNNN its row).
    // Files that cannot be written are skipped; false when the page could
    // not be written.
    static bool Write(const std::vector<MemoryImage*>& images, const std::string& folder, const std::string& when);
    // The picture sampled down to 64 x 64: thumbnail pixel (x, y) is picture
    // pixel (int((x + 0.5) x width) / 64, int((y + 0.5) x height) / 64).
    static bool MakeThumbnail(const uint32_t* pixels, int width, int height, ImageLib::Image& out);
    // Deletes the folder with its contents and makes it again, empty. A
    // symbolic link standing for the folder, or found in it, is removed as a
    // link: nothing outside the folder is touched.
    static bool ClearFolder(const std::string& folder);
};

}  // namespace Brisk

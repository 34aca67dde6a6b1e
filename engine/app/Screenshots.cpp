/*
 * Finds the next free screenshot number by scanning a folder for "imageN.png" names, and writes
 * the display's current frame there as a PNG. SaveScreenshot holds the display's lock for the
 * whole save. It brings the frame into the draw surface, copies its pixels into a picture through
 * a DDImage attached to that surface, then writes the picture to the numbered path.
 */
#include "engine/app/Screenshots.h"

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <climits>

#include "engine/base/PathUtils.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ImageFiles.h"
#include "platform/AsciiText.h"
#include "platform/DataPath.h"

namespace Brisk {

namespace {

// N of a name "imageN.png" (the extension in any case); -1 for other names.
int ScreenshotNumber(const std::string& name) {
    static const std::string kPrefix = "image";
    static const std::string kSuffix = ".png";
    // At least one digit must sit between prefix and extension. The prefix must match in this
    // case, and only the extension is lowered.
    if (name.size() <= kPrefix.size() + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) return -1;
    const std::string suffix = platform::AsciiLower(name.substr(name.size() - kSuffix.size()));
    if (suffix != kSuffix) return -1;
    const std::string digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    long long n = 0;
    for (char c : digits) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
        // Capped at INT_MAX - 1, so the largest + 1 in NextScreenshotNumber cannot overflow.
        // Leading zeros are accepted: "image007.png" counts as 7.
        n = std::min<long long>(n * 10 + (c - '0'), INT_MAX - 1);
    }
    return int(n);
}

}  // namespace

int NextScreenshotNumber(const std::string& folder) {
    int largest = 0;
    // A folder that cannot be opened adds nothing, so the answer is 1. Entries such as "." give -1
    // and leave largest as it is.
    if (DIR* dir = ::opendir(platform::FilePath(folder).c_str())) {
        while (dirent* entry = ::readdir(dir)) largest = std::max(largest, ScreenshotNumber(entry->d_name));
        ::closedir(dir);
    }
    return largest + 1;
}

std::string SaveScreenshot(DDInterface* display, const std::string& folder) {
    if (!display) return std::string();
    platform::ScopedLock guard(display->Lock());
    // A 3D frame the device showed itself is read back for it.
    platform::SurfacePtr surface = display->DrawSurface();
    // Without a draw surface, or when the frame cannot be brought into it, nothing is written.
    if (!surface || !display->FrameToDrawSurface()) return std::string();
    MakeDirectories(folder);
    // The number comes from the listing at this moment: with image1 and image5 present, this
    // writes image6.
    const std::string path = folder + "/image" + std::to_string(NextScreenshotNumber(folder)) + ".png";

    // A picture that adopts the draw surface for the copy reads its pixels back.
    ImageLib::Image picture;
    {
        DDImage frame(display);
        frame.AttachSurface(surface);
        const uint32_t* pixels = frame.PixelData();
        if (!pixels || !picture.Allocate(frame.GetWidth(), frame.GetHeight())) return std::string();
        // Copies width times height 32-bit pixels as one block, with no row padding: 640 x 480
        // gives 307200 values.
        std::copy(pixels, pixels + size_t(frame.GetWidth()) * size_t(frame.GetHeight()), picture.mBits);
    }
    return ImageLib::WritePngFile(path, &picture) ? path : std::string();
}

}  // namespace Brisk

#pragma once
// Screenshots: the frame being composed on the display, written as the next
// numbered PNG file ("image1.png", "image2.png", ...) of a folder.
#include <string>

namespace Brisk {

class DDInterface;

// One more than the largest N of the folder's "imageN.png" files; 1 when
// there is none (or no folder). Gaps in the numbering are kept.
int NextScreenshotNumber(const std::string& folder);

// Makes the folder when missing and writes the display's draw surface into
// it under the next number. The path written; empty when there is no display
// or draw surface, the pixels cannot be read or the file cannot be written.
std::string SaveScreenshot(DDInterface* display, const std::string& folder);

}  // namespace Brisk

#pragma once
// Test support: generated files read back the way the game reads them.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/graphics/ImageFiles.h"

namespace contentgen {

// A picture file decoded by the engine's own PNG reader.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB

    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    int Alpha(int x, int y) const { return int(At(x, y) >> 24); }
};

inline Picture ReadPicture(const std::string& path) {
    Picture p;
    std::unique_ptr<ImageLib::Image> image(ImageLib::ReadPngFile(path));
    if (!image) {
        ADD_FAILURE() << "the engine cannot read " << path;
        return p;
    }
    p.width = image->GetWidth();
    p.height = image->GetHeight();
    p.pixels.assign(image->GetBits(), image->GetBits() + size_t(p.width) * p.height);
    return p;
}

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace contentgen

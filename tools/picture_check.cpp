// Compares what a window showed with the engine's frame, for
// tools/measure-game.sh: both as binary PPM files (P6, 8-bit channels). A
// window of the frame's size shows it as it is; any other window shows it
// scaled as the full-screen view does: the largest size with the frame's
// aspect that fits, centred, each window pixel taking the frame pixel under
// its centre, black around it. Channels are compared at the coarser
// precision of the two: a frame whose channels all end in zero bits below
// 5, 6 and 5 bits is a 16-bit frame the engine widened by shifting, and
// "--shown-depth 16" says the window kept 5, 6 and 5 bits.
//
// Prints "picture: exact", or "picture: differs" with how many pixels, the
// rectangle they lie in and the first of them; exit status 0, 1 or 2 (files
// that cannot be read).
//
// Usage: zelq_picture_check FRAME.ppm SHOWN.ppm [--shown-depth BITS]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB
    uint32_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The next header number of a PPM file, past blanks and comments.
bool HeaderNumber(const std::string& data, size_t& at, int& value) {
    while (at < data.size()) {
        if (data[at] == '#') {
            while (at < data.size() && data[at] != '\n') ++at;
        } else if (std::strchr(" \t\r\n", data[at])) {
            ++at;
        } else {
            break;
        }
    }
    long n = 0;
    const size_t start = at;
    while (at < data.size() && data[at] >= '0' && data[at] <= '9' && n < 1000000) n = n * 10 + (data[at++] - '0');
    value = int(n);
    return at > start;
}

bool ReadPpm(const char* path, Picture& picture, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = std::string("cannot read ") + path;
        return false;
    }
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t at = 2;
    int maxValue = 0;
    if (data.compare(0, 2, "P6") != 0 || !HeaderNumber(data, at, picture.width) ||
        !HeaderNumber(data, at, picture.height) || !HeaderNumber(data, at, maxValue) || maxValue != 255 ||
        picture.width <= 0 || picture.height <= 0) {
        error = std::string(path) + " is no 8-bit binary PPM file";
        return false;
    }
    ++at;  // the one blank after the header
    const size_t count = size_t(picture.width) * size_t(picture.height);
    if (data.size() < at + 3 * count) {
        error = std::string(path) + " is cut short";
        return false;
    }
    picture.pixels.resize(count);
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    for (size_t i = 0; i < count; ++i, p += 3) picture.pixels[i] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    return true;
}

std::string Hex(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", unsigned(rgb & 0xFFFFFF));
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    int shownDepth = 24;
    if (argc == 5 && std::strcmp(argv[3], "--shown-depth") == 0) {
        shownDepth = std::atoi(argv[4]);
    } else if (argc != 3) {
        std::fprintf(stderr, "usage: %s FRAME.ppm SHOWN.ppm [--shown-depth BITS]\n", argv[0]);
        return 2;
    }
    Picture frame, shown;
    std::string error;
    if (!ReadPpm(argv[1], frame, error) || !ReadPpm(argv[2], shown, error)) {
        std::printf("picture: not checked (%s)\n", error.c_str());
        return 2;
    }
    bool sixteen = shownDepth <= 16;
    if (!sixteen) {
        sixteen = true;
        for (uint32_t p : frame.pixels) {
            if (p & 0x070307) {
                sixteen = false;
                break;
            }
        }
    }
    const uint32_t mask = sixteen ? 0xF8FCF8 : 0xFFFFFF;

    // Where the frame lies in the window.
    int dx = 0, dy = 0, dw = frame.width, dh = frame.height;
    if (shown.width != frame.width || shown.height != frame.height) {
        if (int64_t(shown.width) * frame.height <= int64_t(shown.height) * frame.width) {
            dw = shown.width;
            dh = int(int64_t(shown.width) * frame.height / frame.width);
        } else {
            dh = shown.height;
            dw = int(int64_t(shown.height) * frame.width / frame.height);
        }
        dx = (shown.width - dw) / 2;
        dy = (shown.height - dh) / 2;
    }

    long count = 0;
    int left = shown.width, top = shown.height, right = -1, bottom = -1;
    std::string first;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            uint32_t want = 0;
            if (x >= dx && x < dx + dw && y >= dy && y < dy + dh) {
                const int sx = int((2 * int64_t(x - dx) + 1) * frame.width / (2 * int64_t(dw)));
                const int sy = int((2 * int64_t(y - dy) + 1) * frame.height / (2 * int64_t(dh)));
                want = frame.At(sx, sy);
            }
            const uint32_t got = shown.At(x, y);
            if ((got & mask) == (want & mask)) continue;
            if (count++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): shown " + Hex(got) + ", frame " +
                        Hex(want);
            if (x < left) left = x;
            if (x > right) right = x;
            if (y < top) top = y;
            if (y > bottom) bottom = y;
        }
    }
    const char* precision = sixteen ? ", compared at 5-6-5 bits" : "";
    if (count == 0) {
        std::printf("picture: exact (%dx%d frame in a %dx%d window%s)\n", frame.width, frame.height, shown.width,
                    shown.height, precision);
        return 0;
    }
    std::printf("picture: differs in %ld of %ld pixels, within %dx%d+%d+%d; first at %s (%dx%d frame in a %dx%d "
                "window%s)\n",
                count, long(shown.width) * shown.height, right - left + 1, bottom - top + 1, left, top, first.c_str(),
                frame.width, frame.height, shown.width, shown.height, precision);
    return 1;
}

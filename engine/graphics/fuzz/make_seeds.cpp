// Writes the seed corpus of the reader fuzz targets: a few small, valid files
// of each format and colour type, into <folder>/{xml,tga,png,jpeg,gif}/.
// usage: make_seeds <folder>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <png.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/tests/WriteJpegFile.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Corpus folder taken from the command line; main sets it before any writer runs, and every writer
// joins its paths to it.
fs::path gRoot;

// Makes gRoot/kind if needed, then writes the bytes to the named file, replacing any file already
// there; the temporary stream closes at the end of the statement.
void Save(const std::string& kind, const std::string& name, const Bytes& bytes) {
    fs::create_directories(gRoot / kind);
    std::ofstream(gRoot / kind / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Stores the characters as they are, with no terminator, under the xml folder.
void SaveText(const std::string& name, const std::string& text) {
    Save("xml", name, Bytes(text.begin(), text.end()));
}

// colorType and depth go straight into the header, so each call must pass a pair that PNG allows,
// such as palette at depth 4; interlace picks Adam7, and trns adds a transparency chunk.
void Png(const std::string& name, int w, int h, int colorType, int depth, bool interlace, bool trns) {
    const fs::path path = gRoot / "png" / name;
    fs::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, depth, colorType, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Sixteen entries cover every index a 4-bit row can hold, so any byte of the pattern below
    // names an entry that exists.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[16];
        for (int i = 0; i < 16; ++i) palette[i] = {png_byte(i * 16), png_byte(255 - i * 8), png_byte(i)};
        png_set_PLTE(png, info, palette, 16);
        // Only the first two entries get alpha values (0 and 128); in PNG the entries past the
        // tRNS list stay opaque.
        if (trns) {
            png_byte alpha[2] = {0, 128};
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
    } else if (trns) {
        // Non-palette types take one key colour instead; every field is 1, so the key is valid for
        // grey and RGB alike.
        png_color_16 value{};
        value.red = value.green = value.blue = value.gray = 1;
        png_set_tRNS(png, info, nullptr, 0, &value);
    }
    png_write_info(png, info);
    // libpng derives the row size from width, depth and channels, e.g. rgb8.png: 4 pixels * 3
    // bytes = 12, gray1.png: 9 one-bit pixels = 2 bytes.
    const size_t rowBytes = png_get_rowbytes(png, info);
    Bytes row(rowBytes);
    // 7 passes for Adam7, 1 otherwise; libpng wants every full row once per pass and picks out
    // that pass's pixels itself. The pattern depends only on y and i, so each pass sees the same
    // rows.
    const int passes = png_set_interlace_handling(png);
    for (int p = 0; p < passes; ++p)
        for (int y = 0; y < h; ++y) {
            // Varied bytes so filters and deflate get non-constant data, e.g. y = 1, i = 2 gives
            // 74 + 11 = 85.
            for (size_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(i * 37 + y * 11);
            png_write_row(png, row.data());
        }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void Jpeg(const std::string& name, int w, int h, int components, J_COLOR_SPACE space, bool progressive) {
    const fs::path path = gRoot / "jpeg" / name;
    fs::create_directories(path.parent_path());
    // Samples are interleaved, components per pixel, e.g. rgb.jpg: 16 * 3 = 48 bytes a row.
    const size_t rowBytes = size_t(w) * size_t(components);
    Bytes samples(rowBytes * size_t(h));
    for (size_t y = 0; y < size_t(h); ++y)
        for (size_t i = 0; i < rowBytes; ++i) samples[y * rowBytes + i] = uint8_t(i * 13 + y * 7);
    // A failed write stops the program with status 1.
    if (!imagetest::WriteJpegFile(path.string(), w, h, components, space, samples.data(), 50, progressive)) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Little-endian 16 bits, low byte first: 300 gives 0x2C, 0x01; bits above 16 are dropped.
void Word(Bytes& b, unsigned v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

Bytes Tga(int w, int h, const std::string& id, int type) {
    // First 12 header bytes: id length (one byte, so the id must be under 256 characters), no
    // colour map, the image type (2 raw, 10 run-length), then zeroed colour-map fields and origin.
    Bytes b = {uint8_t(id.size()), 0, uint8_t(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Word(b, unsigned(w));
    Word(b, unsigned(h));
    // 32 bits a pixel; descriptor 0x28 is 8 alpha bits plus the top-left origin bit.
    b.push_back(32);
    b.push_back(0x28);
    b.insert(b.end(), id.begin(), id.end());
    if (type == 2) {
        for (int i = 0; i < w * h * 4; ++i) b.push_back(uint8_t(i * 29));
    } else {
        // Each packet 0x81 repeats one 4-byte pixel twice, and i steps by 2, so an even pixel
        // count is covered exactly: rle.tga, 4 * 2 = 8 pixels, takes four packets.
        for (int i = 0; i < w * h; i += 2) b.insert(b.end(), {0x81, uint8_t(i), 2, 3, 4});
    }
    return b;
}

// GIF-style LZW with minimum code size m: codes packed low bit first, starting m + 1 bits wide;
// clear is 1 << m, end clear + 1, first free code clear + 2. indices must not be empty.
Bytes Lzw(const Bytes& indices, int m) {
    Bytes out;
    uint32_t acc = 0;
    int nbits = 0, width = m + 1;
    // acc holds the unflushed bits; at most 7 left over plus a 12-bit code, so 32 bits suffice.
    auto emit = [&](int code) {
        acc |= uint32_t(code) << nbits;
        nbits += width;
        for (; nbits >= 8; nbits -= 8, acc >>= 8) out.push_back(uint8_t(acc));
    };
    const int clear = 1 << m;
    int next = clear + 2;
    // Maps (prefix code, next index) to its code; greedy matching extends the prefix while the
    // pair is known.
    std::map<std::pair<int, int>, int> dict;
    emit(clear);
    int w = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        auto found = dict.find({w, indices[i]});
        if (found != dict.end()) {
            w = found->second;
            continue;
        }
        emit(w);
        // No entries past 4095, and width stops at 12. With m = 2: next starts at 6, width 3;
        // adding code 8 makes next 9 > 8, so width becomes 4.
        if (next < 4096) {
            dict[{w, indices[i]}] = next++;
            if (next > (1 << width) && width < 12) ++width;
        }
        w = indices[i];
    }
    emit(w);
    emit(clear + 1);
    // The last partial byte goes out with its high bits zero.
    if (nbits) out.push_back(uint8_t(acc));
    return out;
}

Bytes Gif(int w, int h, bool interlaced, bool transparent, bool local) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Word(b, unsigned(w));
    Word(b, unsigned(h));
    // Flags 0x81 mean a global table of 2^(1 + 1) = 4 entries; the local variant clears them and
    // sets the same bits on the image descriptor.
    b.insert(b.end(), {uint8_t(local ? 0 : 0x81), 0, 0});
    const Bytes table = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    if (!local) b.insert(b.end(), table.begin(), table.end());
    // Graphic control extension: flag 1 turns on transparency, with index 2 as the transparent
    // colour.
    if (transparent) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, 2, 0});
    b.insert(b.end(), {0x21, 0xFE, 3, 'a', 'b', 'c', 0});
    b.push_back(0x2C);
    Word(b, 0);
    Word(b, 0);
    Word(b, unsigned(w));
    Word(b, unsigned(h));
    b.push_back(uint8_t((interlaced ? 0x40 : 0) | (local ? 0x81 : 0)));
    if (local) b.insert(b.end(), table.begin(), table.end());
    // Minimum code size 2 matches Lzw(indices, 2), and every index below is 0..3.
    b.push_back(2);
    Bytes indices(size_t(w) * h);
    // e.g. i = 5: 25 / 7 = 3, so index 3.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t((i * i / 7) % 4);
    const Bytes data = Lzw(indices, 2);
    // Sub-blocks of at most 255 bytes, each after its length; the zero block ends the data and
    // 0x3B ends the file.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        b.push_back(uint8_t(n));
        b.insert(b.end(), data.begin() + long(at), data.begin() + long(at + n));
    }
    b.insert(b.end(), {0, 0x3B});
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    // Exits with 2 unless exactly one folder is given.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    gRoot = argv[1];

    // CRLF endings, a comment, a path ending in a backslash and a valueless attribute inside a
    // self-closing tag.
    SaveText("manifest.xml",
             "<?xml version=\"1.0\"?>\r\n<ResourceManifest>\r\n  <Resources id=\"Init\">\r\n"
             "    <SetDefaults path=\"images\\\" idprefix=\"IMAGE_\"/>\r\n"
             "    <!-- a comment -->\r\n    <Image id=\"BALL\" path=\"ball\" nopal />\r\n"
             "  </Resources>\r\n</ResourceManifest>\r\n");
    // An unquoted value, a bare attribute, known and unknown entities, and raw non-ASCII bytes
    // after an element.
    SaveText("text.xml", "<a x=\"p=q\" y=1 z><b>text &amp; &lt;more&gt; &nbsp;&cr;</b><c/>\xC3\xA9</a>");
    SaveText("odd.xml", "<!--x--><\"q r\"></q   r><d path=\"dir/\"></d>");

    Png("rgb8.png", 4, 3, PNG_COLOR_TYPE_RGB, 8, false, false);
    Png("rgba16i.png", 5, 5, PNG_COLOR_TYPE_RGBA, 16, true, false);
    Png("pal4.png", 6, 2, PNG_COLOR_TYPE_PALETTE, 4, false, true);
    Png("gray1.png", 9, 2, PNG_COLOR_TYPE_GRAY, 1, false, false);
    Png("graya.png", 3, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, false);
    Png("rgbtrns.png", 2, 2, PNG_COLOR_TYPE_RGB, 8, false, true);

    Jpeg("rgb.jpg", 16, 8, 3, JCS_RGB, false);
    Jpeg("grey.jpg", 8, 8, 1, JCS_GRAYSCALE, false);
    Jpeg("prog.jpg", 24, 16, 3, JCS_RGB, true);
    Jpeg("cmyk.jpg", 8, 8, 4, JCS_CMYK, false);

    Save("tga", "raw.tga", Tga(3, 2, "", 2));
    Save("tga", "id.tga", Tga(2, 2, "id field", 2));
    Save("tga", "rle.tga", Tga(4, 2, "", 10));

    Save("gif", "plain.gif", Gif(8, 4, false, false, false));
    Save("gif", "inter.gif", Gif(3, 11, true, true, false));
    Save("gif", "local.gif", Gif(40, 30, false, false, true));
    return 0;
}

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "engine/graphics/ImageFiles.h"
#include "engine/graphics/tests/WriteJpegFile.h"
#include "platform/testing/AllocationWatch.h"
#include "platform/testing/TempFolder.h"

// A namespace of its own keeps the file library's Image and the helpers
// below from the files compiled in one batch with this one.
namespace imagefilestest {

namespace fs = std::filesystem;
using ImageLib::Image;
using Bytes = std::vector<uint8_t>;
using Pixels = std::vector<uint32_t>;
using ImagePtr = std::unique_ptr<Image>;

Pixels PixelsOf(const Image* image) {
    if (!image) return {};
    return Pixels(image->mBits, image->mBits + size_t(image->mWidth) * image->mHeight);
}

ImagePtr MakeImage(int w, int h, const Pixels& pixels) {
    ImagePtr image(new Image);
    EXPECT_TRUE(image->Allocate(w, h));
    std::copy(pixels.begin(), pixels.end(), image->mBits);
    return image;
}

// True when every channel of a and b is within `tolerance`.
bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        if (std::abs(x - y) > tolerance) return false;
    }
    return true;
}

// ---- fixture writers ----------------------------------------------------

uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void PutWord(Bytes& b, unsigned v) {
    b.push_back(uint8_t(v & 0xFF));
    b.push_back(uint8_t(v >> 8));
}

struct PngPicture {
    int width, height, colorType, bitDepth;
    bool interlaced;
    std::vector<Bytes> rows = {};  // raw samples as stored in the file
    std::vector<png_color> palette = {};
    Bytes paletteAlpha = {};        // tRNS for palette pictures
    int transparentGray = -1;  // tRNS for grey pictures
};

void WritePngFixture(const std::string& path, const PngPicture& fixture) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, fixture.width, fixture.height, fixture.bitDepth, fixture.colorType,
                 fixture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!fixture.palette.empty()) png_set_PLTE(png, info, fixture.palette.data(), int(fixture.palette.size()));
    if (!fixture.paletteAlpha.empty())
        png_set_tRNS(png, info, fixture.paletteAlpha.data(), int(fixture.paletteAlpha.size()), nullptr);
    if (fixture.transparentGray >= 0) {
        png_color_16 gray{};
        gray.gray = png_uint_16(fixture.transparentGray);
        png_set_tRNS(png, info, nullptr, 0, &gray);
    }
    png_write_info(png, info);
    std::vector<png_bytep> rows;
    for (const Bytes& r : fixture.rows) rows.push_back(const_cast<png_bytep>(r.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

void WriteJpegFixture(const std::string& path, int w, int h, int components, J_COLOR_SPACE space,
                      const Bytes& samples) {
    ASSERT_TRUE(imagetest::WriteJpegFile(path, w, h, components, space, samples.data(), 95)) << path;
}

Bytes TgaFixture(int w, int h, int depth, int descriptor, const Pixels& pixels, const std::string& id = "",
                 int imageType = 2) {
    Bytes b;
    b.push_back(uint8_t(id.size()));
    b.push_back(0);  // no colour map
    b.push_back(uint8_t(imageType));
    PutWord(b, 0);
    PutWord(b, 0);
    b.push_back(0);
    PutWord(b, 0);
    PutWord(b, 0);
    PutWord(b, unsigned(w));
    PutWord(b, unsigned(h));
    b.push_back(uint8_t(depth));
    b.push_back(uint8_t(descriptor));
    b.insert(b.end(), id.begin(), id.end());
    for (uint32_t p : pixels)
        for (int s = 0; s < 32; s += 8) b.push_back(uint8_t(p >> s));
    return b;
}

// A plain LZW encoder for GIF data (codes least significant bit first).
// With deferClear it keeps emitting codes once the table is full instead of
// sending a clear code, as some encoders do.
Bytes LzwEncode(const Bytes& indices, int minCodeSize, bool deferClear, size_t clearAt = 0) {
    Bytes out;
    uint32_t acc = 0;
    int nbits = 0;
    int width = minCodeSize + 1;
    auto emit = [&](int code) {
        acc |= uint32_t(code) << nbits;
        nbits += width;
        while (nbits >= 8) {
            out.push_back(uint8_t(acc & 0xFF));
            acc >>= 8;
            nbits -= 8;
        }
    };
    const int clear = 1 << minCodeSize;
    int next = clear + 2;
    std::map<std::pair<int, int>, int> dict;
    auto reset = [&] {
        emit(clear);
        dict.clear();
        next = clear + 2;
        width = minCodeSize + 1;
    };
    reset();
    int w = indices[0];
    for (size_t i = 1; i < indices.size(); ++i) {
        const int c = indices[i];
        if (i == clearAt) {  // a clear code in mid-stream
            emit(w);
            reset();
            w = c;
            continue;
        }
        auto found = dict.find({w, c});
        if (found != dict.end()) {
            w = found->second;
            continue;
        }
        emit(w);
        if (next < 4096) {
            dict[{w, c}] = next++;
            if (next > (1 << width) && width < 12) ++width;
        } else if (!deferClear) {
            reset();
        }
        w = c;
    }
    emit(w);
    emit(clear + 1);
    if (nbits > 0) out.push_back(uint8_t(acc & 0xFF));
    return out;
}

struct GifPicture {
    int width, height;
    std::vector<uint32_t> globalTable;  // 0xRRGGBB entries, size a power of two
    std::vector<uint32_t> localTable = {};
    int transparent = -1;
    bool interlaced = false;
    int minCodeSize = 2;
    Bytes lzw = {};  // the LZW stream; split into sub-blocks here
};

void PutTable(Bytes& b, const std::vector<uint32_t>& table) {
    for (uint32_t c : table) {
        b.push_back(uint8_t(c >> 16));
        b.push_back(uint8_t(c >> 8));
        b.push_back(uint8_t(c));
    }
}

int TableBits(size_t size) {
    int bits = 0;
    while ((size_t(2) << bits) < size) ++bits;
    return bits;
}

Bytes GifFixture(const GifPicture& s) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    PutWord(b, unsigned(s.width));
    PutWord(b, unsigned(s.height));
    b.push_back(uint8_t(s.globalTable.empty() ? 0 : 0x80 | TableBits(s.globalTable.size())));
    b.push_back(0);
    b.push_back(0);
    PutTable(b, s.globalTable);
    // An application extension and a comment, both to be skipped.
    const std::string app = "NETSCAPE2.0";
    b.insert(b.end(), {0x21, 0xFF, uint8_t(app.size())});
    b.insert(b.end(), app.begin(), app.end());
    b.insert(b.end(), {3, 1, 0, 0, 0});
    b.insert(b.end(), {0x21, 0xFE, 2, 'h', 'i', 0});
    if (s.transparent >= 0) b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(s.transparent), 0});
    b.push_back(0x2C);
    PutWord(b, 0);
    PutWord(b, 0);
    PutWord(b, unsigned(s.width));
    PutWord(b, unsigned(s.height));
    uint8_t flags = s.interlaced ? 0x40 : 0;
    if (!s.localTable.empty()) flags |= uint8_t(0x80 | TableBits(s.localTable.size()));
    b.push_back(flags);
    PutTable(b, s.localTable);
    b.push_back(uint8_t(s.minCodeSize));
    for (size_t at = 0; at < s.lzw.size(); at += 255) {
        const size_t n = std::min<size_t>(255, s.lzw.size() - at);
        b.push_back(uint8_t(n));
        b.insert(b.end(), s.lzw.begin() + long(at), s.lzw.begin() + long(at + n));
    }
    b.push_back(0);
    b.push_back(0x3B);
    return b;
}

// ---- fixture directory --------------------------------------------------

class ImageFiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (mDir / name).string(); }
    void WriteBytes(const std::string& name, const Bytes& b) const {
        std::ofstream(mDir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                             std::streamsize(b.size()));
    }
    Bytes ReadBytes(const std::string& name) const {
        std::ifstream in(mDir / name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    void WritePng(const std::string& name, int w, int h, const Pixels& pixels) const {
        ImagePtr image = MakeImage(w, h, pixels);
        ASSERT_TRUE(ImageLib::WritePngFile(Path(name), image.get()));
    }
    void WriteJpeg(const std::string& name, int w, int h, uint32_t color) const {
        ImagePtr image = MakeImage(w, h, Pixels(size_t(w) * h, color));
        ASSERT_TRUE(ImageLib::WriteJpegFile(Path(name), image.get()));
    }

    platform::TempFolder mFolder{"imagefiles-"};
    const fs::path mDir = mFolder.Path();
};

// ---- PNG ----------------------------------------------------------------

TEST_F(ImageFiles, PngColorTypesReadAsArgb) {
    struct Case {
        const char* name;
        PngPicture fixture;
        Pixels expected;
    };
    const Case cases[] = {
        {"rgb 8", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {{10, 20, 30, 40, 50, 60}}},
         {0xFF0A141E, 0xFF28323C}},
        {"rgba 8", {2, 1, PNG_COLOR_TYPE_RGBA, 8, false, {{1, 2, 3, 0, 4, 5, 6, 128}}},
         {0x00010203, 0x80040506}},
        {"rgb 16 reduced to 8 bits",
         {1, 2, PNG_COLOR_TYPE_RGB, 16, false, {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, {0xFF, 0xFF, 0, 0, 0x80, 0}}},
         {0xFF12569A, 0xFFFF0080}},
        {"rgba 16", {1, 1, PNG_COLOR_TYPE_RGBA, 16, false, {{0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0}}}, {0x40102030}},
        {"grey 8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {{0x00, 0x80}}}, {0xFF000000, 0xFF808080}},
        {"grey 1 bit", {3, 1, PNG_COLOR_TYPE_GRAY, 1, false, {{0xA0}}}, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
        {"grey 16", {1, 1, PNG_COLOR_TYPE_GRAY, 16, false, {{0x7F, 0xFF}}}, {0xFF7F7F7F}},
        {"grey with alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {{0x20, 0x60}}}, {0x60202020}},
        {"grey with transparent value",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {{0x05, 0x06}}, {}, {}, 0x05},
         {0x00050505, 0xFF060606}},
        {"palette 4 bit with alpha",
         {3, 1, PNG_COLOR_TYPE_PALETTE, 4, false, {{0x01, 0x20}}, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, {0x40}},
         {0x40FF0000, 0xFF00FF00, 0xFF0000FF}},
    };
    for (const Case& c : cases) {
        WritePngFixture(Path("t.png"), c.fixture);
        ImagePtr image(ImageLib::ReadPngFile(Path("t.png")));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->mWidth, c.fixture.width) << c.name;
        EXPECT_EQ(image->mHeight, c.fixture.height) << c.name;
        EXPECT_EQ(PixelsOf(image.get()), c.expected) << c.name;
    }
}

TEST_F(ImageFiles, InterlacedPngReadsEveryPixel) {
    PngPicture fixture{9, 9, PNG_COLOR_TYPE_RGB, 8, true, {}};
    Pixels expected;
    for (int y = 0; y < 9; ++y) {
        Bytes row;
        for (int x = 0; x < 9; ++x) {
            row.insert(row.end(), {uint8_t(x * 20), uint8_t(y * 20), uint8_t(x + y)});
            expected.push_back(0xFF000000u | uint32_t(x * 20) << 16 | uint32_t(y * 20) << 8 | uint32_t(x + y));
        }
        fixture.rows.push_back(row);
    }
    WritePngFixture(Path("i.png"), fixture);
    ImagePtr image(ImageLib::ReadPngFile(Path("i.png")));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(image.get()), expected);
}

TEST_F(ImageFiles, PngWrittenAndReadBack) {
    const Pixels pixels = {0xFF112233, 0x80445566, 0x00000000, 0x7FFFFFFF, 0xFF0000FF, 0x01ABCDEF};
    WritePng("w.png", 3, 2, pixels);
    ImagePtr image(ImageLib::ReadPngFile(Path("w.png")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 3);
    EXPECT_EQ(image->mHeight, 2);
    EXPECT_EQ(PixelsOf(image.get()), pixels);
}

TEST_F(ImageFiles, DamagedPngGivesNull) {
    WritePng("ok.png", 4, 4, Pixels(16, 0xFF123456));
    const Bytes good = ReadBytes("ok.png");

    Bytes truncated(good.begin(), good.begin() + long(good.size() / 2));
    Bytes badCrc = good;
    badCrc[30] ^= 0xFF;  // inside the header chunk
    Bytes huge = good;   // header claims 100000 x 1: refused before allocating
    huge[16] = 0;
    huge[17] = 1;
    huge[18] = 0x86;
    huge[19] = 0xA0;
    const uint32_t crc = Crc32(&huge[12], 17);  // chunk type and data of the header
    for (int i = 0; i < 4; ++i) huge[29 + i] = uint8_t(crc >> (24 - 8 * i));
    for (const Bytes* b : {&truncated, &badCrc, &huge}) {
        WriteBytes("bad.png", *b);
        EXPECT_FALSE(ImagePtr(ImageLib::ReadPngFile(Path("bad.png"))));
    }
    EXPECT_FALSE(ImagePtr(ImageLib::ReadPngFile(Path("missing.png"))));
}

// A PNG chunk: length, type, data and the CRC of type and data.
void PutPngChunk(Bytes& b, const char* type, const Bytes& data, uint32_t claimedLength) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(claimedLength >> s));
    Bytes typeAndData(type, type + 4);
    typeAndData.insert(typeAndData.end(), data.begin(), data.end());
    b.insert(b.end(), typeAndData.begin(), typeAndData.end());
    const uint32_t crc = Crc32(typeAndData.data(), typeAndData.size());
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(crc >> s));
}
void PutPngChunk(Bytes& b, const char* type, const Bytes& data) { PutPngChunk(b, type, data, uint32_t(data.size())); }

// Signature and header of a width x height picture, 8-bit RGBA.
Bytes PngStart(uint32_t width, uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    for (uint32_t v : {width, height})
        for (int s = 24; s >= 0; s -= 8) header.push_back(uint8_t(v >> s));
    header.insert(header.end(), {8, PNG_COLOR_TYPE_RGBA, 0, 0, 0});
    PutPngChunk(b, "IHDR", header);
    return b;
}

// Rows of zero pixels as the image data holds them (a filter byte per row), deflated.
Bytes ZeroImageData(uint32_t width, uint32_t height) {
    const Bytes raw(size_t(height) * (1 + size_t(width) * 4), 0);
    uLongf size = compressBound(uLong(raw.size()));
    Bytes packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
    packed.resize(size);
    return packed;
}

// A chunk length or a picture size that the file's bytes cannot back is
// refused before libpng allocates anything for it.
TEST_F(ImageFiles, PngClaimsBeyondTheFileAreRefusedBeforeAllocating) {
    const uint32_t claim = 0x55555555;  // 1.4 GB
    Bytes text = PngStart(1, 1);        // a text chunk claiming it, in a 76-byte file
    for (int s = 24; s >= 0; s -= 8) text.push_back(uint8_t(claim >> s));
    for (char c : std::string("tEXt")) text.push_back(uint8_t(c));
    text.resize(76, 'x');
    Bytes palette = PngStart(1, 1);  // a suggested palette claiming it, its CRC right for the bytes there
    PutPngChunk(palette, "sPLT", {'p', 0, 8, 1, 2, 3, 4, 0, 5}, claim);
    PutPngChunk(palette, "IEND", {});
    Bytes bigPicture = PngStart(8192, 4096);  // 128 MB of pixels from 100 bytes of image data
    PutPngChunk(bigPicture, "IDAT", ZeroImageData(20, 1));
    PutPngChunk(bigPicture, "IEND", {});
    ASSERT_EQ(text.size(), 76u);

    for (const Bytes* png : {&text, &palette, &bigPicture}) {
        platform::AllocationWatch watch;
        EXPECT_FALSE(ImagePtr(ImageLib::DecodePng(png->data(), png->size())));
        if (platform::AllocationWatch::Available()) {
            EXPECT_LT(watch.Largest(), size_t(1) << 20);
        }
    }

    // A picture that deflates as well as deflate can still reads.
    Bytes solid = PngStart(2048, 2048);
    PutPngChunk(solid, "IDAT", ZeroImageData(2048, 2048));
    PutPngChunk(solid, "IEND", {});
    ImagePtr image(ImageLib::DecodePng(solid.data(), solid.size()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mWidth, 2048);
}

// ---- JPEG ---------------------------------------------------------------

TEST_F(ImageFiles, JpegColorAndGreyscaleRead) {
    WriteJpegFixture(Path("c.jpg"), 16, 8, 3, JCS_RGB, [] {
        Bytes b;
        for (int i = 0; i < 16 * 8; ++i) b.insert(b.end(), {200, 40, 90});
        return b;
    }());
    WriteJpegFixture(Path("g.jpg"), 8, 8, 1, JCS_GRAYSCALE, Bytes(64, 100));

    ImagePtr color(ImageLib::ReadJpegFile(Path("c.jpg")));
    ASSERT_TRUE(color);
    EXPECT_EQ(color->mWidth, 16);
    EXPECT_EQ(color->mHeight, 8);
    for (uint32_t p : PixelsOf(color.get())) ASSERT_TRUE(Near(p, 0xFFC8285A, 4)) << std::hex << p;

    ImagePtr grey(ImageLib::ReadJpegFile(Path("g.jpg")));
    ASSERT_TRUE(grey);
    for (uint32_t p : PixelsOf(grey.get())) ASSERT_TRUE(Near(p, 0xFF646464, 2)) << std::hex << p;
}

TEST_F(ImageFiles, JpegWrittenAndReadBackWithoutAlpha) {
    // Left half red, right half blue, half transparent: alpha is dropped.
    ImagePtr image(new Image);
    ASSERT_TRUE(image->Allocate(32, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) image->mBits[y * 32 + x] = x < 16 ? 0x80FF0000 : 0x800000FF;
    ASSERT_TRUE(ImageLib::WriteJpegFile(Path("w.jpg"), image.get()));
    ImagePtr back(ImageLib::ReadJpegFile(Path("w.jpg")));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->mWidth, 32);
    ASSERT_EQ(back->mHeight, 16);
    EXPECT_TRUE(Near(back->mBits[8 * 32 + 4], 0xFFFF0000, 8)) << std::hex << back->mBits[8 * 32 + 4];
    EXPECT_TRUE(Near(back->mBits[8 * 32 + 27], 0xFF0000FF, 8)) << std::hex << back->mBits[8 * 32 + 27];
}

TEST_F(ImageFiles, CmykAndDamagedJpegGiveNull) {
    WriteJpegFixture(Path("k.jpg"), 8, 8, 4, JCS_CMYK, Bytes(8 * 8 * 4, 50));
    EXPECT_FALSE(ImagePtr(ImageLib::ReadJpegFile(Path("k.jpg"))));

    WriteJpeg("ok.jpg", 8, 8, 0xFF808080);
    const Bytes good = ReadBytes("ok.jpg");
    WriteBytes("cut.jpg", Bytes(good.begin(), good.begin() + 20));
    EXPECT_FALSE(ImagePtr(ImageLib::ReadJpegFile(Path("cut.jpg"))));
    WriteBytes("text.jpg", Bytes{'n', 'o', 't'});
    EXPECT_FALSE(ImagePtr(ImageLib::ReadJpegFile(Path("text.jpg"))));
}

// libjpeg fills in what a file lacks, so a small file whose frame header
// claims a large picture would cost the whole picture: it is refused first.
TEST_F(ImageFiles, JpegClaimingMorePictureThanItsDataHoldsIsRefused) {
    WriteJpeg("small.jpg", 16, 16, 0xFF808080);
    Bytes claim = ReadBytes("small.jpg");
    bool patched = false;
    for (size_t at = 2; at + 9 < claim.size() && !patched; at += 2 + ((claim[at + 2] << 8) | claim[at + 3])) {
        if (claim[at + 1] != 0xC0 && claim[at + 1] != 0xC2) continue;
        claim[at + 5] = 2048 >> 8;  // height, then width
        claim[at + 6] = 0;
        claim[at + 7] = 16384 >> 8;
        claim[at + 8] = 0;
        patched = true;
    }
    ASSERT_TRUE(patched);
    platform::AllocationWatch watch;
    EXPECT_FALSE(ImagePtr(ImageLib::DecodeJpeg(claim.data(), claim.size())));
    if (platform::AllocationWatch::Available()) {
        EXPECT_LT(watch.Largest(), size_t(1) << 20);
    }
}

TEST_F(ImageFiles, WritersRefuseWhatTheyCannotWrite) {
    ImagePtr image = MakeImage(2, 2, Pixels(4, 0xFFFFFFFF));
    Image empty;
    EXPECT_FALSE(ImageLib::WritePngFile(Path("e.png"), &empty));
    EXPECT_FALSE(ImageLib::WriteJpegFile(Path("e.jpg"), nullptr));
    EXPECT_FALSE(ImageLib::WritePngFile(Path("no/such/dir/x.png"), image.get()));
    EXPECT_FALSE(ImageLib::WriteJpegFile(Path("no/such/dir/x.jpg"), image.get()));
    EXPECT_FALSE(fs::exists(mDir / "e.png"));
}

// ---- TGA ----------------------------------------------------------------

TEST_F(ImageFiles, TgaReadsOnly32BitTopLeft) {
    const Pixels pixels = {0xFF102030, 0x80405060, 0x00000000, 0x12345678};
    struct Case {
        const char* name;
        Bytes file;
        bool accepted;
    };
    const Bytes plain = TgaFixture(2, 2, 32, 0x28, pixels);
    const Case cases[] = {
        {"plain", plain, true},
        {"with ID field", TgaFixture(2, 2, 32, 0x28, pixels, "made by hand"), true},
        {"24 bit", TgaFixture(2, 2, 24, 0x28, pixels), false},
        {"bottom-left origin", TgaFixture(2, 2, 32, 0x08, pixels), false},
        {"short pixel data", Bytes(plain.begin(), plain.end() - 1), false},
        {"header only", Bytes(plain.begin(), plain.begin() + 18), false},
        {"huge header, no data", TgaFixture(65535, 65535, 32, 0x28, {}), false},
        {"colour-mapped type", TgaFixture(2, 2, 32, 0x28, pixels, "", 1), false},
        {"width 0", TgaFixture(0, 2, 32, 0x28, {}), false},
        {"height 0", TgaFixture(2, 0, 32, 0x28, {}), false},
    };
    for (const Case& c : cases) {
        WriteBytes("t.tga", c.file);
        ImagePtr image(ImageLib::ReadTgaFile(Path("t.tga")));
        ASSERT_EQ(bool(image), c.accepted) << c.name;
        if (image) {
            EXPECT_EQ(image->mWidth, 2) << c.name;
            EXPECT_EQ(PixelsOf(image.get()), pixels) << c.name;
        }
    }
}

TEST_F(ImageFiles, RunLengthTgaDecodes) {
    Bytes b = TgaFixture(5, 1, 32, 0x28, {}, "", 10);
    b.insert(b.end(), {0x82, 1, 2, 3, 4});                 // three times one pixel
    b.insert(b.end(), {0x01, 5, 6, 7, 8, 9, 10, 11, 12});  // two raw pixels
    WriteBytes("r.tga", b);
    ImagePtr image(ImageLib::ReadTgaFile(Path("r.tga")));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(image.get()), (Pixels{0x04030201, 0x04030201, 0x04030201, 0x08070605, 0x0C0B0A09}));

    b.resize(b.size() - 4);  // the last raw pixel cut short
    WriteBytes("r.tga", b);
    EXPECT_FALSE(ImagePtr(ImageLib::ReadTgaFile(Path("r.tga"))));
}

// Small inputs that once would have written or allocated past what the file
// holds; ASan watches the writes.
TEST_F(ImageFiles, RunLengthTgaStaysInsideThePicture) {
    // Runs of 128 pixels into a 3 x 1 picture: repeated and raw runs both stop
    // at the picture's end.
    Bytes repeated = TgaFixture(3, 1, 32, 0x28, {}, "", 10);
    repeated.insert(repeated.end(), {0xFF, 1, 2, 3, 4});
    WriteBytes("run.tga", repeated);
    ImagePtr image(ImageLib::ReadTgaFile(Path("run.tga")));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(image.get()), Pixels(3, 0x04030201));

    Bytes raw = TgaFixture(3, 1, 32, 0x28, {}, "", 10);
    raw.push_back(0x7F);
    for (int i = 0; i < 128 * 4; ++i) raw.push_back(uint8_t(i));
    WriteBytes("raw.tga", raw);
    image.reset(ImageLib::ReadTgaFile(Path("raw.tga")));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(image.get()), (Pixels{0x03020100, 0x07060504, 0x0B0A0908}));

    // A header claiming the largest picture allowed (128 MiB of pixels),
    // followed by a few runs that could fill a few hundred: refused at once.
    Bytes huge = TgaFixture(8192, 4096, 32, 0x28, {}, "", 10);
    for (int i = 0; i < 8; ++i) huge.insert(huge.end(), {0xFF, 1, 2, 3, 4});
    WriteBytes("huge.tga", huge);
    EXPECT_FALSE(ImagePtr(ImageLib::ReadTgaFile(Path("huge.tga"))));
}

// ---- GIF ----------------------------------------------------------------

// A 10 x 10 picture of four colours as a widely used encoder writes it; its
// code stream uses a code equal to the next free one early on.
const Bytes kSampleGif = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x0A, 0x00, 0x0A, 0x00, 0x91, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
    0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x0A, 0x00, 0x00, 0x02, 0x16, 0x8C, 0x2D, 0x99,
    0x87, 0x2A, 0x1C, 0xDC, 0x33, 0xA0, 0x02, 0x75, 0xEC, 0x95, 0xFA, 0xA8, 0xDE, 0x60, 0x8C, 0x04,
    0x91, 0x4C, 0x01, 0x00, 0x3B};
const char* const kSampleRows[10] = {"1111122222", "1111122222", "1111122222", "1110000222", "1110000222",
                                     "2220000111", "2220000111", "2222211111", "2222211111", "2222211111"};

TEST_F(ImageFiles, GifSampleDecodes) {
    WriteBytes("s.gif", kSampleGif);
    ImagePtr image(ImageLib::ReadGifFile(Path("s.gif")));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->mWidth, 10);
    ASSERT_EQ(image->mHeight, 10);
    const uint32_t colors[3] = {0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(image->mBits[y * 10 + x], colors[kSampleRows[y][x] - '0']) << x << "," << y;
}

TEST_F(ImageFiles, GifLzwFullTableClearsAndDeferredClear) {
    // 200 x 100 pixels of 16 colours, enough to fill the 4096-entry table
    // several times; the same picture with clear codes at a full table, with
    // codes going on after a full table, and with a clear in mid-stream.
    Bytes indices(200 * 100);
    uint32_t seed = 12345;
    for (uint8_t& i : indices) {
        seed = seed * 1103515245u + 12345u;
        i = uint8_t((seed >> 16) % 16 / (seed % 3 + 1));  // uneven, so strings repeat
    }
    std::vector<uint32_t> table(16);
    Pixels expected;
    for (size_t i = 0; i < table.size(); ++i) table[i] = uint32_t(i * 0x0F0E0D);
    for (uint8_t i : indices) expected.push_back(0xFF000000u | table[i]);

    for (int mode = 0; mode < 3; ++mode) {
        GifPicture fixture{200, 100, table};
        fixture.minCodeSize = 4;
        fixture.lzw = LzwEncode(indices, 4, mode == 1, mode == 2 ? 777 : 0);
        WriteBytes("l.gif", GifFixture(fixture));
        ImagePtr image(ImageLib::ReadGifFile(Path("l.gif")));
        ASSERT_TRUE(image) << mode;
        EXPECT_EQ(PixelsOf(image.get()), expected) << "mode " << mode;
    }
}

TEST_F(ImageFiles, GifTransparencyTablesAndInterlace) {
    // Transparent index 5 becomes 0; a local table replaces the global one.
    GifPicture fixture{4, 2, {0x000000, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666, 0x777777}};
    fixture.minCodeSize = 3;
    fixture.transparent = 5;
    fixture.lzw = LzwEncode({5, 1, 5, 2, 3, 5, 4, 0}, 3, false);
    WriteBytes("t.gif", GifFixture(fixture));
    ImagePtr image(ImageLib::ReadGifFile(Path("t.gif")));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(image.get()),
              (Pixels{0, 0xFF111111, 0, 0xFF222222, 0xFF333333, 0, 0xFF444444, 0xFF000000}));

    fixture.transparent = -1;
    fixture.localTable = {0xAAAAAA, 0xBBBBBB};  // indices 2 and up lie beyond it
    WriteBytes("t.gif", GifFixture(fixture));
    image.reset(ImageLib::ReadGifFile(Path("t.gif")));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(image.get()), (Pixels{0, 0xFFBBBBBB, 0, 0, 0, 0, 0, 0xFFAAAAAA}));

    // An interlaced 1 x 10 picture: the n-th decoded pixel lands in rows
    // 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    GifPicture inter{1, 10, std::vector<uint32_t>(16)};
    for (uint32_t i = 0; i < 16; ++i) inter.globalTable[i] = i;
    inter.interlaced = true;
    inter.minCodeSize = 4;
    inter.lzw = LzwEncode({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, false);
    WriteBytes("i.gif", GifFixture(inter));
    image.reset(ImageLib::ReadGifFile(Path("i.gif")));
    ASSERT_TRUE(image);
    const int rowOf[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    for (uint32_t n = 0; n < 10; ++n) EXPECT_EQ(image->mBits[rowOf[n]], 0xFF000000u | n) << n;
}

// Code sizes below what writers use decode by the same rules: the width
// grows whenever the next free code reaches a power of two, here at 4 and 8
// (code size 0) or at 8 (code size 1), where a width that stayed put would
// read the codes after it wrongly.
TEST_F(ImageFiles, GifCodeSizesZeroAndOne) {
    struct Case {
        const char* name;
        int minCodeSize;
        GifPicture picture;
        Bytes lzw;
        Pixels expected;
    };
    const uint32_t a = 0xFF112233, b = 0xFF445566;
    const Case cases[] = {
        // Bits, first to last: clear 1, 0, 0 (entry 3; width 2), 3 four times
        // (entries 4 to 7; width 3 at 8), end 2. Ten pixels of index 0; the
        // last two are never reached.
        {"code size 0", 0, {4, 3, {0x112233, 0x445566}}, {0xF9, 0x17},
         {a, a, a, a, a, a, a, a, a, a, 0, 0}},
        // Bits: clear 2, 0, 1, 0, 1, 0 (entries 4 to 7; width 3 at 8), 4, end 3.
        {"code size 1", 1, {7, 1, {0x112233, 0x445566}}, {0x12, 0xC1, 0x01}, {a, b, a, b, a, a, b}},
    };
    for (const Case& c : cases) {
        GifPicture fixture = c.picture;
        fixture.minCodeSize = c.minCodeSize;
        fixture.lzw = c.lzw;
        WriteBytes("z.gif", GifFixture(fixture));
        ImagePtr image(ImageLib::ReadGifFile(Path("z.gif")));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(PixelsOf(image.get()), c.expected) << c.name;
    }
}

TEST_F(ImageFiles, DamagedGifs) {
    GifPicture fixture{3, 2, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}};
    fixture.lzw = LzwEncode({1, 2, 3, 3, 2, 1}, 2, false);
    const Bytes good = GifFixture(fixture);
    const size_t headerEnd = 13 + 4 * 3;

    struct Case {
        const char* name;
        Bytes file;
    };
    Bytes badSignature = good;
    badSignature[4] = '8';
    Bytes zeroWidth = good, bigCodeSize = good;
    const size_t desc = std::string(good.begin(), good.end()).find(char(0x2C), headerEnd + 20);
    zeroWidth[desc + 5] = zeroWidth[desc + 6] = 0;
    bigCodeSize[desc + 10] = 12;
    const Case nullCases[] = {
        {"ends after the screen descriptor", Bytes(good.begin(), good.begin() + 13)},
        {"ends after the colour table", Bytes(good.begin(), good.begin() + long(headerEnd))},
        {"trailer before any image", [&] {
             Bytes b(good.begin(), good.begin() + long(headerEnd));
             b.push_back(0x3B);
             return b;
         }()},
        {"bad signature", badSignature},
        {"zero width", zeroWidth},
        {"code size above 11", bigCodeSize},
    };
    for (const Case& c : nullCases) {
        WriteBytes("d.gif", c.file);
        EXPECT_FALSE(ImagePtr(ImageLib::ReadGifFile(Path("d.gif")))) << c.name;
    }

    // Data cut short inside the image: the pixels read so far, zero after.
    Bytes idx(400);
    uint32_t seed = 7;
    for (uint8_t& i : idx) {
        seed = seed * 1103515245u + 12345u;
        i = uint8_t(1 + (seed >> 16) % 3);
    }
    GifPicture shortPicture{400, 1, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF}};
    shortPicture.lzw = LzwEncode(idx, 2, false);
    Bytes cut = GifFixture(shortPicture);
    cut.resize(cut.size() - 20);
    WriteBytes("c.gif", cut);
    ImagePtr image(ImageLib::ReadGifFile(Path("c.gif")));
    ASSERT_TRUE(image);
    const Pixels got = PixelsOf(image.get());
    const uint32_t colors[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
    size_t filled = 0;
    while (filled < got.size() && got[filled] != 0) {
        EXPECT_EQ(got[filled], colors[idx[filled] - 1]);
        ++filled;
    }
    EXPECT_GT(filled, 0u);
    EXPECT_LT(filled, got.size());
    for (size_t i = filled; i < got.size(); ++i) EXPECT_EQ(got[i], 0u);
}

// ---- finding files and alpha companions ----------------------------------

TEST_F(ImageFiles, LoadImageFileFindsFormatsInOrder) {
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    WriteJpeg("ball.jpg", 8, 8, red);
    WritePng("ball.png", 8, 8, Pixels(64, blue));
    WritePng("Logo.png", 1, 1, {blue});
    WriteBytes("ball.bmp", {'B', 'M'});

    ImagePtr image(ImageLib::LoadImageFile(Path("ball"), false));
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(image->mBits[0], red, 8)) << "JPEG comes before PNG";

    image.reset(ImageLib::LoadImageFile(Path("ball.PNG"), false));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mBits[0], blue);
    EXPECT_FALSE(ImagePtr(ImageLib::LoadImageFile(Path("ball.bmp"), false)));
    EXPECT_FALSE(ImagePtr(ImageLib::LoadImageFile(Path("nothing"), false)));

    // The file name on disk differs in case; a dot in a folder name is no extension.
    fs::create_directories(mDir / "v1.0");
    WritePng("v1.0/Sky.png", 1, 1, {red});
    EXPECT_TRUE(ImagePtr(ImageLib::LoadImageFile(Path("logo"), false)));
    EXPECT_TRUE(ImagePtr(ImageLib::LoadImageFile(mDir.string() + "\\v1.0\\sky", false)));

    // A TGA comes first of all, unless it holds no pixels.
    WriteBytes("ball.tga", TgaFixture(0, 8, 32, 0x28, {}));
    image.reset(ImageLib::LoadImageFile(Path("ball"), false));
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(image->mBits[0], red, 8)) << "an empty TGA hides nothing";
    WriteBytes("ball.tga", TgaFixture(1, 1, 32, 0x28, {0x11223344}));
    image.reset(ImageLib::LoadImageFile(Path("ball"), false));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mBits[0], 0x11223344u);
}

TEST_F(ImageFiles, AlphaCompanions) {
    fs::create_directories(mDir / "images");
    const std::string base = mDir.string() + "\\images\\";
    const Pixels grey = {0xFF000000, 0xFF404040, 0xFF808080, 0xFFFFFFFF};
    const Pixels color(4, 0xFF123456);

    // Only the alpha picture: white with its low byte as alpha.
    WritePng("images/_ball.png", 2, 2, grey);
    ImagePtr image(ImageLib::LoadImageFile(base + "ball", true));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(image.get()), (Pixels{0x00FFFFFF, 0x40FFFFFF, 0x80FFFFFF, 0xFFFFFFFF}));

    // Colour and "_" + name: merged.
    WritePng("images/ball.png", 2, 2, color);
    image.reset(ImageLib::LoadImageFile(base + "ball", true));
    ASSERT_TRUE(image);
    EXPECT_EQ(PixelsOf(image.get()), (Pixels{0x00123456, 0x40123456, 0x80123456, 0xFF123456}));
    // Without the search the colour picture stays as it is.
    image.reset(ImageLib::LoadImageFile(base + "ball", false));
    EXPECT_EQ(PixelsOf(image.get()), color);

    // Name + "_": used when there is no "_" + name.
    WritePng("images/box.png", 2, 2, color);
    WritePng("images/box_.png", 2, 2, grey);
    image.reset(ImageLib::LoadImageFile(base + "box", true));
    EXPECT_EQ(PixelsOf(image.get()), (Pixels{0x00123456, 0x40123456, 0x80123456, 0xFF123456}));
    // With an extension given, "box.png_" is looked for, which never loads.
    image.reset(ImageLib::LoadImageFile(base + "box.png", true));
    EXPECT_EQ(PixelsOf(image.get()), color);

    // A different size leaves the colour picture unchanged.
    WritePng("images/cup.png", 2, 2, color);
    WritePng("images/_cup.png", 1, 1, {0xFF000000});
    image.reset(ImageLib::LoadImageFile(base + "cup", true));
    EXPECT_EQ(PixelsOf(image.get()), color);
}

TEST(ImageLibImage, AllocateChecksLimitsAndReleaseHandsOver) {
    Image image;
    EXPECT_FALSE(image.Allocate(0, 5));
    EXPECT_FALSE(image.Allocate(ImageLib::kMaxImageSide + 1, 1));
    EXPECT_FALSE(image.Allocate(ImageLib::kMaxImageSide, ImageLib::kMaxImageSide));
    ASSERT_TRUE(image.Allocate(3, 2));
    EXPECT_EQ(image.mBits[5], 0u);
    uint32_t* bits = image.ReleaseBits();
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mWidth, 0);
    delete[] bits;
}

}  // namespace imagefilestest

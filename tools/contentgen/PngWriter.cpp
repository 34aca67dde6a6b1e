/*
 * Encodes straight-alpha 0xAARRGGBB pixels as an RGBA PNG held in memory. EncodePng checks the
 * size and repacks each pixel into R, G, B, A bytes. It then builds one row pointer per row and
 * passes everything to WriteImage, which installs a write callback that appends to a std::string.
 * libpng errors long-jump back into WriteImage and come out as false. The libpng structures are
 * destroyed before EncodePng either throws or returns the bytes.
 */
#include "tools/contentgen/PngWriter.h"

#include <png.h>

#include <stdexcept>

namespace contentgen {

namespace {

// This is libpng's write callback: each chunk of output is appended to the std::string registered
// as the io pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::string*>(png_get_io_ptr(png));
    out->append(reinterpret_cast<const char*>(data), length);
}

// Output goes to memory, so a flush has nothing to do.
void NoFlush(png_structp) {}

// Warnings are discarded. Errors still use libpng's jump back to WriteImage.
void OnWarning(png_structp, png_const_charp) {}

// The libpng calls, behind libpng's own error return (a long jump back to
// here); no C++ object lives in this frame. False when libpng failed.
bool WriteImage(png_structp png, png_infop info, png_uint_32 width, png_uint_32 height, png_bytepp rows, void* sink) {
    // setjmp returns nonzero when a libpng error jumps back here, and that becomes a false result.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, sink, AppendBytes, NoFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string EncodePng(const std::vector<uint32_t>& argb, int width, int height) {
    // The product is taken in size_t so that the pixel count for large sizes is not computed in
    // int.
    if (width <= 0 || height <= 0 || argb.size() != size_t(width) * size_t(height))
        throw std::runtime_error("PNG encoding failed: pixel count does not match the size");

    std::vector<png_byte> rows(size_t(width) * height * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint32_t p = argb[i];
        // Each 0xAARRGGBB word is reordered into R, G, B, A bytes. For example, 0x80FF2000 becomes
        // FF 20 00 80.
        rows[i * 4 + 0] = png_byte(p >> 16);
        rows[i * 4 + 1] = png_byte(p >> 8);
        rows[i * 4 + 2] = png_byte(p);
        rows[i * 4 + 3] = png_byte(p >> 24);
    }
    std::vector<png_bytep> rowPointers(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) rowPointers[size_t(y)] = rows.data() + size_t(y) * width * 4;

    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // WriteImage runs only when both libpng structures were created. Destruction follows in every
    // case, so no libpng state outlives the call even when it throws.
    const bool written = info && WriteImage(png, info, png_uint_32(width), png_uint_32(height), rowPointers.data(), &out);
    png_destroy_write_struct(&png, &info);
    if (!written) throw std::runtime_error("PNG encoding failed");
    return out;
}

}  // namespace contentgen
